// Work-buffer allocation through one replaceable seam.
#include "shell/workbuffers.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

WorkBufferHooks &hooks()
{
    static WorkBufferHooks current;
    return current;
}

int allocationCount = 0;

} // namespace

std::int16_t *allocateWorkBuffer(std::size_t entries)
{
    const int index = allocationCount++;
    if (hooks().allocate)
        return hooks().allocate(index, entries);
    return new (std::nothrow) std::int16_t[entries];
}

void releaseWorkBuffer(std::int16_t *buffer)
{
    if (hooks().release)
        hooks().release(buffer);
    else
        delete[] buffer;
}

void setWorkBufferHooks(WorkBufferHooks replacement)
{
    hooks() = std::move(replacement);
    allocationCount = 0;
}

void failWorkBufferAllocation()
{
    // Leave at once: no destructor runs, nothing is shut down.
    std::fflush(nullptr);
    std::_Exit(-1);
}
