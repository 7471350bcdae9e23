// Work-buffer allocation through one replaceable seam.
#include "shell/workbuffers.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

WorkBufferAllocator &currentAllocator()
{
    static WorkBufferAllocator allocator;
    return allocator;
}

int allocationCount = 0;

} // namespace

std::int16_t *allocateWorkBuffer(std::size_t entries)
{
    const int index = allocationCount++;
    if (currentAllocator())
        return currentAllocator()(index, entries);
    return new (std::nothrow) std::int16_t[entries];
}

void releaseWorkBuffer(std::int16_t *buffer)
{
    delete[] buffer;
}

void setWorkBufferAllocator(WorkBufferAllocator allocator)
{
    currentAllocator() = std::move(allocator);
    allocationCount = 0;
}

void failWorkBufferAllocation()
{
    // Leave at once: no destructor runs, nothing is shut down.
    std::fflush(nullptr);
    std::_Exit(-1);
}
