// The console's window backend in the WebAssembly build: the page's canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ptc/console_window.h"
#include "platform/ptc/ptc.h"

namespace ptc {

class Console::Window {
public:
    // Throws DynamicError("could not open display") when the page has no canvas. The page
    // itself scales the picture and offers fullscreen, so the mode is not looked at.
    Window(const std::string &title, int width, int height, WindowMode mode);
    // Tells the page that the demo has closed its console.
    ~Window();
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    // Draws width x height pixels (0x00RRGGBB) into the canvas, then yields to the browser
    // until its next animation frame.
    void present(const std::uint32_t *pixels);
    // True once any key was pressed or the picture clicked.
    bool key();
    // The page ends the demo with a key or a click: never interrupted by a signal.
    bool interrupted() const { return false; }

private:
    int width_;
    int height_;
    std::unique_ptr<std::uint8_t[]> rgba_; // the frame as the canvas takes it: R, G, B, 255
};

} // namespace ptc
