// Soundtrack measurements: a direct reading of the XM layout (libopenmpt does not expose sample
// loops, envelopes or auto-vibrato) and plain sums over the rendered frames.
#include "soundcheck.h"
#include "soundcheck_local.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace soundcheck {

namespace {

// Reads an XM module's bytes into facts and grids, and measures rendered audio. One bounds-checked
// reader serves all the parsing, and a shared offset is handed on from the patterns to the
// instruments and their samples, so these must be read in file order. The counts then follow the
// order table, so a pattern played twice counts twice. The audio half works separately on
// interleaved stereo floats, which the render functions get from libopenmpt.
struct Reader {
    // Only a reference: the byte vector must outlive the reader.
    const std::vector<std::uint8_t> &b;
    void need(std::size_t at, std::size_t n) const
    {
        // Testing `at` first keeps the subtraction from wrapping below zero, and no sum is formed
        // that could overflow. With 100 bytes, 4 bytes at 98 fail because only 2 remain.
        if (at > b.size() || n > b.size() - at)
            throw std::runtime_error("XM file ends early");
    }
    unsigned u8(std::size_t at) const
    {
        need(at, 1);
        return b[at];
    }
    // Values are little-endian: bytes 0x7D, 0x00 read as 125.
    unsigned u16(std::size_t at) const { return u8(at) | (u8(at + 1) << 8); }
    std::uint32_t u32(std::size_t at) const { return u16(at) | (std::uint32_t(u16(at + 2)) << 16); }
};

// The table is indexed by effect number, with letters following 9 as 10 and up. Effect E is a
// family, so its name comes from the upper half of the parameter: 0x93 is "E9 retrigger". Numbers
// above 35 share the last entry.
const char *effectName(unsigned eff, unsigned par)
{
    static const char *names[36] = {"0 arpeggio",
                                    "1 portamento up",
                                    "2 portamento down",
                                    "3 slide to note",
                                    "4 vibrato",
                                    "5 slide to note + volume slide",
                                    "6 vibrato + volume slide",
                                    "7 tremolo",
                                    "8 set panning",
                                    "9 sample offset",
                                    "A volume slide",
                                    "B jump",
                                    "C set volume",
                                    "D pattern break",
                                    "E",
                                    "F speed",
                                    "G global volume",
                                    "H global volume slide",
                                    "I",
                                    "J",
                                    "K key off",
                                    "L envelope position",
                                    "M",
                                    "N",
                                    "O",
                                    "P panning slide",
                                    "Q",
                                    "R multi retrigger",
                                    "S",
                                    "T tremor",
                                    "U",
                                    "V",
                                    "W",
                                    "X extra fine portamento",
                                    "Y",
                                    "Z"};
    if (eff != 0xE)
        return names[std::min(eff, 35u)];
    static const char *ext[16] = {
        "E0 filter",           "E1 fine portamento up", "E2 fine portamento down", "E3 glissando",
        "E4 vibrato waveform", "E5 finetune",           "E6 pattern loop",         "E7 tremolo waveform",
        "E8 panning",          "E9 retrigger",          "EA fine volume up",       "EB fine volume down",
        "EC note cut",         "ED note delay",         "EE pattern delay",        "EF"};
    return ext[par >> 4];
}

// The upper half of the byte selects the effect. Plain volumes below 0x60 would fall to the
// default name, so callers must filter them out first.
const char *volumeEffectName(unsigned v)
{
    switch (v >> 4) {
    case 0x6:
    case 0x7:
        return "v volume slide";
    case 0x8:
    case 0x9:
        return "v fine volume slide";
    case 0xA:
    case 0xB:
        return "v vibrato";
    case 0xC:
        return "v set panning";
    case 0xD:
    case 0xE:
        return "v panning slide";
    default:
        return "v slide to note";
    }
}

// A looped sample evolves when its level or its brightness (zero crossings) changes along the
// loop by 10 % or more, measured over 16 equal pieces: a single repeated cycle stays flat.
bool evolves(const std::vector<double> &loop)
{
    // Below 32 values a piece would hold fewer than two, too few to show a zero crossing.
    if (loop.size() < 32)
        return false;
    // Rounds down, so up to 15 values at the loop's end are left out: 1000 values make pieces of
    // 62.
    const std::size_t piece = loop.size() / 16;
    double lo = 1e300, hi = 0, zlo = 1e300, zhi = 0;
    for (std::size_t p = 0; p < 16; ++p) {
        double e = 0;
        int z = 0;
        for (std::size_t i = p * piece; i < (p + 1) * piece; ++i) {
            e += loop[i] * loop[i];
            if (i > p * piece && (loop[i - 1] < 0) != (loop[i] < 0))
                ++z;
        }
        lo = std::min(lo, e), hi = std::max(hi, e);
        zlo = std::min(zlo, double(z)), zhi = std::max(zhi, double(z));
    }
    // Energy goes with the square of the level, so 10 % in level is a factor of 1.21. The floor of
    // 1 keeps a single crossing against none from counting as a change.
    return hi > 1.21 * lo || zhi > 1.1 * std::max(zlo, 1.0);
}

} // namespace

namespace {

// The song header's fields that the readers need.
struct Header {
    unsigned songLength = 0, patterns = 0, instruments = 0;
    int channels = 0, speed = 0, bpm = 0;
    std::size_t firstPattern = 0;
};

Header readHeader(const Reader &r)
{
    // The size test comes first, so the signature and the fixed fields up to byte 79 can be read.
    if (r.b.size() < 80 || std::string(r.b.begin(), r.b.begin() + 17) != "Extended Module: ")
        throw std::runtime_error("not an XM file");
    Header h;
    h.songLength = r.u16(64);
    h.channels = static_cast<int>(r.u16(68));
    h.patterns = r.u16(70);
    h.instruments = r.u16(72);
    h.speed = static_cast<int>(r.u16(76));
    h.bpm = static_cast<int>(r.u16(78));
    // The header's stored length is counted from byte 60, where the length field itself stands.
    h.firstPattern = 60 + r.u32(60);
    return h;
}

using Patterns = std::vector<std::vector<Cell>>;

// Unpacks every pattern, rows times channels cells each; `at` ends past the last one.
Patterns readPatterns(const Reader &r, const Header &h, std::size_t &at)
{
    Patterns patterns;
    at = h.firstPattern;
    for (unsigned p = 0; p < h.patterns; ++p) {
        const std::uint32_t headerLength = r.u32(at);
        const unsigned rows = r.u16(at + 5), packed = r.u16(at + 7);
        std::size_t q = at + headerLength;
        const std::size_t end = q + packed;
        // Checks the whole packed block before decoding starts.
        r.need(q, packed);
        std::vector<Cell> cells;
        while (q < end) {
            Cell c;
            const unsigned first = r.u8(q++);
            // A first byte with its top bit set is a mask saying which of the five fields follow:
            // 0x83 means note and instrument, 0x80 an empty cell. Without that bit the byte is
            // itself the note and the other four fields follow.
            if (first & 0x80) {
                if (first & 1)
                    c.note = r.u8(q++);
                if (first & 2)
                    c.ins = r.u8(q++);
                if (first & 4)
                    c.vol = r.u8(q++);
                if (first & 8)
                    c.eff = r.u8(q++);
                if (first & 16)
                    c.par = r.u8(q++);
            } else {
                c.note = first, c.ins = r.u8(q++), c.vol = r.u8(q++), c.eff = r.u8(q++), c.par = r.u8(q++);
            }
            cells.push_back(c);
        }
        // A pattern with no packed data is an empty one and still needs its full number of cells.
        if (packed == 0)
            cells.assign(static_cast<std::size_t>(rows) * h.channels, Cell{});
        // Later code finds rows by dividing by the channel count, so a pattern with too many or
        // too few cells is refused.
        if (cells.size() != static_cast<std::size_t>(rows) * h.channels)
            throw std::runtime_error("pattern size");
        patterns.push_back(std::move(cells));
        at = end;
    }
    return patterns;
}

// The envelope's attack (ticks to its peak) and release (sustain point to end), from the
// instrument header at `base`.
void readEnvelope(const Reader &r, std::size_t base, InstrumentFacts &ins)
{
    const unsigned volPoints = r.u8(base + 225), volSustain = r.u8(base + 227);
    const unsigned volType = r.u8(base + 233), panType = r.u8(base + 234), panPoints = r.u8(base + 226);
    // An envelope counts only if it is switched on and has at least two points.
    ins.volumeEnvelope = (volType & 1) && volPoints >= 2;
    ins.panningEnvelope = (panType & 1) && panPoints >= 2;
    ins.autoVibrato = r.u8(base + 237) > 0 && r.u8(base + 238) > 0;
    ins.fadeout = static_cast<int>(r.u16(base + 239));
    if (!ins.volumeEnvelope)
        return;
    // Points are pairs of tick and value. The first point at the peak gives the attack: for (0,
    // 0), (6, 64), (20, 64) it is 6 ticks, not 20.
    unsigned peak = 0;
    for (unsigned k = 0; k < volPoints; ++k)
        peak = std::max(peak, r.u16(base + 129 + 4 * k + 2));
    for (unsigned k = 0; k < volPoints; ++k)
        if (r.u16(base + 129 + 4 * k + 2) == peak) {
            ins.attackTicks = static_cast<int>(r.u16(base + 129 + 4 * k));
            break;
        }
    // Without a sustain point there is no release to measure and the field keeps its default. A
    // sustain at tick 20 and a last point at 60 give 40.
    if (volType & 2)
        ins.releaseTicks =
            static_cast<int>(r.u16(base + 129 + 4 * (volPoints - 1)) - r.u16(base + 129 + 4 * volSustain));
}

// The sample headers and data from `at` on: whether the first sample loops, how long its loop
// lasts at C-4 and whether it evolves; `at` ends past the last sample.
void readSamples(const Reader &r, unsigned samples, std::uint32_t sampleHeader, std::size_t &at, InstrumentFacts &ins)
{
    // All sample headers come before the first sample's data, so they are collected in a pass of
    // their own.
    std::vector<std::array<std::uint32_t, 3>> heads; // length, loop start, loop length (bytes)
    std::vector<unsigned> types;
    std::vector<double> rates;
    for (unsigned s = 0; s < samples; ++s) {
        const std::size_t h = at + s * sampleHeader;
        heads.push_back({r.u32(h), r.u32(h + 4), r.u32(h + 8)});
        types.push_back(r.u8(h + 14));
        // Both tuning bytes are signed. Finetune counts 128ths of a half step and the relative
        // note whole ones, so a relative note of 12 doubles the base rate to 16726 frames a
        // second.
        const double fine = static_cast<std::int8_t>(r.u8(h + 13)), rel = static_cast<std::int8_t>(r.u8(h + 16));
        rates.push_back(8363.0 * std::pow(2.0, (rel + fine / 128.0) / 12.0));
    }
    at += samples * sampleHeader;
    for (unsigned s = 0; s < samples; ++s) {
        const bool wide = types[s] & 0x10;
        const std::uint32_t length = heads[s][0];
        r.need(at, length);
        // Only the first sample is examined; the others are just stepped over. The low two type
        // bits hold the kind of loop, 0 for none.
        if (s == 0 && (types[s] & 3) != 0 && heads[s][2] > 0) {
            ins.looped = true;
            const std::size_t width = wide ? 2 : 1;
            std::vector<double> frames;
            // Samples are stored as differences from the value before, so decoding has to start at
            // frame 0 even though only the loop is wanted. The casts wrap the sum as the format
            // expects: in 8 bits, 100 + 50 becomes -106.
            int acc = 0;
            for (std::size_t k = 0; k + width <= length; k += width) {
                if (wide)
                    acc = static_cast<std::int16_t>(acc + static_cast<std::int16_t>(r.u16(at + k)));
                else
                    acc = static_cast<std::int8_t>(acc + static_cast<std::int8_t>(r.u8(at + k)));
                frames.push_back(acc);
            }
            // Loop positions are in bytes and are halved for 16-bit samples to get frames.
            const std::size_t ls = heads[s][1] / width, ll = heads[s][2] / width;
            ins.loopSeconds = double(ll) / rates[s];
            // Loops under a second are not tested and keep the default. The range is checked
            // against the decoded frames before it is copied.
            if (ins.loopSeconds >= 1.0 && ls + ll <= frames.size())
                ins.evolvingLoop = evolves(std::vector<double>(frames.begin() + static_cast<std::ptrdiff_t>(ls),
                                                               frames.begin() + static_cast<std::ptrdiff_t>(ls + ll)));
        }
        at += length;
    }
}

InstrumentFacts readInstrument(const Reader &r, std::size_t &at)
{
    InstrumentFacts ins;
    const std::size_t base = at;
    const std::uint32_t size = r.u32(base);
    r.need(base + 4, 22);
    ins.name.assign(r.b.begin() + static_cast<std::ptrdiff_t>(base + 4),
                    r.b.begin() + static_cast<std::ptrdiff_t>(base + 26));
    // The name field is 22 bytes, padded with zeros when shorter; the text ends at the first zero.
    ins.name.erase(std::find(ins.name.begin(), ins.name.end(), '\0'), ins.name.end());
    const unsigned samples = r.u16(base + 27);
    at = base + size;
    // An instrument without samples has no envelope or sample fields to read, and `at` already
    // points past its header.
    if (samples == 0)
        return ins;
    readEnvelope(r, base, ins);
    readSamples(r, samples, r.u32(base + 29), at, ins);
    return ins;
}

std::vector<int> playedPatterns(const Reader &r, const Header &h)
{
    std::vector<int> played;
    for (unsigned o = 0; o < h.songLength; ++o) {
        played.push_back(static_cast<int>(r.u8(80 + o)));
        // Checked here so that callers can use the numbers as indexes into the patterns. An order
        // entry that repeats a pattern repeats it in the list.
        if (played.back() >= static_cast<int>(h.patterns))
            throw std::runtime_error("order names a missing pattern");
    }
    return played;
}

// Covers set panning (8), panning slide (P, number 0x19), E8 and the volume column from 0xC0 to
// 0xEF.
bool setsPanning(const Cell &c)
{
    return c.eff == 0x8 || c.eff == 0x19 || (c.eff == 0xE && (c.par >> 4) == 0x8) || (c.vol >= 0xC0 && c.vol < 0xF0);
}

// Tallies go over the played order, not the stored patterns, so the numbers describe what is
// heard.
void countEffects(const Patterns &patterns, const std::vector<int> &played, int channels, ModuleFacts &f)
{
    for (int p : played) {
        const auto &cells = patterns[static_cast<std::size_t>(p)];
        f.rows += static_cast<int>(cells.size()) / channels;
        for (const Cell &c : cells) {
            // Effect 0 with parameter 0 is an empty slot, while 0 with a parameter is an arpeggio.
            // In the volume column, plain volumes end at 0x50 and effects start at 0x60.
            const bool effect = c.eff != 0 || c.par != 0, volumeEffect = c.vol >= 0x60;
            if (c.note >= 1 && c.note <= 96) {
                ++f.noteEvents;
                if (effect || volumeEffect)
                    ++f.noteEventsWithEffect;
            }
            if (effect || volumeEffect)
                ++f.effectCells;
            if (setsPanning(c))
                ++f.panningCells;
            if (c.eff == 0x4 || c.eff == 0x6 || (c.vol >= 0xA0 && c.vol < 0xC0))
                ++f.vibratoCells;
            if (effect)
                ++f.kinds[effectName(c.eff, c.par)];
            if (volumeEffect)
                ++f.kinds[volumeEffectName(c.vol)];
        }
    }
}

void comparePatterns(const Patterns &patterns, const std::vector<int> &played, ModuleFacts &f)
{
    // Stays at this large value if fewer than two patterns are played, since no pair is compared.
    f.fewestDifferingCells = 1 << 30;
    for (std::size_t a = 0; a < played.size(); ++a)
        for (std::size_t b = a + 1; b < played.size(); ++b) {
            const auto &x = patterns[static_cast<std::size_t>(played[a])],
                       &y = patterns[static_cast<std::size_t>(played[b])];
            int differ = 0;
            // Cells that only the longer pattern has count as different. A pattern that appears
            // twice in the order makes an identical pair with itself.
            for (std::size_t k = 0; k < std::max(x.size(), y.size()); ++k)
                if (k >= x.size() || k >= y.size() || !(x[k] == y[k]))
                    ++differ;
            if (differ == 0)
                ++f.identicalPatternPairs;
            f.fewestDifferingCells = std::min(f.fewestDifferingCells, differ);
        }
}

} // namespace

// Joins the played patterns into one long run of cells, so the result can be read row by row
// without the order table.
Grid playedGrid(const std::vector<std::uint8_t> &bytes)
{
    const Reader r{bytes};
    const Header h = readHeader(r);
    std::size_t at = 0;
    const Patterns patterns = readPatterns(r, h, at);
    Grid g;
    g.channels = h.channels;
    // A tick lasts 2.5 / bpm seconds and a row has `speed` ticks: 6 at 125 bpm gives 0.12 s. Only
    // the header's values are used, so tempo effects within the song are not followed.
    g.rowSeconds = h.bpm > 0 ? 2.5 * h.speed / h.bpm : 0.0;
    for (int p : playedPatterns(r, h)) {
        const auto &cells = patterns[static_cast<std::size_t>(p)];
        g.cells.insert(g.cells.end(), cells.begin(), cells.end());
    }
    g.rows = h.channels > 0 ? static_cast<int>(g.cells.size()) / h.channels : 0;
    return g;
}

ModuleFacts analyseModule(const std::vector<std::uint8_t> &bytes)
{
    const Reader r{bytes};
    const Header h = readHeader(r);
    ModuleFacts f;
    f.channels = h.channels;
    f.patterns = static_cast<int>(h.patterns);
    f.speed = h.speed;
    f.bpm = h.bpm;
    f.orders = static_cast<int>(h.songLength);
    std::size_t at = 0;
    // Must come before the instruments: it leaves `at` at the end of the last pattern, where the
    // first instrument begins.
    const Patterns patterns = readPatterns(r, h, at);
    for (unsigned i = 0; i < h.instruments; ++i) {
        f.instruments.push_back(readInstrument(r, at));
        const InstrumentFacts &ins = f.instruments.back();
        if (ins.looped) {
            ++f.loopedSamples;
            if (ins.moves())
                ++f.movingLoopedSamples;
        }
    }
    const std::vector<int> played = playedPatterns(r, h);
    countEffects(patterns, played, h.channels, f);
    comparePatterns(patterns, played, f);
    return f;
}

AudioFacts analyseAudio(const std::vector<float> &s, int rate, const std::vector<Section> &sections,
                        const std::vector<Section> &windows)
{
    AudioFacts a;
    const std::size_t frames = s.size() / 2;
    a.seconds = double(frames) / rate;
    double ll = 0, rr = 0, lr = 0, mid = 0, side = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double l = s[2 * i], r = s[2 * i + 1];
        a.peak = std::max({a.peak, std::fabs(l), std::fabs(r)});
        ll += l * l, rr += r * r, lr += l * r;
        // Mid is (l + r) / 2 and side is (l - r) / 2; squaring turns the halves into 0.25.
        mid += 0.25 * (l + r) * (l + r), side += 0.25 * (l - r) * (l - r);
    }
    // The floor keeps the logarithm finite: silence reads as -200 dB.
    auto db = [](double energy) { return 10.0 * std::log10(std::max(energy, 1e-20)); };
    a.rmsDb = db((ll + rr) / 2.0 / double(std::max<std::size_t>(frames, 1)));
    a.sideToMidDb = db(side) - db(mid);
    // Equal channels give 1, opposite ones -1, and silence 0 thanks to the floor.
    a.correlation = lr / std::sqrt(std::max(ll * rr, 1e-30));
    // 0 dB when both channels are the same, about -3 dB when they are equally loud and unrelated,
    // and far lower when they cancel.
    a.monoLossDb = db(mid) - db((ll + rr) / 2.0);
    auto rms = [&](const Section &w) {
        // Windows are clamped to the audio, and one that ends up empty gets -200 dB.
        const std::size_t from = std::min(frames, static_cast<std::size_t>(std::max(0.0, w.from * rate)));
        const std::size_t to = std::min(frames, static_cast<std::size_t>(std::max(0.0, w.to * rate)));
        double e = 0;
        for (std::size_t i = from; i < to; ++i)
            e += 0.5 * (double(s[2 * i]) * s[2 * i] + double(s[2 * i + 1]) * s[2 * i + 1]);
        return to > from ? db(e / double(to - from)) : -200.0;
    };
    for (const Section &w : sections)
        a.sectionRmsDb.push_back(rms(w));
    for (const Section &w : windows)
        a.windowRmsDb.push_back(rms(w));
    return a;
}

// Measures 20 ms windows up to `stop`, then looks back for the last loud one and forward from
// there for the first quiet one. A leftover shorter than a window is ignored.
EndingFacts analyseEnding(const std::vector<float> &s, int rate, double stop)
{
    EndingFacts e;
    const std::size_t window = static_cast<std::size_t>(rate) / 50; // 20 ms
    const std::size_t frames = std::min(s.size() / 2, static_cast<std::size_t>(std::max(0.0, stop * rate)));
    std::vector<double> db;
    for (std::size_t from = 0; window > 0 && from + window <= frames; from += window) {
        double energy = 0;
        for (std::size_t i = from; i < from + window; ++i)
            energy += 0.5 * (double(s[2 * i]) * s[2 * i] + double(s[2 * i + 1]) * s[2 * i + 1]);
        db.push_back(10.0 * std::log10(std::max(energy / double(window), 1e-20)));
    }
    if (db.empty())
        return e;
    e.levelAtStopDb = db.back();
    // The list's size marks that no loud window was found.
    std::size_t loud = db.size();
    // Counts down with an unsigned index: the test happens before the decrement, so window 0 is
    // still visited and the loop ends without wrapping.
    for (std::size_t w = db.size(); w-- > 0;)
        if (db[w] >= -22.0) {
            loud = w;
            break;
        }
    if (loud == db.size())
        return e;
    const double seconds = double(window) / rate;
    // The time is the end of the loud window: index 149 gives 150 * 0.02 = 3 s.
    e.lastLoudWindow = double(loud + 1) * seconds;
    for (std::size_t w = loud + 1; w < db.size(); ++w)
        if (db[w] <= -40.0) {
            // Counts from the loud window to the first at -40 dB or below: 15 windows are 0.3 s.
            // If the sound never gets that quiet, the default stays.
            e.decaySeconds = double(w - loud) * seconds;
            break;
        }
    return e;
}

// Reads from the module's current position until it returns no frames, so a module set to repeat
// forever would never finish.
std::vector<float> renderToEnd(openmpt::module &mod, int rate)
{
    std::vector<float> out, buffer(2 * 4096);
    for (;;) {
        const std::size_t n = mod.read_interleaved_stereo(rate, 4096, buffer.data());
        if (n == 0)
            break;
        // `n` counts frames of two floats each, and the last block is usually not full, so only 2
        // * n values are copied.
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(2 * n));
    }
    return out;
}

std::vector<float> render(const std::vector<std::uint8_t> &module, int rate)
{
    openmpt::module mod(module);
    return renderToEnd(mod, rate);
}

} // namespace soundcheck
