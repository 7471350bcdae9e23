// The registered syncs and their firing, shared by the real-time and offline outputs.
#include "platform/bassmod/syncs.h"

#include <string>

#include "platform/offline/session.h"

namespace bassmod::detail {

std::uint32_t Syncs::add(std::uint32_t type, std::uint32_t param, BassmodSyncProc proc, void *user)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (type != BASSMOD_SYNC_INSTRUMENT || proc == nullptr)
        return 0;
    const std::uint32_t handle = nextHandle_++;
    syncs_.push_back(Sync{handle, param, proc, user});
    return handle;
}

void Syncs::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    syncs_.clear();
}

void Syncs::fire(int instrument, int note, bool log)
{
    // Copied out, so a callback may set another sync without deadlocking.
    std::vector<Sync> matching;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Sync &sync : syncs_) {
            const std::uint32_t wantNote = sync.param >> 16;
            if ((sync.param & 0xFFFFu) == std::uint32_t(instrument) && (wantNote == 0xFFFFu || int(wantNote) == note))
                matching.push_back(sync);
        }
    }
    for (const Sync &sync : matching) {
        if (log && offline::detail::logging())
            offline::detail::logEvent("sync " + std::to_string(instrument));
        sync.proc(sync.handle, note < 0 ? 0xFFFFu : std::uint32_t(note), sync.user);
    }
}

} // namespace bassmod::detail
