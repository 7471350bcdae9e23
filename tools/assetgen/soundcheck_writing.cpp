// The writing of a soundtrack read from its notes, as a tracker musician reads a module: the
// bass of each bar and the progressions it makes, the rhythms on each channel, the tones a
// melody leans on against the harmony; and a piano roll of it all.
#include "soundcheck.h"
#include "soundcheck_local.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace soundcheck {

namespace {

// A note struck: where, on which instrument (the channel's last where the cell names none).
struct Strike {
    int row, channel, note, ins;
};

// Walks row by row, then channel by channel, so the list is in time order. The two-bar openings
// rely on that to find a span's first four notes.
std::vector<Strike> strikes(const Grid &g)
{
    std::vector<Strike> out;
    std::vector<int> last(static_cast<std::size_t>(g.channels), 0);
    for (int row = 0; row < g.rows; ++row)
        for (int ch = 0; ch < g.channels; ++ch) {
            const Cell &c = g.at(row, ch);
            // The number is remembered even from a cell that strikes nothing, so a later bare note
            // takes it. Until a channel names an instrument its strikes carry 0.
            if (c.ins)
                last[static_cast<std::size_t>(ch)] = static_cast<int>(c.ins);
            if (c.strikes())
                out.push_back({row, ch, static_cast<int>(c.note), last[static_cast<std::size_t>(ch)]});
        }
    return out;
}

// Instruments (1-based) that play four or more different notes.
std::vector<int> pitchedInstruments(const std::vector<Strike> &all)
{
    // The ordered map makes the result ascending, which the binary searches on this list depend
    // on. The set counts a repeated note once.
    std::map<int, std::set<int>> notes;
    for (const Strike &s : all)
        notes[s.ins].insert(s.note);
    std::vector<int> out;
    // Strikes whose instrument was never named are gathered under 0 and left out here.
    for (const auto &[ins, set] : notes)
        if (ins > 0 && set.size() >= 4)
            out.push_back(ins);
    return out;
}

// Per bar, the lowest pitched note struck in it, or the bar before's.
std::vector<int> barBasses(const Grid &g, const std::vector<Strike> &all, const std::vector<int> &pitched)
{
    const int bars = (g.rows + kBarRows - 1) / kBarRows;
    std::vector<int> lowest(static_cast<std::size_t>(bars), 0);
    for (const Strike &s : all) {
        if (!std::binary_search(pitched.begin(), pitched.end(), s.ins))
            continue;
        // 0 stands for no bass yet, so the first pitched strike in a bar is always taken.
        int &low = lowest[static_cast<std::size_t>(s.row / kBarRows)];
        if (low == 0 || s.note < low)
            low = s.note;
    }
    // Must run upwards, so that a bass carries through several empty bars in a row. Bars before
    // the first pitched note stay 0.
    for (std::size_t b = 1; b < lowest.size(); ++b)
        if (lowest[b] == 0)
            lowest[b] = lowest[b - 1];
    return lowest;
}

// Each row where the marker strikes closes the section begun at the previous one, and rows after
// the last marker belong to none. The set merges markers struck on several channels in the same
// row.
std::vector<SectionWriting> sections(const Grid &g, const std::vector<Strike> &all, const std::vector<int> &bass,
                                     int marker)
{
    std::set<int> cuts;
    for (const Strike &s : all)
        if (s.ins == marker)
            cuts.insert(s.row);
    std::vector<SectionWriting> out;
    int from = 0;
    for (int to : cuts) {
        SectionWriting w;
        // Both bounds round up, so a bar cut by a marker stays whole with the earlier section and
        // no bar is counted twice. With bars of 32 rows, a marker at row 40 ends a section of two
        // bars, and the next starts at bar 2.
        w.firstBar = (from + kBarRows - 1) / kBarRows;
        w.bars = std::max(0, (to + kBarRows - 1) / kBarRows - w.firstBar);
        w.bass.assign(bass.begin() + w.firstBar,
                      bass.begin() + std::min<int>(w.firstBar + w.bars, static_cast<int>(bass.size())));
        std::map<std::array<int, 4>, int> count;
        std::vector<std::array<int, 4>> order;
        // Runs are four bars long, counted from the section's start; one to three bars left over
        // are ignored.
        for (std::size_t b = 0; b + 4 <= w.bass.size(); b += 4) {
            std::array<int, 4> run{};
            // Keeps the pitch class and drops the octave: notes 49 and 61 both give 0. A bar with
            // no bass gives -1.
            for (std::size_t k = 0; k < 4; ++k)
                run[k] = w.bass[b + k] > 0 ? (w.bass[b + k] - 1) % 12 : -1;
            // Notes each run where it first appears. As the comparison below is strict, a tie goes
            // to the run heard first, which iterating over the map would not ensure.
            if (count[run]++ == 0)
                order.push_back(run);
            ++w.runs;
        }
        for (const auto &run : order)
            if (count[run] > w.mainRuns)
                w.main = run, w.mainRuns = count[run];
        out.push_back(w);
        from = to;
    }
    (void)g;
    return out;
}

// The section (an index into f.sections) that holds a row, or -1.
int sectionOf(const WritingFacts &f, int row)
{
    // Looks up by whole bar, in keeping with how the sections were rounded: rows that follow a
    // marker within the same bar still count to the earlier section.
    const int bar = row / kBarRows;
    for (std::size_t s = 0; s < f.sections.size(); ++s)
        if (bar >= f.sections[s].firstBar && bar < f.sections[s].firstBar + f.sections[s].bars)
            return static_cast<int>(s);
    return -1;
}

// Different rhythms per channel, summed, over the channel-bars that strike anything: in the
// whole song and within each section.
void rhythms(const Grid &g, const std::vector<Strike> &all, WritingFacts &f)
{
    std::map<std::pair<int, int>, unsigned> masks; // (channel, bar) -> rows struck
    // One bit for each row struck, so two bars are equal when the same rows are struck, whatever
    // the notes or instruments. Strikes on rows 0 and 8 give 1 + 256 = 257. A bar must fit in the
    // bits of an unsigned.
    for (const Strike &s : all)
        masks[{s.channel, s.row / kBarRows}] |= 1u << (s.row % kBarRows);
    std::vector<std::set<unsigned>> distinct(static_cast<std::size_t>(g.channels));
    std::map<std::pair<int, int>, std::set<unsigned>> bySection; // (section, channel) -> rhythms
    for (const auto &[where, mask] : masks) {
        distinct[static_cast<std::size_t>(where.first)].insert(mask);
        const int s = sectionOf(f, where.second * kBarRows);
        // Bars outside the sections still count in the song's totals, which is why they are added
        // to `distinct` before this.
        if (s < 0)
            continue;
        ++f.sections[static_cast<std::size_t>(s)].channelBars;
        bySection[{s, where.first}].insert(mask);
    }
    f.channelBars = static_cast<int>(masks.size());
    // The sets are kept per channel, so a rhythm shared by two channels counts twice.
    for (const auto &d : distinct)
        f.rhythms += static_cast<int>(d.size());
    for (const auto &[where, d] : bySection)
        f.sections[static_cast<std::size_t>(where.first)].rhythms += static_cast<int>(d.size());
}

// The pitch classes sounding on the harmony channels at each row: a note sounds from its
// strike until a key off, a note cut (after its row) or the channel's next note.
std::vector<unsigned> harmonyByRow(const Grid &g, const std::vector<int> &harmony)
{
    std::vector<unsigned> chord(static_cast<std::size_t>(g.rows), 0);
    for (int ch : harmony) {
        if (ch < 0 || ch >= g.channels)
            continue;
        // The note now held on this channel, 0 for silence. It carries over from row to row.
        int sounding = 0;
        for (int row = 0; row < g.rows; ++row) {
            const Cell &c = g.at(row, ch);
            if (c.strikes())
                sounding = static_cast<int>(c.note);
            else if (c.note == 97)
                sounding = 0;
            if (sounding)
                chord[static_cast<std::size_t>(row)] |= 1u << ((sounding - 1) % 12);
            // Comes after the row is recorded, because a cut falls within its row: the note still
            // belongs to that row's chord and is gone from the next.
            if (c.eff == 0xE && (c.par >> 4) == 0xC)
                sounding = 0;
        }
    }
    return chord;
}

// Takes the melody notes struck on strong rows and tests each against the harmony of its row.
// Those outside the chord are split into resolving and other. f.sections must be filled already,
// since the counts go to the section as well as the song.
void nonChordTones(const Grid &g, const Roles &roles, WritingFacts &f)
{
    const std::vector<unsigned> chord = harmonyByRow(g, roles.harmony);
    auto inChord = [&](int row, int note) { return (chord[static_cast<std::size_t>(row)] >> ((note - 1) % 12)) & 1u; };
    for (int ch : roles.melody) {
        if (ch < 0 || ch >= g.channels)
            continue;
        std::vector<std::pair<int, int>> notes; // row, note
        for (int row = 0; row < g.rows; ++row)
            if (g.at(row, ch).strikes())
                notes.push_back({row, static_cast<int>(g.at(row, ch).note)});
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const auto [row, note] = notes[i];
            // Strong rows are every eighth from the start of the bar. Where no harmony sounds
            // there is nothing to judge against, so the note is not counted at all.
            if (row % kBarRows % 8 != 0 || chord[static_cast<std::size_t>(row)] == 0)
                continue;
            const int s = sectionOf(f, row);
            SectionWriting *section = s >= 0 ? &f.sections[static_cast<std::size_t>(s)] : nullptr;
            ++f.strongMelodyNotes;
            if (section)
                ++section->strongMelodyNotes;
            if (inChord(row, note))
                continue;
            // A note resolves when the channel's next one is a semitone or two away and lies in
            // the chord of its own row. Over 49, 53 and 56, a 51 followed by 49 resolves; followed
            // by 56 it moves 5 semitones and counts as other.
            const bool resolves = i + 1 < notes.size() && std::abs(notes[i + 1].second - note) <= 2 &&
                                  notes[i + 1].second != note && inChord(notes[i + 1].first, notes[i + 1].second);
            ++(resolves ? f.resolvingNonChordTones : f.otherNonChordTones);
            if (section && resolves)
                ++section->resolvingNonChordTones;
        }
    }
}

// Two-bar openings of the melody channels: a span's first four notes, as their rows within it
// and the steps between them.
void openings(const std::vector<Strike> &all, const Roles &roles, WritingFacts &f)
{
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> spans; // (channel, span) -> (row, note)
    // Spans are counted from the start of the song, not of the section. A phrase that begins in
    // the second bar of a span therefore gets different rows from one that begins in the first.
    for (const Strike &s : all)
        if (std::find(roles.melody.begin(), roles.melody.end(), s.channel) != roles.melody.end())
            spans[{s.channel, s.row / (2 * kBarRows)}].push_back({s.row % (2 * kBarRows), s.note});
    std::map<std::array<int, 7>, int> seen;
    std::vector<std::array<int, 7>> keys;
    for (const auto &[where, notes] : spans) {
        if (notes.size() < 4)
            continue;
        // Elements 0 to 3 are rows, 4 to 6 the steps in semitones. With steps in place of pitches
        // a transposed opening still matches: 49, 51, 53, 56 and 54, 56, 58, 61 both give 2, 2, 3.
        std::array<int, 7> key{};
        for (std::size_t i = 0; i < 4; ++i)
            key[i] = notes[i].first;
        for (std::size_t i = 1; i < 4; ++i)
            key[3 + i] = notes[i].second - notes[i - 1].second;
        ++seen[key];
        keys.push_back(key);
    }
    f.openings = static_cast<int>(keys.size());
    // Needs the finished counts, hence a second pass. Each occurrence adds one, so an opening
    // heard three times adds 3.
    for (const auto &key : keys)
        f.recurringOpenings += seen[key] > 1;
}

} // namespace

// The order matters: the basses need the pitched instruments, the sections need the basses, and
// the rhythms and non-chord tones add to the sections already found.
WritingFacts analyseWriting(const std::vector<std::uint8_t> &xm, const Roles &roles)
{
    const Grid g = playedGrid(xm);
    const std::vector<Strike> all = strikes(g);
    WritingFacts f;
    f.pitchedInstruments = pitchedInstruments(all);
    const std::vector<int> bass = barBasses(g, all, f.pitchedInstruments);
    f.sections = sections(g, all, bass, roles.marker);
    std::set<std::array<int, 4>> mains;
    for (const SectionWriting &s : f.sections)
        if (s.runs > 0)
            mains.insert(s.main);
    f.distinctMains = static_cast<int>(mains.size());
    rhythms(g, all, f);
    nonChordTones(g, roles, f);
    openings(all, roles, f);
    for (const Strike &s : all)
        if (std::binary_search(f.pitchedInstruments.begin(), f.pitchedInstruments.end(), s.ins))
            f.lastPitchedOnset = std::max(f.lastPitchedOnset, s.row * g.rowSeconds);
    return f;
}

namespace {

// The k-th of n colours: hues spread round the wheel, neighbours in the list far apart on it,
// bright on the dark ground.
std::uint32_t colour(int k, int n)
{
    // 11 and 5 are prime, so when n is no multiple of the step, k * step % n reaches each hue
    // once. For n = 8 the step is 5 and the order 0, 5, 2, 7, 4, 1, 6, 3.
    const int step = n > 11 && n % 11 ? 11 : n > 5 && n % 5 ? 5 : 1;
    const double h = double(k * step % std::max(n, 1)) / std::max(n, 1) * 6.0, s = k % 2 ? 0.55 : 0.8, v = 1.0;
    // The whole part of the hue picks one of the six sectors of the colour wheel, and the fraction
    // blends within it.
    const int i = static_cast<int>(h);
    const double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    const double rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    auto c = [&](int channel) { return static_cast<std::uint32_t>(std::lround(255 * rgb[i % 6][channel])); };
    return (c(0) << 16) | (c(1) << 8) | c(2);
}

} // namespace

// Draws one band per section, stacked downwards with time running to the right: the pitched notes
// on top, highest first, and a lane for each unpitched instrument beneath.
PianoRoll pianoRoll(const std::vector<std::uint8_t> &xm, const Roles &roles)
{
    const Grid g = playedGrid(xm);
    const std::vector<Strike> all = strikes(g);
    const std::vector<int> pitched = pitchedInstruments(all);
    std::vector<int> cuts; // section bounds in rows
    for (const Strike &s : all)
        if (s.ins == roles.marker)
            cuts.push_back(s.row);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // With 0 in front, band b covers the rows from cuts[b] up to, but not including, cuts[b + 1].
    cuts.insert(cuts.begin(), 0); // the rows after the last marker are no section
    // The bounds start crossed. With no pitched note they stay so, and the height below falls back
    // to one semitone.
    int low = 96, high = 1, longest = 1;
    for (const Strike &s : all)
        if (std::binary_search(pitched.begin(), pitched.end(), s.ins))
            low = std::min(low, s.note), high = std::max(high, s.note);
    for (std::size_t k = 1; k < cuts.size(); ++k)
        longest = std::max(longest, cuts[k] - cuts[k - 1]);
    std::vector<int> drums; // the unpitched instruments, a lane each
    for (const Strike &s : all)
        if (!std::binary_search(pitched.begin(), pitched.end(), s.ins) && s.ins != roles.marker &&
            std::find(drums.begin(), drums.end(), s.ins) == drums.end())
            drums.push_back(s.ins);
    std::sort(drums.begin(), drums.end());

    const int rowPx = 3, semitonePx = 2, lanePx = 3, gap = 8;
    const int pitchH = std::max(1, high - low + 1) * semitonePx, laneH = static_cast<int>(drums.size()) * lanePx;
    const int bandH = pitchH + 4 + laneH;
    PianoRoll roll;
    for (const Strike &s : all)
        if (s.ins != roles.marker)
            roll.instruments.push_back(s.ins);
    // Sorted and without duplicates, so an instrument's position here is also that of its colour,
    // found later by binary search.
    std::sort(roll.instruments.begin(), roll.instruments.end());
    roll.instruments.erase(std::unique(roll.instruments.begin(), roll.instruments.end()), roll.instruments.end());
    for (std::size_t k = 0; k < roll.instruments.size(); ++k)
        roll.colours.push_back(colour(static_cast<int>(k), static_cast<int>(roll.instruments.size())));
    Picture &pic = roll.picture;
    pic.width = longest * rowPx;
    const int bands = static_cast<int>(cuts.size()) - 1;
    // The last band has no gap after it. Without a marker there are no bands and the sum is -8, so
    // the height becomes 1.
    pic.height = std::max(1, bands * (bandH + gap) - gap);
    pic.pixels.assign(static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height), 0x000000);
    // Clips to the picture, so callers may pass rectangles that reach past its edges.
    auto fill = [&](int x0, int y0, int w, int h, std::uint32_t colour) {
        for (int y = std::max(0, y0); y < std::min(pic.height, y0 + h); ++y)
            for (int x = std::max(0, x0); x < std::min(pic.width, x0 + w); ++x)
                pic.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pic.width) +
                           static_cast<std::size_t>(x)] = colour;
    };
    // All the backgrounds are painted before any note, as each fill overwrites what lies under it.
    for (int b = 0; b < bands; ++b) {
        const int top = b * (bandH + gap),
                  rows = cuts[static_cast<std::size_t>(b) + 1] - cuts[static_cast<std::size_t>(b)];
        roll.bandTops.push_back(top);
        roll.sectionBars.push_back((rows + kBarRows - 1) / kBarRows);
        fill(0, top, rows * rowPx, bandH, 0x14181E);
        for (int bar = 0; bar * kBarRows < rows; ++bar)
            fill(bar * kBarRows * rowPx, top, 1, bandH, bar % 4 ? 0x262B33 : 0x3A4250);
        for (int note = low; note <= high; ++note)
            if ((note - 1) % 12 == 9)
                fill(0, top + (high - note) * semitonePx, rows * rowPx, 1, 0x20252D); // each A
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Strike &s = all[i];
        // Finds the last cut at or before the row: with cuts 0, 64, 128, row 64 falls in band 1.
        // Rows from 128 on give band 2, which does not exist, and are skipped.
        const auto band = std::upper_bound(cuts.begin(), cuts.end(), s.row) - cuts.begin() - 1;
        if (band < 0 || band >= bands || s.ins == roles.marker)
            continue;
        const int top = static_cast<int>(band) * (bandH + gap),
                  x = (s.row - cuts[static_cast<std::size_t>(band)]) * rowPx;
        const std::uint32_t colour = roll.colours[static_cast<std::size_t>(
            std::lower_bound(roll.instruments.begin(), roll.instruments.end(), s.ins) - roll.instruments.begin())];
        if (!std::binary_search(pitched.begin(), pitched.end(), s.ins)) {
            const int lane = static_cast<int>(std::find(drums.begin(), drums.end(), s.ins) - drums.begin());
            fill(x, top + pitchH + 4 + lane * lanePx, rowPx - 1, lanePx - 1, colour);
            continue;
        }
        // The note lasts until the channel's next note, key off or cut, at most two bars.
        int end = s.row + 1;
        // The end also stops at the section's bound, so that a held note does not run on into the
        // empty part of a shorter band.
        while (end < g.rows && end < s.row + 2 * kBarRows && end < cuts[static_cast<std::size_t>(band) + 1]) {
            // The cut is looked for in the row before, since a note still sounds in the row that
            // cuts it.
            const Cell &c = g.at(end, s.channel), &prev = g.at(end - 1, s.channel);
            if (c.note != 0 || (prev.eff == 0xE && (prev.par >> 4) == 0xC))
                break;
            ++end;
        }
        // One pixel less than the full length keeps repeated notes apart: a single row is drawn 2
        // pixels wide.
        fill(x, top + (high - s.note) * semitonePx, (end - s.row) * rowPx - 1, semitonePx, colour);
    }
    roll.bandHeight = bandH;
    return roll;
}

} // namespace soundcheck
