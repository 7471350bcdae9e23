// The real-time outputs: SDL's default audio device, or silence on the monotonic clock.
#include "platform/bassmod/realtime_local.h"

#include <SDL.h>
#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cstdio>

namespace bassmod::detail {

namespace {

#if defined(_WIN32)
// The C runtime's names for the descriptor calls, and Windows' null device.
int duplicate(int fd) { return _dup(fd); }
int duplicateTo(int fd, int to) { return _dup2(fd, to); }
int openNullDevice() { return _open("NUL", _O_WRONLY); }
void closeDescriptor(int fd) { _close(fd); }
#else
int duplicate(int fd) { return dup(fd); }
int duplicateTo(int fd, int to) { return dup2(fd, to); }
int openNullDevice() { return ::open("/dev/null", O_WRONLY); }
void closeDescriptor(int fd) { ::close(fd); }
#endif
constexpr int kStderr = 2;

// Audio back ends (ALSA above all) print to standard error when there is no sound card.
// Opening a device is allowed to fail quietly, so their chatter goes to the null device
// meanwhile.
class QuietStderr {
public:
    QuietStderr()
    {
        std::fflush(stderr);
        saved_ = duplicate(kStderr);
        const int null = openNullDevice();
        if (saved_ >= 0 && null >= 0)
            duplicateTo(null, kStderr);
        if (null >= 0)
            closeDescriptor(null);
    }
    ~QuietStderr()
    {
        std::fflush(stderr);
        if (saved_ >= 0) {
            duplicateTo(saved_, kStderr);
            closeDescriptor(saved_);
        }
    }
    QuietStderr(const QuietStderr &) = delete;
    QuietStderr &operator=(const QuietStderr &) = delete;

private:
    int saved_ = -1;
};

constexpr int kRenderFrames = 1024;       // frames rendered per queue top-up
constexpr std::int64_t kSilentLatency = 1024; // frames, the silent output's nominal buffer
constexpr auto kPoll = std::chrono::milliseconds(2);

} // namespace

std::uint32_t openAudioDevice(std::int32_t rate, int &deviceFrames)
{
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    deviceFrames = have.samples;
    return device;
}

void closeAudioDevice(std::uint32_t device)
{
    if (device == 0)
        return;
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

RealtimeOutput::RealtimeOutput(std::uint32_t device, int deviceFrames, std::int32_t rate,
                               std::unique_ptr<openmpt::module> module, Song song, Syncs &syncs)
    : device_(device), deviceFrames_(deviceFrames), rate_(rate), module_(std::move(module)),
      song_(std::move(song)), syncs_(syncs)
{
    ended_ = !module_;
    thread_ = std::thread([this] { run(); });
}

RealtimeOutput::~RealtimeOutput()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    if (device_ != 0) {
        SDL_PauseAudioDevice(device_, 1);
        SDL_ClearQueuedAudio(device_);
    }
}

// Tops up SDL's queue and returns the frames the device has played so far.
std::int64_t RealtimeOutput::fillAndMeasure()
{
    using clock = std::chrono::steady_clock;
    if (device_ == 0) {
        // Silence plays against the monotonic clock, up to the song's end, behind a device
        // buffer's worth of latency like a real output: syncs set right after play still
        // catch a strike on the very first sample.
        const double seconds = std::chrono::duration<double>(clock::now() - start_).count();
        return std::clamp<std::int64_t>(std::int64_t(seconds * rate_) - kSilentLatency, 0, song_.frames);
    }
    // About four device buffers ahead: enough to ride out a late wake-up.
    std::int16_t buffer[kRenderFrames * 2];
    const std::int64_t ahead = std::int64_t(deviceFrames_) * 4;
    while (!ended_ && std::int64_t(SDL_GetQueuedAudioSize(device_) / 4) < ahead) {
        const std::size_t got = module_->read_interleaved_stereo(rate_, kRenderFrames, buffer);
        if (got == 0) {
            ended_ = true;
            break;
        }
        SDL_QueueAudio(device_, buffer, std::uint32_t(got * 4));
        queued_ += std::int64_t(got);
    }
    const std::int64_t waiting = std::int64_t(SDL_GetQueuedAudioSize(device_) / 4);
    // What left the queue still sits in the device's own buffer before it is heard.
    std::int64_t played = queued_ - waiting - deviceFrames_;
    if (ended_ && waiting == 0) {
        if (drainedAt_ == clock::time_point{})
            drainedAt_ = clock::now();
        const double since = std::chrono::duration<double>(clock::now() - drainedAt_).count();
        played += std::int64_t(since * rate_);
    }
    return std::clamp<std::int64_t>(played, 0, queued_);
}

void RealtimeOutput::run()
{
    start_ = std::chrono::steady_clock::now();
    if (device_ != 0) {
        fillAndMeasure();
        SDL_PauseAudioDevice(device_, 0);
    }
    std::size_t next = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        lock.unlock();
        const std::int64_t played = fillAndMeasure();
        // A strike sounds once the sample it starts on has been played.
        for (; next < song_.strikes.size() && song_.strikes[next].frame < played; ++next)
            syncs_.fire(song_.strikes[next].instrument, song_.strikes[next].note, false);
        lock.lock();
        wake_.wait_for(lock, kPoll, [this] { return stop_; });
    }
}

} // namespace bassmod::detail
