// The real-time outputs in the browser: the page's Web Audio output, or silence on the
// monotonic clock. Both work in the turns the demo gives the browser (web_local.h).
#include "platform/web/realtime_local.h"

#include <emscripten.h>

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>

#include "platform/web/web_local.h"

// The page's audio output (site/audio.js): an AudioContext made on the click that starts the
// demo, and a queue that an AudioWorklet (or a ScriptProcessor) plays from.
// Returns the output's own buffer in frames, or 0 when there is no output at this rate.
// The page's JavaScript keeps its own layout: clang-format would read it as C++.
// clang-format off
EM_JS(int, tarvinox_audio_open, (int rate), {
    const audio = Module.tarvinoxAudio;
    if (!audio || !audio.ready || audio.context.sampleRate != rate)
        return 0;
    return audio.blockFrames;
});
// Drops what is queued and not yet heard.
EM_JS(void, tarvinox_audio_stop, (), {
    if (Module.tarvinoxAudio && Module.tarvinoxAudio.ready)
        Module.tarvinoxAudio.stop();
});
EM_JS(void, tarvinox_audio_close, (), {
    if (Module.tarvinoxAudio && Module.tarvinoxAudio.ready)
        Module.tarvinoxAudio.close();
});
// Hands frames of interleaved stereo float samples to the output's queue.
EM_JS(void, tarvinox_audio_push, (const float *samples, int frames), {
    Module.tarvinoxAudio.push(HEAPF32.subarray(samples >> 2, (samples >> 2) + frames * 2));
});
// Frames of the queue heard so far: the AudioContext's clock, less its output latency.
EM_JS(double, tarvinox_audio_heard, (), { return Module.tarvinoxAudio.heard(); });
// clang-format on

namespace bassmod::detail {

namespace {

constexpr int kRenderFrames = 1024; // frames rendered per top-up step
// The music is rendered on the page's one thread, in the turns the demo gives the browser,
// and played by the AudioWorklet on the audio thread from its queue. The queue holds enough
// to ride out the page being busy for two seconds (a long task, a screenshot, a tab
// switch): a busy page then makes no hole in the music. The demo changes nothing in the
// music once it plays, and the end drops what is queued, so a deep queue costs no delay. The
// whole queue is rendered when the music starts (a few milliseconds), so the first scene's
// setup, however slow the machine, does not drain it either.
constexpr double kAheadSeconds = 2.0;
constexpr std::int64_t kSilentLatency = 1024; // frames, the silent output's nominal buffer

} // namespace

std::uint32_t openAudioDevice(std::int32_t rate, int &deviceFrames)
{
    const int frames = tarvinox_audio_open(rate);
    if (frames <= 0)
        return 0;
    deviceFrames = frames;
    return 1; // the page has one output
}

void closeAudioDevice(std::uint32_t device)
{
    if (device != 0)
        tarvinox_audio_close();
}

RealtimeOutput::RealtimeOutput(std::uint32_t device, int deviceFrames, std::int32_t rate,
                               std::unique_ptr<openmpt::module> module, Song song, Syncs &syncs)
    : device_(device), rate_(rate), module_(std::move(module)), song_(std::move(song)), syncs_(syncs),
      heard_(std::make_shared<HeardClock>(rate, device != 0 ? std::max(deviceFrames, 1) : kSilentLatency,
                                          SteadyClock::now())),
      // Silence rides out a busy page as the sounding queue does, so both keep the same time.
      silent_(rate, std::int64_t(kAheadSeconds * rate), heard_->start())
{
    ended_ = !module_;
    buffer_.resize(std::size_t(kRenderFrames) * 2);
    if (device_ != 0)
        fillAndMeasure(heard_->start()); // the first audio is queued at once
    web::detail::setYieldListener([this] { pump(); });
}

RealtimeOutput::~RealtimeOutput()
{
    web::detail::setYieldListener({});
    if (device_ != 0)
        tarvinox_audio_stop();
}

// Tops up the page's queue and returns the frames heard by `now`.
std::int64_t RealtimeOutput::fillAndMeasure(SteadyClock::time_point now)
{
    if (device_ == 0) {
        // Silence plays behind a device buffer's worth of latency like a real output.
        return silent_.played(now) - kSilentLatency;
    }
    std::int64_t heard = std::clamp<std::int64_t>(std::int64_t(tarvinox_audio_heard()), 0, queued_);
    const std::int64_t ahead = std::int64_t(kAheadSeconds * rate_);
    while (!ended_ && queued_ - heard < ahead) {
        const std::size_t got = module_->read_interleaved_stereo(rate_, kRenderFrames, buffer_.data());
        if (got == 0) {
            ended_ = true;
            break;
        }
        tarvinox_audio_push(buffer_.data(), int(got));
        queued_ += std::int64_t(got);
    }
    if (ended_ && heard == queued_) {
        // The whole song has been heard: silence from here on.
        if (!drained_)
            drained_.emplace(rate_, std::int64_t(kAheadSeconds * rate_), now);
        heard += drained_->played(now);
    }
    return heard;
}

void RealtimeOutput::pump()
{
    const SteadyClock::time_point now = SteadyClock::now();
    heard_->measure(fillAndMeasure(now), now);
    // A strike sounds once the heard clock has reached the sample it starts on.
    const double heard = heard_->seconds(now) * rate_;
    for (; next_ < song_.strikes.size() && double(song_.strikes[next_].frame) < heard; ++next_)
        syncs_.fire(song_.strikes[next_].instrument, song_.strikes[next_].note, false);
}

} // namespace bassmod::detail

// The calls that hand on to the class above.
#include "platform/bassmod/realtime_output_calls.h"
