// The offline output: the module rendered in lock-step with the virtual clock, strikes fired
// synchronously as the clock passes them.
#include "platform/bassmod/offline_output_local.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>

namespace bassmod::detail {

// Registers itself as the session's music listener, so the session can drive it through
// clockAdvanced and strike. play takes the module and settles the one list to follow, scripted
// markers or the song's strikes, with next_ as the position in either. Each clock advance then
// turns ticks since play into a target frame, renders up to each due entry before firing it,
// renders the remainder and records whether the music has run out.
OfflineOutput::OfflineOutput(std::shared_ptr<offline::detail::SessionState> session, std::int32_t rate, Syncs &syncs)
    : session_(std::move(session)), rate_(rate), syncs_(syncs)
{
    session_->music = this;
}

OfflineOutput::~OfflineOutput()
{
    // Another output may have registered since; its registration must survive this one's end.
    if (session_->music == this)
        session_->music = nullptr;
}

void OfflineOutput::play(std::unique_ptr<openmpt::module> module, const Song *song)
{
    if (playing_)
        return;
    playing_ = true;
    playTicks_ = session_->ticks;
    module_ = std::move(module);
    if (session_->options.scriptedMarkers) {
        markers_ = session_->options.markers;
        // clockAdvanced stops at the first marker still ahead, so times must ascend; markers at
        // equal times keep their given order.
        std::stable_sort(markers_.begin(), markers_.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
    } else if (song) {
        song_ = *song;
    }
    // With no module, ended_ starts true, which keeps renderTo from ever dereferencing module_.
    ended_ = !module_;
    session_->musicProgress.started = true;
    session_->musicProgress.loaded = song != nullptr;
    if (song && !session_->options.scriptedMarkers)
        session_->musicProgress.length = double(song->frames) / rate_;
    noteProgress(0);
}

bool OfflineOutput::playedOut(std::int64_t reached) const
{
    const bool markersLeft = session_->options.scriptedMarkers ? next_ < markers_.size()
                                                               : next_ < song_.strikes.size() || reached < song_.frames;
    return !markersLeft && (!module_ || ended_);
}

void OfflineOutput::noteProgress(std::int64_t reached)
{
    // A negative endedAt means not ended yet, so only the first end is recorded.
    if (session_->musicProgress.endedAt < 0.0 && playedOut(reached))
        session_->musicProgress.endedAt = session_->now();
}

void OfflineOutput::renderTo(std::int64_t frame)
{
    if (frame <= rendered_)
        return;
    const auto &sink = session_->options.onAudio;
    if (!sink || ended_) {
        rendered_ = frame;
        return;
    }
    constexpr std::int64_t kChunk = 4096;
    buffer_.resize(std::size_t(kChunk) * 2);
    while (rendered_ < frame) {
        // Asking for 10000 more frames reads at most 4096, 4096 and 1808; a short read just takes
        // more rounds.
        const std::size_t want = std::size_t(std::min(kChunk, frame - rendered_));
        const std::size_t got = module_->read_interleaved_stereo(rate_, want, buffer_.data());
        if (got == 0) {
            ended_ = true; // the song is over: the clock goes on in silence
            rendered_ = frame;
            return;
        }
        sink(buffer_.data(), got);
        rendered_ += std::int64_t(got);
    }
}

void OfflineOutput::clockAdvanced()
{
    if (!playing_)
        return;
    // Taken from the total tick count, not summed step by step, so rounding errors don't build up.
    const double elapsed = double(session_->ticks - playTicks_) * session_->options.framePeriod;
    // Frames the clock has reached; the small bias keeps exact products from rounding down.
    const std::int64_t target = std::int64_t(std::floor(elapsed * rate_ + 1e-6));
    if (session_->options.scriptedMarkers) {
        for (; next_ < markers_.size() && markers_[next_].first <= elapsed + 1e-9; ++next_) {
            const auto at = std::int64_t(std::llround(markers_[next_].first * rate_));
            // Rounding can land past the target: at rate 44100, marker and clock both at 0.50002 s
            // give frame 22051 against target 22050.
            renderTo(std::clamp<std::int64_t>(at, 0, target));
            syncs_.fire(markers_[next_].second, -1, true);
        }
    } else {
        for (; next_ < song_.strikes.size() && song_.strikes[next_].frame <= target; ++next_) {
            renderTo(song_.strikes[next_].frame);
            syncs_.fire(song_.strikes[next_].instrument, song_.strikes[next_].note, true);
        }
    }
    renderTo(target);
    noteProgress(target);
}

// Fires at once with no known note, leaving next_ and the scheduled entries untouched.
void OfflineOutput::strike(int instrument) { syncs_.fire(instrument, -1, true); }

} // namespace bassmod::detail
