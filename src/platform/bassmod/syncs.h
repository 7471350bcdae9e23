// The syncs set on the loaded music: registered from the demo's thread, fired by an output.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/bassmod/bassmod.h"

namespace bassmod::detail {

class Syncs {
public:
    std::uint32_t add(std::uint32_t type, std::uint32_t param, BassmodSyncProc proc, void *user);
    void clear();
    // Calls every instrument sync whose instrument (and note, unless 0xFFFF) matches, with
    // data = the note (0xFFFF when none is known). log: note each call in the offline log.
    void fire(int instrument, int note, bool log);

private:
    struct Sync {
        std::uint32_t handle;
        std::uint32_t param;
        BassmodSyncProc proc;
        void *user;
    };
    std::mutex mutex_;
    std::vector<Sync> syncs_;
    std::uint32_t nextHandle_ = 1;
};

} // namespace bassmod::detail
