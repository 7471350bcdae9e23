// Fuzzes the module player's load and strike scan: any bytes, loaded from memory as the demo's
// module would be from its file, with the silent device, then the syncs set and everything freed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/bassmod/bassmod.h"

namespace {

void ignoreMarker(std::uint32_t, std::uint32_t, void *) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (!BASSMOD_Init(-2, 44100, 0))
        std::abort();
    const bool loaded = BASSMOD_MusicLoad(true, data, 0, std::uint32_t(size), BASSMOD_MUSIC_LOAD_FLAGS);
    const std::uint32_t beat = BASSMOD_MusicSetSync(BASSMOD_SYNC_INSTRUMENT, 0xFFFF0024u, ignoreMarker);
    const std::uint32_t end = BASSMOD_MusicSetSync(BASSMOD_SYNC_INSTRUMENT, 0xFFFF0001u, ignoreMarker);
    // A loaded module accepts syncs; a module that did not load accepts none.
    if ((beat != 0) != loaded || (end != 0) != loaded)
        std::abort();
    BASSMOD_Free();
    return 0;
}
