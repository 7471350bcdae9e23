// Work-buffer allocation through one replaceable seam: the depth buffer and the water fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "common/config.h"
#include "fx/fx.h"
#include "render3d/render3d.h"

// One 16-bit entry of a work buffer, the storage the seam deals in: a depth buffer entry
// (Depth8, x8 depth) or a water cell (WaterHeight). The buffers are handed out as those.
using WorkEntry = std::int16_t;
static_assert(std::is_same_v<Depth8, WorkEntry> && std::is_same_v<WaterHeight, WorkEntry>,
              "the depth buffer and the water fields share the work buffers' entry");

// Replaces allocation and release (tests); empty functions keep the defaults.
// allocate receives the running count of allocations in the run (0 for the first) and the
// entries asked; returning nullptr makes that allocation fail.
struct WorkBufferHooks {
    std::function<WorkEntry *(int allocationIndex, std::size_t entries)> allocate;
    std::function<void(WorkEntry *buffer)> release;
};

// The work buffers of one run. A buffer that cannot be had ends the program at once with exit
// code -1: no object is destroyed and the music library is not freed.
class WorkBuffers {
public:
    explicit WorkBuffers(const WorkBufferHooks *hooks = nullptr) : hooks_(hooks) {}

    // The depth buffer: kScreenPixels entries, one per screen pixel.
    Depth8 *allocateDepthBuffer() { return allocate(kScreenPixels); }
    void releaseDepthBuffer(Depth8 *depth) { release(depth); }

    // One water field: kWaterEntries cells.
    WaterHeight *allocateWaterField() { return allocate(kWaterEntries); }
    void releaseWaterField(WaterHeight *field) { release(field); }

private:
    WorkEntry *allocate(std::size_t entries);
    void release(WorkEntry *buffer);

    const WorkBufferHooks *hooks_;
    int allocations_ = 0;
};
