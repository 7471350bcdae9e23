// Scans a module for its strikes by playing it silently and watching its rows go by.
#include "platform/bassmod/strikes.h"

#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include <algorithm>
#include <string>

namespace bassmod::detail {

namespace {

constexpr std::int64_t kScanSeconds = 20 * 60;

// Frames per tick at a tempo, as the player counts them in the classic tempo mode of MOD,
// XM, S3M and IT: rate * 2.5 / tempo, truncated.
std::int64_t tickFrames(std::int32_t rate, std::int32_t tempo)
{
    if (tempo <= 0)
        tempo = 125;
    return std::int64_t(rate) * 5 / (2 * std::int64_t(tempo));
}

// The effect letters of a module type, as its tracker shows them.
struct Letters {
    char extended;  // carries the note delay as param 0xDx
    char tonePorta; // tone portamento
    char tonePortaVol;
};

Letters lettersFor(const std::string &type)
{
    if (type == "s3m" || type == "it" || type == "mptm")
        return {'S', 'G', 'L'};
    return {'E', '3', '5'};
}

} // namespace

Song scanSong(openmpt::module_ext &module, std::int32_t rate)
{
    Song song;
    module.ctl_set_text("play.at_end", "stop");
    // The timing does not depend on the mixing, so mix as cheaply as possible: nearest
    // samples, and every channel muted, which the player then leaves out of the mix while its
    // rows, ticks and tempo run on as before.
    module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 1);
    auto *interactive = static_cast<openmpt::ext::interactive *>(module.get_interface(openmpt::ext::interactive_id));
    if (interactive != nullptr)
        for (int c = 0; c < module.get_num_channels(); ++c)
            interactive->set_channel_mute_status(c, true);

    const Letters letters = lettersFor(module.get_metadata("type"));
    const int channels = module.get_num_channels();
    // Instruments, or samples where the module has none (MOD, S3M): a number beyond them
    // plays nothing.
    const int voices = module.get_num_instruments() > 0 ? module.get_num_instruments() : module.get_num_samples();
    std::vector<int> lastInstrument(std::size_t(std::max(channels, 0)), 0);

    // Sub-chunks of at most 64 frames, cut so that they end on the predicted tick boundaries:
    // a chunk that starts on a boundary processes that tick first, so a row seen to change
    // after it began exactly at the chunk's start.
    constexpr std::int64_t kChunk = 64;
    std::int16_t scratch[kChunk];
    std::int64_t position = 0;
    std::int64_t nextTick = 0;
    int lastOrder = -1;
    int lastRow = -1;
    // A song can last for hours (a slow tempo, long patterns, many orders); scanning it all
    // would hold up the load for minutes. Notes after the limit strike nothing.
    const std::int64_t limit = std::int64_t(rate) * kScanSeconds;
    for (;;) {
        if (position >= limit)
            break;
        const bool onTick = position == nextTick;
        const std::int64_t want = nextTick > position ? std::min(kChunk, nextTick - position) : kChunk;
        const std::size_t got = module.read(rate, std::size_t(want), scratch);
        if (got < std::size_t(want)) {
            // The song stopped inside this chunk; a row reported now begins only at its end.
            position += std::int64_t(got);
            break;
        }
        const std::int64_t start = position;
        position += want;

        const int order = module.get_current_order();
        const int row = module.get_current_row();
        const std::int64_t tick = tickFrames(rate, module.get_current_tempo());
        const bool newRow = order != lastOrder || row != lastRow;
        if (onTick || newRow)
            nextTick = start + tick; // on a boundary, or realigned after a missed prediction
        if (!newRow)
            continue;
        lastOrder = order;
        lastRow = row;

        const int pattern = module.get_order_pattern(order);
        const int speed = module.get_current_speed();
        for (int c = 0; c < channels; ++c) {
            using M = openmpt::module;
            const int note = module.get_pattern_row_channel_command(pattern, row, c, M::command_note);
            const int given = module.get_pattern_row_channel_command(pattern, row, c, M::command_instrument);
            if (given != 0)
                lastInstrument[std::size_t(c)] = given;
            if (note < 1 || note > 120)
                continue; // empty, key off, note cut or fade
            const int instrument = lastInstrument[std::size_t(c)];
            if (instrument == 0 || instrument > voices)
                continue;
            const std::string effect = module.format_pattern_row_channel_command(pattern, row, c, M::command_effect);
            const std::string volume =
                module.format_pattern_row_channel_command(pattern, row, c, M::command_volumeffect);
            const char letter = effect.empty() ? '.' : effect[0];
            if (letter == letters.tonePorta || letter == letters.tonePortaVol || (!volume.empty() && volume[0] == 'g'))
                continue; // the note is a slide target, not a new note
            int delay = 0;
            const int param = module.get_pattern_row_channel_command(pattern, row, c, M::command_parameter);
            if (letter == letters.extended && (param >> 4) == 0xD) {
                delay = param & 0xF;
                if (delay >= speed)
                    continue; // a delay past the row's last tick never sounds
            }
            song.strikes.push_back(Strike{start + delay * tick, instrument, note - 1});
        }
    }
    song.frames = position;
    std::stable_sort(song.strikes.begin(), song.strikes.end(),
                     [](const Strike &a, const Strike &b) { return a.frame < b.frame; });
    return song;
}

} // namespace bassmod::detail
