// The player's calls on a backend's real-time output, written once for every backend: the
// backend's output source includes this after its RealtimeOutput is complete (once in a
// build, as only one backend is built), and each call hands on to the output.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/bassmod/realtime_output.h"

namespace bassmod::detail {

RealtimeOutputHandle startRealtimeOutput(std::uint32_t device, int deviceFrames, std::int32_t rate,
                                         std::unique_ptr<openmpt::module> module, Song song, Syncs &syncs)
{
    return RealtimeOutputHandle(
        new RealtimeOutput(device, deviceFrames, rate, std::move(module), std::move(song), syncs));
}

void RealtimeOutputCloser::operator()(RealtimeOutput *output) const { delete output; }

std::shared_ptr<music::HeardClock> heardClock(const RealtimeOutput &output) { return output.heardClock(); }

} // namespace bassmod::detail
