// The console's window in the browser: the page's 320x240 canvas (scaled by the page's own
// style, whole multiples, crisp pixels), the key latched by the page, and the turn given to
// the browser at each present.
#include "platform/web/window_local.h"

#include <emscripten.h>

#include <utility>

#include "platform/web/web_local.h"

// The page (site/page.js) sets Module.tarvinoxPage: its canvas context, the latched key and
// the end-of-demo hook. Without it (a program run outside the page) there is no display.
// The page's JavaScript keeps its own layout: clang-format would read it as C++.
// clang-format off
EM_JS(int, tarvinox_page_ready, (), { return Module.tarvinoxPage && Module.tarvinoxPage.context ? 1 : 0; });

EM_JS(void, tarvinox_page_draw, (const std::uint8_t *rgba, int width, int height), {
    const page = Module.tarvinoxPage;
    if (!page.image || page.image.width != width || page.image.height != height)
        page.image = new ImageData(width, height);
    page.image.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
    page.context.putImageData(page.image, 0, 0);
    page.frames += 1;
});

EM_JS(int, tarvinox_page_key, (), { return Module.tarvinoxPage.key ? 1 : 0; });

EM_JS(void, tarvinox_page_closed, (), {
    if (Module.tarvinoxPage && Module.tarvinoxPage.closed)
        Module.tarvinoxPage.closed();
});

// Resolves at the browser's next animation frame (frame), or after a short timeout: a page
// whose animation frames have stopped (a hidden tab) still moves on.
EM_ASYNC_JS(void, tarvinox_page_wait, (int frame), {
    await new Promise(resolve => {
        if (!frame) {
            setTimeout(resolve, 4);
            return;
        }
        let done = false;
        const finish = () => {
            if (!done) {
                done = true;
                resolve();
            }
        };
        requestAnimationFrame(finish);
        setTimeout(finish, 100);
    });
});
// clang-format on

namespace web::detail {

namespace {

std::function<void()> &yieldListener()
{
    static std::function<void()> listener;
    return listener;
}

int readsSinceTurn = 0; // timer reads since the browser's last turn

} // namespace

void setYieldListener(std::function<void()> listener) { yieldListener() = std::move(listener); }

void yieldToBrowser(bool frame)
{
    tarvinox_page_wait(frame ? 1 : 0);
    readsSinceTurn = 0;
    if (yieldListener())
        yieldListener()();
}

void timerRead()
{
    constexpr int kTightReads = 256;
    if (++readsSinceTurn >= kTightReads)
        yieldToBrowser(false);
}

} // namespace web::detail

namespace ptc {

Console::Window::Window(const std::string &, int width, int height, WindowMode)
    : width_(width), height_(height),
      rgba_(std::make_unique<std::uint8_t[]>(std::size_t(width) * std::size_t(height) * 4))
{
    if (!tarvinox_page_ready())
        throw DynamicError("could not open display");
}

Console::Window::~Window() { tarvinox_page_closed(); }

void Console::Window::present(const std::uint32_t *pixels)
{
    const std::size_t count = std::size_t(width_) * std::size_t(height_);
    std::uint8_t *out = rgba_.get();
    for (std::size_t i = 0; i < count; ++i, out += 4) {
        const std::uint32_t p = pixels[i];
        out[0] = std::uint8_t(p >> 16);
        out[1] = std::uint8_t(p >> 8);
        out[2] = std::uint8_t(p);
        out[3] = 255;
    }
    tarvinox_page_draw(rgba_.get(), width_, height_);
    web::detail::yieldToBrowser(true);
}

bool Console::Window::key() { return tarvinox_page_key() != 0; }

void windowTimerRead() { web::detail::timerRead(); }

} // namespace ptc

// The calls that hand on to the class above.
#include "platform/ptc/console_window_calls.h"
