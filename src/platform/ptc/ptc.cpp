// The pixel console's front: error type, formats, palette, surfaces, console and timer.
// The console and timer pick their backend when made: the live offline session, or the
// SDL window and the monotonic clock.
#include "platform/ptc/ptc.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "common/pixel.h"
#include "platform/heard_clock.h"
#include "platform/offline/session.h"
#include "platform/ptc/console_window.h"

namespace ptc {

namespace {

using offline::detail::logEvent;

std::string sizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

void logSized(const char *event, int width, int height)
{
    // Checked first so that the size text is not built when nothing records it.
    if (offline::detail::logging())
        logEvent(std::string(event) + " " + sizeText(width, height));
}

// One channel of a direct-colour format: where it sits and how many bits it has.
struct Channel {
    // The mask's bits must be contiguous: shift counts the zeros below them and bits counts the
    // ones, so 0xF800 gives shift 11 and bits 5. An empty mask gets shift 0, as countr_zero would
    // answer 32, a shift too wide for the type.
    explicit Channel(std::uint32_t mask)
        : mask(mask), shift(mask ? std::countr_zero(mask) : 0), bits(std::popcount(mask))
    {}
    // The channel of pixel p widened or narrowed to 8 bits (a full channel maps to 255).
    std::uint32_t to8(std::uint32_t p) const
    {
        if (bits == 0)
            return 0;
        const std::uint32_t v = (p & mask) >> shift;
        // Wide channels keep their top 8 bits. Taking them here also keeps the shift below under
        // 32.
        if (bits >= 8)
            return v >> (bits - 8);
        const std::uint32_t top = (1u << bits) - 1u;
        // Scaled with rounding rather than shifted, so both ends are exact: in 5 bits, 31 gives
        // 255 and 16 gives (4080 + 15) / 31 = 132.
        return (v * 255u + top / 2u) / top;
    }
    // An 8-bit value placed in this channel.
    std::uint32_t from8(std::uint32_t v) const
    {
        if (bits == 0)
            return 0;
        if (bits >= 8)
            return (v << (bits - 8) << shift) & mask;
        // The low bits are dropped, which undoes to8 for a 5-bit channel: 132 >> 3 is 16 again.
        return ((v >> (8 - bits)) << shift) & mask;
    }
    std::uint32_t mask;
    int shift;
    int bits;
};

// Assembles the pixel lowest byte first, whatever the host's byte order or the pointer's
// alignment: bytes 00 F8 read as 0xF800. At most 4 bytes fit.
std::uint32_t readPixel(const std::uint8_t *p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= std::uint32_t(p[i]) << (8 * i);
    return v;
}

// Puts the timer's own marks and the start of the heard music on one scale, so that reading() can
// compare and subtract them.
double monotonicSeconds(std::chrono::steady_clock::time_point at)
{
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

// Copies the overlapping top-left part of one pixel grid onto another, row by row.
void copyOverlap(std::uint32_t *to, int toWidth, int toHeight, const std::uint32_t *from, int fromWidth, int fromHeight)
{
    const int w = std::min(fromWidth, toWidth);
    const int h = std::min(fromHeight, toHeight);
    for (int y = 0; y < h; ++y)
        std::memcpy(to + std::size_t(y) * std::size_t(toWidth), from + std::size_t(y) * std::size_t(fromWidth),
                    std::size_t(w) * 4);
}

} // namespace

// ---------------------------------------------------------------- DynamicError

DynamicError::DynamicError(const std::string &message) : message_(message) {}

void DynamicError::report() const
{
    if (offline::detail::logging())
        logEvent("error.report " + message_);
    std::fprintf(stderr, "%s\n", message_.c_str());
    std::fflush(stderr);
}

// ---------------------------------------------------------------- Format, Palette

Format::Format(int bits, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
    : bits_(bits), r_(r), g_(g), b_(b), a_(a)
{
    if (offline::detail::logging())
        logEvent("format.create " + std::to_string(bits));
}

Format::~Format()
{
    if (offline::detail::logging())
        logEvent("format.destroy " + std::to_string(bits_));
}

Palette::Palette() { logEvent("palette.create"); }

Palette::~Palette() { logEvent("palette.destroy"); }

// ---------------------------------------------------------------- Surface

Surface::Surface(int width, int height, const Format &format)
    : width_(width), height_(height), r_(format.r()), g_(format.g()), b_(format.b())
{
    // Logged ahead of the checks, so a refused surface leaves this event too, with no
    // surface.destroy after it: a constructor that throws gets no destructor call.
    logSized("surface.create", width, height);
    if (format.bits() != 32)
        throw DynamicError("unsupported surface format");
    if (width <= 0 || height <= 0)
        throw DynamicError("invalid surface size");
    // A new surface is black.
    pixels_ = std::make_unique<std::uint32_t[]>(std::size_t(width) * std::size_t(height));
}

Surface::~Surface() { logSized("surface.destroy", width_, height_); }

// Hands out the surface's own storage, not a copy: rows of width_ 32-bit pixels with no padding.
// What is written shows in the next copy(), and unlock() has nothing to write back.
void *Surface::lock()
{
    logSized("surface.lock", width_, height_);
    return pixels_.get();
}

void Surface::unlock() { logSized("surface.unlock", width_, height_); }

// Converts the overlapping top-left part into the surface's masks, without scaling. The pitch is
// in bytes from one source row to the next and may exceed the row's pixels. The palette is not
// consulted, so indexed pixels are refused.
void Surface::load(const void *pixels, int width, int height, int pitch, const Format &format, const Palette &)
{
    logSized("surface.load", width, height);
    if (format.bits() != 16 && format.bits() != 24 && format.bits() != 32)
        throw DynamicError("unsupported pixel format");
    const int w = std::min(width, width_);
    const int h = std::min(height, height_);
    const int bytes = format.bits() / 8;
    const auto *source = static_cast<const std::uint8_t *>(pixels);

    const bool rgbIn = format.r() == 0xFF0000u && format.g() == 0xFF00u && format.b() == 0xFFu;
    const bool rgbOut = r_ == 0xFF0000u && g_ == 0xFF00u && b_ == 0xFFu;
    // Two-byte pixels must take the general path even under these masks, as the short cut reads
    // three bytes of each pixel.
    const bool direct = rgbIn && rgbOut && bytes >= 3;
    const Channel ri(format.r()), gi(format.g()), bi(format.b());
    const Channel ro(r_), go(g_), bo(b_);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *in = source + std::ptrdiff_t(y) * pitch;
        std::uint32_t *out = pixels_.get() + std::size_t(y) * std::size_t(width_);
        if (direct) {
            // The common case: 0xRRGGBB in, 0x00RRGGBB out (an alpha byte is dropped).
            for (int x = 0; x < w; ++x, in += bytes)
                out[x] = pack(in[2], in[1], in[0]);
            continue;
        }
        for (int x = 0; x < w; ++x, in += bytes) {
            const std::uint32_t p = readPixel(in, bytes);
            // Each channel goes through 8 bits: a 16-bit pixel 0xF800 with red mask 0xF800 has red
            // 31, then 255, and lands as 0xFF0000 on a surface whose red mask is that.
            out[x] = ro.from8(ri.to8(p)) | go.from8(gi.to8(p)) | bo.from8(bi.to8(p));
        }
    }
}

void Surface::copy(Console &console)
{
    logEvent("surface.copy console");
    console.receive(pixels_.get(), width_, height_);
}

void Surface::copy(Surface &surface)
{
    logEvent("surface.copy surface");
    // Sizes match in the demo; otherwise the overlapping top-left part is copied.
    copyOverlap(surface.pixels_.get(), surface.width_, surface.height_, pixels_.get(), width_, height_);
}

// ---------------------------------------------------------------- Console

Console::Console() : session_(offline::detail::current()) { logEvent("console.create"); }

Console::~Console()
{
    if (open_)
        close();
    logEvent("console.destroy");
}

// Unknown texts and values of zero or less are ignored. Width and height must be set before
// open(), which sizes the pixel grid by them; update() and receive() then rely on the same
// numbers.
void Console::option(const std::string &text)
{
    if (offline::detail::logging())
        logEvent("console.option " + text);
    int value = 0;
    if (std::sscanf(text.c_str(), "default width %d", &value) == 1 && value > 0)
        width_ = value;
    else if (std::sscanf(text.c_str(), "default height %d", &value) == 1 && value > 0)
        height_ = value;
    else if (text == "fullscreen output")
        fullscreen_ = true;
    else if (std::sscanf(text.c_str(), "window scale %d", &value) == 1 && value > 0)
        windowScale_ = value;
}

void Console::open(const std::string &title, const Format &, int)
{
    if (offline::detail::logging())
        logEvent("console.open " + title);
    if (open_)
        close();
    pixels_ = std::make_unique<std::uint32_t[]>(std::size_t(width_) * std::size_t(height_));
    if (!session_)
        window_ = openWindow(title, width_, height_, WindowMode{fullscreen_, windowScale_});
    // Set last: if openWindow throws, the console still counts as closed and its destructor does
    // not close it again.
    open_ = true;
}

void Console::close()
{
    logEvent("console.close");
    window_.reset();
    open_ = false;
}

void Console::update()
{
    logEvent("console.update");
    // A closed console must stop here, as its window is gone.
    if (!open_)
        return;
    if (session_)
        session_->present(pixels_.get(), width_, height_);
    else
        presentWindow(*window_, pixels_.get());
}

bool Console::key()
{
    logEvent("console.key");
    // Reading the latch does not clear it, so once a key is pressed each later call answers true
    // as well.
    if (session_)
        return session_->keyWaiting();
    return window_ && windowKey(*window_);
}

bool Console::interrupted() { return window_ && windowInterrupted(*window_); }

void Console::receive(const std::uint32_t *pixels, int width, int height)
{
    // There is no grid before the first open(), and pixels sent until then are dropped.
    if (pixels_)
        copyOverlap(pixels_.get(), width_, height_, pixels, width, height);
}

// ---------------------------------------------------------------- Timer

Timer::Timer() : session_(offline::detail::current()) { logEvent("timer.create"); }

Timer::~Timer() { logEvent("timer.destroy"); }

// The source is fixed when the timer is made, so mark_ and later readings share one scale. A
// session that has ended leaves its clock standing still.
double Timer::clock()
{
    if (session_)
        return session_->now();
    return monotonicSeconds(std::chrono::steady_clock::now());
}

// base_ holds the seconds gathered up to mark_, and a running timer adds what has passed since.
double Timer::reading()
{
    if (!running_)
        return base_;
    if (!session_) {
        // Music that started since the timer was last set or started is the clock from then
        // on: the time up to its start, then the music's position as heard. So the pictures
        // never run ahead of the sound, and after a stall they resume with it.
        if (music_) {
            const double startedAt = monotonicSeconds(music_->start());
            // With base_ 0, mark_ 10, music started at 12 and 3 seconds heard, the answer is 0 + 2
            // + 3 = 5. Had the timer been set at 15, that music would be older than the mark and
            // the plain clock would count on.
            if (startedAt >= mark_)
                return base_ + (startedAt - mark_) + music_->seconds(std::chrono::steady_clock::now());
        }
    }
    return base_ + (clock() - mark_);
}

void Timer::start()
{
    logEvent("timer.start");
    // Marking again while running would lose the time since the earlier mark.
    if (running_)
        return;
    mark_ = clock();
    running_ = true;
}

void Timer::stop()
{
    logEvent("timer.stop");
    if (!running_)
        return;
    // Must come before running_ is cleared, since reading() returns the old base_ for a stopped
    // timer.
    base_ = reading();
    running_ = false;
}

void Timer::set(double seconds)
{
    if (offline::detail::logging()) {
        char text[64];
        std::snprintf(text, sizeof text, "timer.set %g", seconds);
        logEvent(std::string(text));
    }
    base_ = seconds;
    // The mark moves with the base, or a running timer would add the time before this call to the
    // new value.
    mark_ = clock();
}

// Shares ownership, so the clock outlives its maker if need be. A null pointer returns the timer
// to the plain clock.
void Timer::follow(std::shared_ptr<music::HeardClock> music) { music_ = std::move(music); }

double Timer::time()
{
    logEvent("timer.time");
    // The clock moves before it is read, so the answer includes the step. After a present, the
    // first read adds nothing and a second one adds a frame period, which lets a waiting loop end.
    // start(), stop() and set() read the clock without moving it.
    if (session_)
        session_->timerRead();
    else
        windowTimerRead();
    return reading();
}

} // namespace ptc
