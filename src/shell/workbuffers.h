// Work-buffer allocation through one replaceable seam: the depth buffer and the water fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Replaces allocation and release (tests); empty functions keep the defaults.
// allocate receives the running count of allocations in the run (0 for the first) and the
// entries asked; returning nullptr makes that allocation fail.
struct WorkBufferHooks {
    std::function<std::int16_t *(int allocationIndex, std::size_t entries)> allocate;
    std::function<void(std::int16_t *buffer)> release;
};

// The work buffers of one run.
class WorkBuffers {
public:
    explicit WorkBuffers(const WorkBufferHooks *hooks = nullptr) : hooks_(hooks) {}

    // Returns `entries` signed 16-bit entries. A buffer that cannot be had ends the program at
    // once with exit code -1: no object is destroyed and the music library is not freed.
    std::int16_t *allocate(std::size_t entries);
    void release(std::int16_t *buffer);

private:
    const WorkBufferHooks *hooks_;
    int allocations_ = 0;
};
