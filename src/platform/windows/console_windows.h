// Windows: where the program's messages go. Started from Explorer it has no console, so the
// error that ends it also shows in a message box; started from a console it writes there.
#pragma once

#include <string>

namespace windows_console {

// Called first in main. A program linked for the desktop gets no console of its own; when it
// was started from one (cmd, PowerShell) and its standard streams lead nowhere, they are
// joined to that console. Streams redirected to a file or a pipe stay as they are.
void attachParentConsole();

// Shows `text` in a message box titled "Tarvinox", but only when the program has nowhere else
// to write: no console and no redirected standard error. A run whose messages are read (a
// console, a test, a script) never blocks on a box.
void showErrorIfNoConsole(const std::string &text);

} // namespace windows_console
