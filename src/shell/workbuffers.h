// The one place the sequencer allocates its work buffers (the depth buffer and the water
// fields), so a test can make an allocation fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Returns `entries` signed 16-bit entries. A buffer that cannot be had ends the program at once
// with exit code -1: no object is destroyed and the music library is not freed.
std::int16_t *allocateWorkBuffer(std::size_t entries);
void releaseWorkBuffer(std::int16_t *buffer);

// Replaces allocation and release (tests); empty functions restore the defaults.
// allocate receives the running count of allocations (0 for the first) and the entries asked;
// returning nullptr makes that allocation fail.
struct WorkBufferHooks {
    std::function<std::int16_t *(int allocationIndex, std::size_t entries)> allocate;
    std::function<void(std::int16_t *buffer)> release;
};
void setWorkBufferHooks(WorkBufferHooks hooks);
