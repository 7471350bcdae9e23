// The browser's event loop as the platform layers see it. The demo runs on the page's one
// thread and blocks in its frame loop; it gives the browser a turn at each present (Asyncify
// unwinds and later resumes the stack), and the music output does its work in those turns.
#pragma once

#include <functional>

namespace web::detail {

// Gives the browser a turn: until its next animation frame (frame) or a short timeout, then
// runs the yield listener. The whole program is built for Asyncify, so any call may lead here.
void yieldToBrowser(bool frame);

// Runs after every turn given to the browser; an empty function removes it. The one listener
// is the music output, which tops up the audio queue and fires the strikes that have sounded.
void setYieldListener(std::function<void()> listener);

// A timer read outside an offline session. The start-up wait reads the timer in a tight loop
// without presenting; once it has read it many times in a row, the browser gets a turn (a few
// milliseconds), so the page stays live and the wait costs little CPU. A scene reads
// the clock once or twice a frame and presents, so it gives its turns at the presents.
void timerRead();

} // namespace web::detail
