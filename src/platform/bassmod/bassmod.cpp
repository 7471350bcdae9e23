// The module player's calls, over libopenmpt: initialisation, loading, play, syncs and freeing.
#include "platform/bassmod/bassmod.h"

#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include <cstdio>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "common/utf8_path.h"
#include "platform/bassmod/offline_output_local.h"
#include "platform/bassmod/realtime_output.h"
#include "platform/bassmod/syncs.h"
#include "platform/files.h"

namespace bassmod::detail {

namespace {

// libopenmpt reports on its log stream; a module that will not load is not worth a word.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
};

std::ostream &quietLog()
{
    static NullBuffer buffer;
    static std::ostream stream(&buffer);
    return stream;
}

struct Player {
    bool initialised = false;
    std::int32_t rate = 44100;
    std::shared_ptr<offline::detail::SessionState> session; // set: the offline output
    std::uint32_t audioDevice = 0;                          // SDL device of device -1
    int deviceFrames = 0;

    bool loaded = false;
    std::unique_ptr<openmpt::module> module; // for playback, when an output renders sound
    Song song;
    bool playing = false;

    Syncs syncs;
    std::unique_ptr<OfflineOutput> offline;
    RealtimeOutputHandle realtime;
};

Player &player()
{
    static Player p;
    return p;
}

void log(const std::string &event) { offline::detail::logEvent(event); }

bool offlineScripted(const Player &p) { return p.session && p.session->options.scriptedMarkers; }

void unload(Player &p)
{
    p.realtime.reset();
    p.syncs.clear();
    p.module.reset();
    p.song = Song{};
    p.loaded = false;
    p.playing = false;
}

// No real module comes near this size: a larger file, or a device that never ends, is not one.
constexpr std::size_t kModuleSizeCap = std::size_t(64) << 20;

// The file's bytes from `offset`, at most `length` of them (0: to the end). False when the file
// cannot be opened or read (not a regular file, an I/O error), or holds more than kModuleSizeCap bytes.
bool readFile(const char *path, std::uint32_t offset, std::uint32_t length, std::vector<std::uint8_t> &bytes)
{
    const platform::DataFile opened = platform::openDataFile(utf8Path(path));
    std::FILE *const file = opened.file.get();
    if (!file || std::fseek(file, long(offset), SEEK_SET) != 0)
        return false;
    const std::size_t limit = length != 0 ? std::min<std::size_t>(length, kModuleSizeCap) : kModuleSizeCap;
    constexpr std::size_t kChunk = std::size_t(1) << 16;
    bytes.clear();
    while (bytes.size() < limit) {
        const std::size_t at = bytes.size();
        bytes.resize(std::min(limit, at + kChunk));
        const std::size_t got = std::fread(bytes.data() + at, 1, bytes.size() - at, file);
        bytes.resize(at + got);
        if (got == 0)
            break;
    }
    // A file that goes on past the cap (where it was to be read to its end) is no module.
    const bool beyondCap = bytes.size() == kModuleSizeCap && length != bytes.size() && std::fgetc(file) != EOF;
    return !std::ferror(file) && !beyondCap;
}

} // namespace

} // namespace bassmod::detail

using namespace bassmod::detail;

bool BASSMOD_Init(int device, std::uint32_t rate, std::uint32_t)
{
    Player &p = player();
    log("BASSMOD_Init " + std::to_string(device));
    if (p.initialised || rate == 0 || rate > 192000 || (device != -1 && device != -2))
        return false;
    p.session = offline::detail::current();
    if (p.session) {
        if (device == -1 && !p.session->options.audioDeviceAvailable) {
            p.session.reset();
            return false;
        }
    } else if (device == -1) {
        p.audioDevice = openAudioDevice(std::int32_t(rate), p.deviceFrames);
        if (p.audioDevice == 0)
            return false;
    }
    p.initialised = true;
    p.rate = std::int32_t(rate);
    if (p.session)
        p.offline = std::make_unique<OfflineOutput>(p.session, p.rate, p.syncs);
    return true;
}

bool BASSMOD_MusicLoad(bool mem, const void *file, std::uint32_t offset, std::uint32_t length, std::uint32_t)
{
    Player &p = player();
    log(std::string("BASSMOD_MusicLoad ") + (mem ? "memory" : (file ? static_cast<const char *>(file) : "")));
    if (!p.initialised || file == nullptr)
        return false;
    unload(p);

    std::vector<std::uint8_t> bytes;
    if (mem) {
        if (length == 0)
            return false;
        const auto *data = static_cast<const std::uint8_t *>(file) + offset;
        bytes.assign(data, data + length);
    } else if (!readFile(static_cast<const char *>(file), offset, length, bytes)) {
        return false;
    }

    try {
        // Markers come from one silent pass over the song; scripted markers need none.
        if (!offlineScripted(p)) {
            openmpt::module_ext scan(bytes, quietLog());
            p.song = scanSong(scan, p.rate);
        }
        // Sound is rendered only where someone hears it.
        const bool sounds = p.session ? bool(p.session->options.onAudio) : p.audioDevice != 0;
        if (sounds) {
            p.module = std::make_unique<openmpt::module>(bytes, quietLog());
            p.module->ctl_set_text("play.at_end", "stop");
            // libopenmpt dithers 16-bit output from a randomly seeded generator; an offline
            // run renders without it so that the same build always gives the same samples.
            if (p.session)
                p.module->ctl_set_integer("dither", 0);
        }
    } catch (const std::exception &) {
        unload(p);
        return false;
    }
    p.loaded = true;
    return true;
}

bool BASSMOD_MusicPlay()
{
    Player &p = player();
    log("BASSMOD_MusicPlay");
    if (p.playing)
        return true;
    if (p.offline && (p.loaded || offlineScripted(p))) {
        p.offline->play(std::move(p.module), p.loaded ? &p.song : nullptr);
        p.playing = true;
    } else if (p.offline) {
        p.offline->play(nullptr, nullptr); // nothing to play: the music has run out already
    } else if (p.initialised && p.loaded) {
        p.realtime = startRealtimeOutput(p.audioDevice, p.deviceFrames, p.rate, std::move(p.module), p.song, p.syncs);
        p.playing = true;
    }
    return p.playing;
}

bool BASSMOD_MusicStrikesNothing()
{
    const Player &p = player();
    return p.loaded && !offlineScripted(p) && p.song.strikes.empty();
}

std::uint32_t BASSMOD_MusicSetSync(std::uint32_t type, std::uint32_t param, BassmodSyncProc proc, void *user)
{
    Player &p = player();
    if (offline::detail::logging()) {
        char text[64];
        std::snprintf(text, sizeof text, "BASSMOD_MusicSetSync %u 0x%08X", unsigned(type), unsigned(param));
        log(text);
    }
    if (!p.loaded && !(p.initialised && offlineScripted(p)))
        return 0;
    return p.syncs.add(type, param, proc, user);
}

std::shared_ptr<music::HeardClock> bassmod::heardClock()
{
    const Player &p = player();
    return p.realtime ? heardClock(*p.realtime) : nullptr;
}

void BASSMOD_Free()
{
    Player &p = player();
    log("BASSMOD_Free");
    unload(p);
    p.offline.reset();
    closeAudioDevice(p.audioDevice);
    p.audioDevice = 0;
    p.deviceFrames = 0;
    p.session.reset();
    p.initialised = false;
}
