// The console's calls on a backend's window, written once for every backend: the backend's
// window source includes this after its Console::Window is complete (once in a build, as
// only one backend is built), and each call hands on to the window's member of the same job.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ptc/console_window.h"

namespace ptc {

std::unique_ptr<Console::Window, Console::WindowCloser> openWindow(const std::string &title, int width, int height,
                                                                   WindowMode mode)
{
    return std::unique_ptr<Console::Window, Console::WindowCloser>(new Console::Window(title, width, height, mode));
}

void Console::WindowCloser::operator()(Window *window) const { delete window; }

void presentWindow(Console::Window &window, const std::uint32_t *pixels) { window.present(pixels); }

bool windowKey(Console::Window &window) { return window.key(); }

bool windowInterrupted(const Console::Window &window) { return window.interrupted(); }

} // namespace ptc
