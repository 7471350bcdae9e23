// The offline output of the module player, driven by an offline session's virtual clock.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/bassmod/strikes.h"
#include "platform/bassmod/syncs.h"
#include "platform/offline/session.h"

namespace openmpt {
class module;
}

namespace bassmod::detail {

// The offline output: renders in lock-step with the session's virtual clock and fires the
// strikes (or the scripted markers) synchronously as the clock reaches them.
class OfflineOutput : public offline::detail::ClockListener {
public:
    OfflineOutput(std::shared_ptr<offline::detail::SessionState> session, std::int32_t rate, Syncs &syncs);
    ~OfflineOutput() override;
    // Starts the music now. module may be null (no audio); song null: nothing struck (no
    // module loaded; with neither, the music has run out at once).
    void play(std::unique_ptr<openmpt::module> module, const Song *song);

    void clockAdvanced() override;
    void strike(int instrument) override;

private:
    void renderTo(std::int64_t frame);
    // Nothing more will come of the music once the clock has reached frame `reached`.
    bool playedOut(std::int64_t reached) const;
    void noteProgress(std::int64_t reached);

    std::shared_ptr<offline::detail::SessionState> session_;
    std::int32_t rate_;
    Syncs &syncs_;
    bool playing_ = false;
    std::int64_t playTicks_ = 0;
    std::unique_ptr<openmpt::module> module_;
    Song song_;
    std::vector<std::pair<double, int>> markers_;
    std::size_t next_ = 0;      // next strike or marker to fire
    std::int64_t rendered_ = 0; // frames the clock has passed (and rendered, with a sink)
    bool ended_ = false;
    std::vector<std::int16_t> buffer_;
};

} // namespace bassmod::detail
