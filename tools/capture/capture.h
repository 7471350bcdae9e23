// The capture run: the demo played offline into the chosen output.
#pragma once

#include "options.h"

namespace capture {

// Plays the demo once into settings.output. Returns the exit status: 0 on success; on an error
// writes one line to standard error, removes everything it had started to write and returns 1
// (130 after an interrupt); what was streamed into a FIFO, a device or standard output stays.
int runCapture(const Settings &settings);

} // namespace capture
