// The real-time outputs: SDL's default audio device, or silence on the monotonic clock.
#include "platform/sdl/realtime_local.h"

#include <SDL.h>

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>

#include "platform/quiet_stderr_local.h"

namespace bassmod::detail {

namespace {

using platform::detail::QuietStderr;

constexpr int kRenderFrames = 1024;           // frames rendered per queue top-up
constexpr std::int64_t kSilentLatency = 1024; // frames, the silent output's nominal buffer
constexpr std::int64_t kAhead = 4;            // device buffers kept queued
constexpr auto kPoll = std::chrono::milliseconds(2);
constexpr auto kCloseWait = std::chrono::milliseconds(700); // for a device to close, at the end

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
    // Closing joins SDL's audio thread, which waits on the sound server for as long as the
    // server does not answer (stopped, hung), perhaps for ever. The close runs on a thread of
    // its own and is waited for a moment only: past that, the device is left to the operating
    // system as the program ends.
    struct Closing {
        std::mutex mutex;
        std::condition_variable done;
        bool closed = false;
    };
    const auto closing = std::make_shared<Closing>();
    std::thread([device, closing] {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        {
            std::lock_guard<std::mutex> lock(closing->mutex);
            closing->closed = true;
        }
        closing->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(closing->mutex);
    closing->done.wait_for(lock, kCloseWait, [&] { return closing->closed; });
}

RealtimeOutput::RealtimeOutput(std::uint32_t device, int deviceFrames, std::int32_t rate,
                               std::unique_ptr<openmpt::module> module, Song song, Syncs &syncs)
    : device_(device), deviceFrames_(device != 0 ? deviceFrames : int(kSilentLatency)), rate_(rate),
      module_(std::move(module)), song_(std::move(song)), syncs_(syncs),
      heard_(std::make_shared<HeardClock>(rate, deviceFrames_, SteadyClock::now())),
      silent_(rate, kAhead * deviceFrames_, heard_->start())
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

// Tops up SDL's queue and returns the frames the device has played by `now`; below zero while
// the first frames are still in the device's own buffer.
std::int64_t RealtimeOutput::fillAndMeasure(SteadyClock::time_point now)
{
    if (device_ == 0) {
        // Silence plays behind a device buffer's worth of latency like a real output: syncs set
        // right after play still catch a strike on the very first sample.
        return silent_.played(now) - kSilentLatency;
    }
    // A few device buffers ahead: enough to ride out a late wake-up.
    std::int16_t buffer[kRenderFrames * 2];
    const std::int64_t ahead = std::int64_t(deviceFrames_) * kAhead;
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
        // The song has left the queue: the device plays silence from here on.
        if (!drained_)
            drained_.emplace(rate_, ahead, now);
        played += drained_->played(now);
    }
    return played;
}

void RealtimeOutput::run()
{
    if (device_ != 0) {
        fillAndMeasure(SteadyClock::now());
        SDL_PauseAudioDevice(device_, 0);
    }
    std::size_t next = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        lock.unlock();
        const SteadyClock::time_point now = SteadyClock::now();
        heard_->measure(fillAndMeasure(now), now);
        // A strike sounds once the heard clock has reached the sample it starts on.
        const double heard = heard_->seconds(now) * rate_;
        for (; next < song_.strikes.size() && double(song_.strikes[next].frame) < heard; ++next)
            syncs_.fire(song_.strikes[next].instrument, song_.strikes[next].note, false);
        lock.lock();
        wake_.wait_for(lock, kPoll, [this] { return stop_; });
    }
}

} // namespace bassmod::detail

// The calls that hand on to the class above.
#include "platform/bassmod/realtime_output_calls.h"
