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

[[noreturn]] void failAllocation()
{
    // Leave at once: no destructor runs, nothing is shut down.
    std::fflush(nullptr);
    std::_Exit(-1);
}

} // namespace

std::int16_t *allocateWorkBuffer(std::size_t entries)
{
    const int index = allocationCount++;
    std::int16_t *buffer =
        hooks().allocate ? hooks().allocate(index, entries) : new (std::nothrow) std::int16_t[entries];
    if (!buffer)
        failAllocation();
    return buffer;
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
