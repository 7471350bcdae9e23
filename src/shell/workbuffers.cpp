// Work-buffer allocation through one replaceable seam.
#include "shell/workbuffers.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void failAllocation()
{
    // Leave at once: no destructor runs, nothing is shut down.
    std::fflush(nullptr);
    std::_Exit(-1);
}

} // namespace

WorkEntry *WorkBuffers::allocate(std::size_t entries)
{
    const int index = allocations_++;
    WorkEntry *buffer =
        hooks_ && hooks_->allocate ? hooks_->allocate(index, entries) : new (std::nothrow) WorkEntry[entries];
    if (!buffer)
        failAllocation();
    return buffer;
}

void WorkBuffers::release(WorkEntry *buffer)
{
    if (hooks_ && hooks_->release)
        hooks_->release(buffer);
    else
        delete[] buffer;
}
