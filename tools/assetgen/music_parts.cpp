// The soundtrack's writing tools: the song grid, chords, keys, grooves, fills, bass lines and
// melodies, shared by the sections in music.cpp.
#include "music_local.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace gen::score {

namespace {

// Chords with lengths become plans, and the generators read those plans to write notes into one
// shared grid of rows and channels. Writing a note replaces its whole cell while an added effect
// fills only an empty slot, so notes must go in before the effects and volume dips laid over them.
// Melodies start as rhythms, get their pitches from the plan and key, and reach the grid last.
// Variations come from a fixed hash of position and seed. The finished grid is copied, levelled,
// thinned of repeated instrument numbers and cut into patterns.
constexpr int kMixGain = 20; // tenths

// Notes count from 1, so note 1 is a C and gives class 0, and note 49 (C-4) gives 0 too. The
// second modulo keeps values below 1 in range: note 0 gives 11.
int pc(int note) { return ((note - 1) % 12 + 12) % 12; }
bool has(unsigned bits, int note) { return (bits >> pc(note)) & 1u; }

// The lowest note of pitch class `cls` at or above `from`.
int atOrAbove(int from, int cls) { return from + ((cls - pc(from)) % 12 + 12) % 12; }

// A fixed choice that looks random, for variations that must not change from run to run.
int choose(int a, int b, int n)
{
    // The products wrap as unsigned numbers, and the shift leaves at most 25 bits, so the cast to
    // int cannot turn negative. The result lies in 0 to n - 1, and n must be above zero.
    return static_cast<int>((static_cast<unsigned>(a) * 2654435761u ^ static_cast<unsigned>(b) * 40503u) >> 7) % n;
}

} // namespace

// Reads exactly three characters: a capital letter A to G, '#' or a filler, and one octave digit.
// "E-1" gives 1 * 12 + 4 + 1 = 17 and "C-4" gives 49. The characters are not checked.
int N(const char *name)
{
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    const int semi = semis[name[0] - 'A'] + (name[1] == '#' ? 1 : 0);
    return (name[2] - '0') * 12 + semi + 1;
}

// A set of pitch classes in twelve bits, bit 0 for C. Octaves and doubled notes fall together, so
// the set tells which notes sound but not how they are voiced.
unsigned Chord::tones() const
{
    unsigned bits = 1u << pc(bass);
    for (int v : pad)
        bits |= 1u << pc(v);
    return bits;
}

// The bass is folded back into the twelve notes from E-1 (17) to D#2 (28), where each pitch class
// occurs once: a bass of 28 moved up by 2 becomes 30 and lands on 18. The pad voices move in
// parallel and are not folded, so a large shift takes them out of their register.
Chord shifted(const Chord &c, int semitones)
{
    Chord out = c;
    out.bass += semitones;
    while (out.bass < N("E-1"))
        out.bass += 12;
    while (out.bass > N("D#2"))
        out.bass -= 12;
    for (int &v : out.pad)
        v += semitones;
    return out;
}

// Takes chords with their lengths in rows and works out the start rows by adding up. Lengths of 16
// and 8 give slots at rows 0 and 16.
Plan plan(std::initializer_list<std::pair<Chord, int>> chords)
{
    Plan p;
    int row = 0;
    for (const auto &[c, rows] : chords) {
        p.push_back({row, rows, c});
        row += rows;
    }
    return p;
}

Plan operator+(Plan a, const Plan &b)
{
    // The second plan starts where the last slot of the first one ends, which relies on the slots
    // being in row order.
    const int end = a.empty() ? 0 : a.back().row + a.back().rows;
    for (Slot s : b) {
        s.row += end;
        a.push_back(s);
    }
    return a;
}

// Returns the first slot that ends after `row`, so a row past the end holds the last chord. The
// result refers into the plan, which must outlive it; a temporary plan would leave it dangling.
const Slot &slotAt(const Plan &p, int row)
{
    if (p.empty())
        throw std::logic_error("an empty plan");
    for (const Slot &s : p)
        if (row < s.row + s.rows)
            return s;
    return p.back();
}

Plan transposed(const Plan &p, int semitones)
{
    Plan out = p;
    for (Slot &s : out)
        s.chord = shifted(s.chord, semitones);
    return out;
}

// Cuts out `count` bars and counts their rows from 0 again. A chord that crosses an edge is
// clipped: with 16-row bars, bar 1 of a 32-row chord becomes a slot of 16 rows at row 0. A window
// past the plan's end gives an empty plan, which slotAt refuses.
Plan bars(const Plan &p, int first, int count)
{
    const int from = first * kBar, to = from + count * kBar;
    Plan out;
    for (const Slot &s : p) {
        const int a = std::max(s.row, from), b = std::min(s.row + s.rows, to);
        if (a < b)
            out.push_back({a - from, b - a, s.chord});
    }
    return out;
}

// Bends the key to fit a chord. A chord tone outside the key is added and its half-step neighbours
// are taken out unless the chord holds them. Under E major, the A minor set gains G# and loses
// both G and A, so a scale run cannot rub against the G#.
unsigned Key::under(const Chord &c) const
{
    unsigned s = scale;
    const unsigned tones = c.tones();
    for (int k = 0; k < 12; ++k) {
        if (!((tones >> k) & 1u) || ((scale >> k) & 1u))
            continue;
        // A side of 11 is one half step down, written so that the modulo never sees a negative
        // number.
        for (int side : {1, 11}) {
            const int n = (k + side) % 12;
            if (!((tones >> n) & 1u))
                s &= ~(1u << n);
        }
        s |= 1u << k;
    }
    return s;
}

// `tonic` is a pitch class from 0 for C, not a note number, and must not be negative. minorKey(9)
// is A minor.
Key minorKey(int tonic)
{
    unsigned s = 0;
    for (int step : {0, 2, 3, 5, 7, 8, 10})
        s |= 1u << ((tonic + step) % 12);
    return {s};
}

// Uses the same counting as minorKey. majorKey(0) and minorKey(9) give the same seven bits, since
// a Key stores the set of notes and not its tonic.
Key majorKey(int tonic)
{
    unsigned s = 0;
    for (int step : {0, 2, 4, 5, 7, 9, 11})
        s |= 1u << ((tonic + step) % 12);
    return {s};
}

// ---- the song grid ----

Song::Song(int rows) : rows_(rows), cells_(static_cast<std::size_t>(rows * kChannels)) {}

xm::Cell &Song::at(int row, int ch)
{
    // The row is checked here but the channel is not: a channel outside the grid's width would
    // land in another row's cell or beyond the array.
    if (row < 0 || row >= rows_)
        throw std::out_of_range("row outside the song");
    return cells_[static_cast<std::size_t>(row * kChannels + ch)];
}

// Overwrites all five fields, so an effect or a note-off already in the cell is lost.
void Song::play(int row, int ch, int note, int ins, int volume, int effect, int param)
{
    xm::Cell &c = at(row, ch);
    c.note = static_cast<std::uint8_t>(note);
    c.instrument = static_cast<std::uint8_t>(ins);
    c.volume = xm::setVolume(std::clamp(volume, 0, 64));
    c.effect = static_cast<std::uint8_t>(effect);
    c.param = static_cast<std::uint8_t>(param);
}

void Song::playUnder(int row, int ch, int note, int ins, int volume, int percent, int effect, int param)
{
    play(row, ch, note, ins, volume, effect, param);
    // The percentage is taken from the unclamped volume and the result clamped afterwards: 80 at
    // 75 percent gives 60, where clamping first would give 48.
    at(row, ch).volume = xm::setVolume(std::clamp(volume * percent / 100, 0, 64));
}

void Song::hit(int row, int ch, int ins, int volume, int effect, int param)
{
    play(row, ch, N("C-4"), ins, volume, effect, param);
}

void Song::fx(int row, int ch, int effect, int param)
{
    // Rows past the end are dropped, so tails and slides may run over the song's last row without
    // a check by the caller.
    if (row >= rows_)
        return;
    xm::Cell &c = at(row, ch);
    // The first effect in a cell wins. An arpeggio has effect number 0, so the parameter has to be
    // tested as well to see that the slot is taken.
    if (c.effect == 0 && c.param == 0) {
        c.effect = static_cast<std::uint8_t>(effect);
        c.param = static_cast<std::uint8_t>(param);
    }
}

void Song::off(int row, int ch)
{
    // Replaces the whole cell, including an effect or volume set earlier. A note meant to start on
    // this row must therefore be written afterwards.
    if (row < rows_)
        at(row, ch) = xm::Cell{.note = xm::kNoteOff};
}

// The slide starts on the row after `row`, leaving the note's own cell alone. `up` and `down`
// share one byte, so each has to fit in 0 to 15. Rows that already carry an effect keep it.
void Song::slideVolume(int row, int ch, int rows, int up, int down)
{
    for (int i = 1; i <= rows; ++i)
        fx(row + i, ch, fxVolSlide, (up << 4) | down);
}

// Writes the notes in order and relies on the phrase being sorted by start row. Style settings
// below zero switch off panning and the echo.
void Song::phrase(int row0, int ch, int ins, const Phrase &p, int volume, int transpose, const Style &st)
{
    for (std::size_t i = 0; i < p.size(); ++i) {
        // `row` counts from the song's start but `end` from the phrase's start, so `end` needs
        // row0 added before it is used on the grid.
        const int row = row0 + p[i].at, note = p[i].note + transpose, end = p[i].at + p[i].length;
        if (row >= rows_)
            break;
        // A note is joined to the one before when they touch, lie at most five half steps apart
        // and the earlier one lasts two rows or more. With slides on, joined notes at odd
        // positions in the phrase glide and the others get a fresh attack.
        const bool legato = i > 0 && p[i - 1].at + p[i - 1].length == p[i].at &&
                            std::abs(p[i].note - p[i - 1].note) <= 5 && p[i - 1].length >= 2;
        if (st.slides && legato && i % 2 == 1)
            play(row, ch, note, ins, volume, fxSlide, 0x28);
        else
            play(row, ch, note, ins, volume);
        // The first note can't be a slide, so its effect slot is still free for the panning.
        if (i == 0 && st.pan >= 0)
            fx(row, ch, fxPan, st.pan);
        // Vibrato comes in for the second half of a long note: one of 8 rows gets it on its rows 4
        // to 7.
        if (st.vibrato && p[i].length >= 8)
            for (int k = p[i].length / 2; k < p[i].length; ++k)
                fx(row + k, ch, fxVibrato, st.vibrato);
        // A note-off is written only before a rest or after the last note. Where the next note
        // starts at or before the end, it takes over the channel itself, and an off there would
        // only be overwritten or would cut it short.
        const bool gap = i + 1 == p.size() || p[i + 1].at > end;
        if (gap)
            off(row0 + end, ch);
        // The echo is the same note a few rows later on another channel, without the slide or
        // vibrato. It replaces what stands in those cells, so the echo channel should be free
        // during the phrase.
        if (st.echo >= 0 && row + st.echoDelay < rows_) {
            play(row + st.echoDelay, st.echo, note, ins, volume * st.echoVolume / 100);
            if (i == 0)
                fx(row + st.echoDelay, st.echo, fxPan, st.echoPan);
            if (gap)
                off(row0 + end + st.echoDelay, st.echo);
        }
    }
}

// Works on a copy of the cells, so the song keeps its unscaled volumes and calling this twice does
// not apply the gain twice.
xm::Module Song::module() const
{
    std::vector<xm::Cell> cells = cells_;
    for (int row = 0; row < rows_; ++row) {
        const std::size_t pattern = static_cast<std::size_t>(row / kPatternRows);
        // Patterns without a level of their own play at 100 percent.
        const int level = pattern < levels_.size() ? levels_[pattern] : 100;
        for (int ch = 0; ch < kChannels; ++ch) {
            xm::Cell &c = cells[static_cast<std::size_t>(row * kChannels + ch)];
            // Volume column values 0x10 to 0x50 mean volumes 0 to 64. Other values are empty or
            // volume effects and must not be scaled.
            if (c.volume >= 0x10 && c.volume <= 0x50)
                c.volume = xm::setVolume(scaled(c.volume - 0x10, level));
        }
    }
    // Removes the instrument number from a note that follows while the same instrument still
    // sounds on its channel. The first note, a change of instrument and a note after an off or a
    // cut keep the number.
    for (int ch = 0; ch < kChannels; ++ch) {
        if (ch == kClap || ch == kCrash)
            continue;
        int instrument = 0, pan = -1;
        bool sounding = false;
        for (int row = 0; row < rows_; ++row) {
            xm::Cell &c = cells[static_cast<std::size_t>(row * kChannels + ch)];
            if (c.note >= 1 && c.note <= 96 && c.instrument != 0) {
                if (sounding && c.instrument == instrument) {
                    c.instrument = 0;
                    // With the instrument number gone, the panning set earlier still holds, so
                    // setting the same value again is redundant and the slot can be cleared.
                    if (c.effect == fxPan && c.param == pan)
                        c.effect = 0, c.param = 0;
                } else {
                    instrument = c.instrument;
                    pan = -1; // the sample's own
                }
                sounding = true;
            } else if (c.note == xm::kNoteOff) {
                sounding = false;
            }
            if (c.effect == fxPan)
                pan = c.param;
            // A cut note has ended just as one with a note-off has, so the next note must name its
            // instrument again.
            if (c.effect == fxExtended && (c.param & 0xF0) == kNoteCut)
                sounding = false;
        }
    }
    xm::Module m;
    m.name = "Tarvinox";
    m.channels = kChannels;
    // At speed 6 and 125 bpm a row lasts 2.5 * 6 / 125 = 0.12 s.
    m.speed = 6;
    m.bpm = 125;
    // Each pattern is played once, in order, and the last is shorter when the rows don't divide
    // evenly. Order entries are bytes, which limits the song to 256 patterns.
    for (int start = 0, index = 0; start < rows_; start += kPatternRows, ++index) {
        const int n = std::min(kPatternRows, rows_ - start);
        xm::Pattern p(n, kChannels);
        for (int r = 0; r < n; ++r)
            for (int ch = 0; ch < kChannels; ++ch)
                p.at(r, ch) = cells[static_cast<std::size_t>((start + r) * kChannels + ch)];
        m.patterns.push_back(p);
        m.order.push_back(static_cast<std::uint8_t>(index));
    }
    return m;
}

// The parts are balanced against each other at their volumes; the section level shapes the
// piece and the mix gain lifts the whole, as far as the volume column's 64 allows.
int Song::scaled(int volume, int level) { return std::clamp((volume * kMixGain * level + 500) / 1000, 0, 64); }

// ---- grooves and fills ----

void beat(Song &s, int r, int ch, int ins, const char *grid, int volume)
{
    for (int i = 0; i < kBar && grid[i]; ++i) {
        switch (grid[i]) {
        case 'x':
            s.hit(r + i, ch, ins, volume);
            break;
        case 'o':
            s.hit(r + i, ch, ins, volume * 7 / 10);
            break;
        case '-':
            s.hit(r + i, ch, ins, volume * 4 / 10);
            break;
        case 'd':
            s.hit(r + i, ch, ins, volume * 4 / 10, fxExtended, kNoteDelay | 2);
            break;
        default:
            break;
        }
    }
}

void tomFill(Song &s, int r, int from, int volume)
{
    // The eight entries are stretched over the fill's length. A fill from row 12 of a 16-row bar
    // picks entries 0, 2, 4 and 6: one high tom and three low ones. Each row is 2 louder than the
    // last.
    const int ins[8] = {iHighTom, iHighTom, iLowTom, iHighTom, iLowTom, iLowTom, iLowTom, iLowTom};
    for (int i = from; i < kBar; ++i)
        s.hit(r + i, kPerc2, ins[(i - from) * 8 / (kBar - from)], volume + 2 * (i - from), fxPortaDown, 0x06);
}

void snareRoll(Song &s, int r, int from, int volume)
{
    // The retrigger counts ticks: every 3 up to row 11, then every 2. At six ticks a row that
    // makes two strokes a row, then three.
    for (int i = from; i < kBar; ++i)
        s.hit(r + i, kSnare, iSnare, volume + 2 * (i - from), fxExtended, kRetrigger | (i < 12 ? 3 : 2));
}

// Touches only the last four rows of the bar, and replaces what is there, so it belongs after the
// groove has been written.
void breakFill(Song &s, int r, int volume)
{
    beat(s, r, kSnare, iSnare, "............x-xx", volume);
    beat(s, r, kPerc2, iHighTom, "............-o.o", volume);
    s.hit(r + 13, kKick, iKick, volume);
}

// ---- harmony ----

void pads(Song &s, int row, const Chord &c, int ins, int volume, int spread)
{
    for (int v = 0; v < 3; ++v) {
        s.play(row, kPad1 + v, c.pad[static_cast<std::size_t>(v)], ins, volume);
        // A chord that follows another goes on without a new attack, so its voices start at
        // different points of their loops (9xx): waves begun together would add up in phase
        // to a peak. The pads are stored at 11025 frames a second, so the voices begin 0.37 and
        // 0.74 s in. The spread is set on the row after.
        if (v > 0)
            s.fx(row, kPad1 + v, fxOffset, 0x10 * v);
        // The three voices go to 128 - spread, 128 and 128 + spread. A negative spread leaves the
        // panning alone.
        if (spread >= 0)
            s.fx(row + 1, kPad1 + v, fxPan, 128 + (v - 1) * spread);
    }
}

void padPlan(Song &s, int r0, const Plan &p, int ins, int volume, int spread)
{
    // Only the first chord sets the spread. Where later chords follow without a break on the same
    // instrument, the export drops their instrument numbers and the panning stays.
    for (std::size_t i = 0; i < p.size(); ++i)
        pads(s, r0 + p[i].row, p[i].chord, ins, volume, i == 0 ? spread : -1);
}

// Dips the pads on each beat and brings them back one row later. It must run after the pads are
// written, since writing a note would replace the dipped volume.
void pump(Song &s, int r0, int bars, int volume, int percent)
{
    for (int row = r0; row < r0 + bars * kBar && row + 1 < s.rows(); row += 4)
        for (int ch = kPad1; ch <= kPad3; ++ch) {
            xm::Cell &beatCell = s.at(row, ch), &after = s.at(row + 1, ch);
            // A beat is left alone when the pad stops there, or when the next row has its own note
            // or volume that the return to full volume would overwrite.
            if (beatCell.note == xm::kNoteOff || after.note != 0 || after.volume != 0)
                continue;
            beatCell.volume = xm::setVolume(volume * percent / 100);
            after.volume = xm::setVolume(volume);
        }
}

void arpeggio(Song &s, int r0, const Plan &p, int bars, int step, int volume, int ins, int octave, bool sweep)
{
    // Entries 0 to 2 are the pad voices and 3 is the first voice an octave up. The sequence starts
    // afresh in each bar: with a step of 2 in 16 rows all eight entries sound, with a step of 4
    // just the first four.
    const int seq[8] = {0, 1, 2, 3, 2, 1, 3, 2};
    for (int bar = 0; bar < bars; ++bar)
        for (int i = 0, k = 0; i < kBar; i += step, ++k) {
            const int row = bar * kBar + i;
            const Chord &c = slotAt(p, row).chord;
            const int v = seq[k % 8];
            const int note = (v == 3 ? c.pad[0] + 12 : c.pad[static_cast<std::size_t>(v)]) + octave;
            const bool first = i == 0;
            // The sweep moves right in even bars and left in odd ones. Without it, the panning is
            // set once, on the very first note.
            if (first && sweep)
                s.play(r0 + row, kArp, note, ins, volume, fxPanSlide, bar % 2 ? 0x0C : 0xC0);
            else if (first && bar == 0)
                s.play(r0 + row, kArp, note, ins, volume, fxPan, 96);
            else
                s.play(r0 + row, kArp, note, ins, volume);
        }
}

void chipChords(Song &s, int r0, const Plan &p, int bars, int volume, int ch)
{
    for (int row = 0; row < bars * kBar; row += 4) {
        const Chord &c = slotAt(p, row).chord;
        // The effect holds two offsets in half steps from the base note, one in each half of a
        // byte, hence the limit of 15. Voices 49, 53 and 56 give 4 and 7, packed as 0x47.
        const int x = std::clamp(c.pad[1] - c.pad[0], 1, 15), y = std::clamp(c.pad[2] - c.pad[0], 1, 15);
        s.play(r0 + row, ch, c.pad[0] + 12, iLeadSquare, volume, fxArpeggio, (x << 4) | y);
        // The arpeggio acts only on rows that carry it, so the two rows after the note repeat it
        // before the note-off on the fourth.
        s.fx(r0 + row + 1, ch, fxArpeggio, (x << 4) | y);
        s.fx(r0 + row + 2, ch, fxArpeggio, (x << 4) | y);
        s.off(r0 + row + 3, ch);
    }
}

void stabs(Song &s, int r, const Chord &c, int volume, int ch, const char *grid)
{
    for (int i = 0; i < kBar && grid[i]; ++i)
        if (grid[i] != '.')
            s.play(r + i, ch, c.pad[grid[i] == 'x' ? 2 : 1] + 12, iBrass, volume, fxExtended, kNoteCut | 3);
}

// ---- bass ----

namespace {

// A note a step from `next` that leads into it, at or above `floor` so that the bar keeps its
// bass: a half step below or above, a whole step within the key, or the fifth above.
int approach(int next, int floor, const Key &k, const Chord &nextChord, int variant)
{
    const unsigned scale = k.under(nextChord);
    int candidates[4] = {next - 1, next + 2, next + 1, next - 2};
    // An odd variant moves the first candidate to the end, so the whole step above is tried before
    // the half step below.
    std::rotate(candidates, candidates + variant % 2, candidates + 4);
    for (int n : candidates) {
        if (n < floor)
            continue;
        // Only whole steps have to lie in the key; a half step is accepted as a chromatic lead.
        if (std::abs(n - next) == 2 && !has(scale, n))
            continue;
        return n;
    }
    // Reached when the next bass lies well below the floor. For next 20 and floor 25 all four
    // steps are too low, and the fifth above, 27, is used.
    return next + 7 >= floor ? next + 7 : floor + 7;
}

// The chord's tones at or above its bass: the third (or what stands for it) and the fifth.
std::array<int, 2> upper(const Chord &c, int bass)
{
    std::vector<int> up;
    // Tones with the bass's own pitch class are left out and the others are brought to within an
    // octave above it. Bass 17 (E) with E, G and B gives 20 and 24. If nothing is left, a plain
    // fifth stands in for both.
    for (int v : c.pad)
        if (pc(v) != pc(bass))
            up.push_back(atOrAbove(bass + 1, pc(v)));
    std::sort(up.begin(), up.end());
    if (up.empty())
        up.push_back(bass + 7);
    return {up.front(), up.size() > 1 ? up[1] : up.front()};
}

} // namespace

void bassLine(Song &s, int r0, const Plan &p, const Key &k, BassStyle style, int ins, int volume, int octave, int seed)
{
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Slot &slot = p[i];
        // The last slot has no successor and leads back into its own bass.
        const Slot &next = i + 1 < p.size() ? p[i + 1] : p[i];
        const int b = slot.chord.bass + 12 * octave, nb = next.chord.bass + 12 * octave;
        const auto [third, fifth] = upper(slot.chord, b);
        const int variant = choose(static_cast<int>(i), seed, 4);
        const int lead = approach(nb, b, k, next.chord, variant);
        const unsigned scale = k.under(slot.chord);
        auto passing = [&](int from, int to) { // a key's step between two notes
            // Finds the first key note strictly between the two; when there is none, the target
            // itself is played.
            for (int n = from + 1; n < to; ++n)
                if (has(scale, n))
                    return n;
            return to;
        };
        std::vector<std::pair<int, int>> notes; // row within the slot, note
        for (int bar = 0; bar * kBar < slot.rows; ++bar) {
            const int at = bar * kBar, len = std::min(kBar, slot.rows - at);
            const bool last = at + len == slot.rows;
            switch (style) {
            case BassStyle::held:
                notes.push_back({at, bar % 2 ? fifth : b});
                if (last && len >= 8 && (i + static_cast<std::size_t>(seed)) % 2 == 0)
                    notes.push_back({at + len - 4, lead});
                break;
            case BassStyle::pulse:
                // The fifth falls on row 6, ahead of the beat. Row 12 leads into the next chord,
                // or climbs towards the note five half steps above the fifth while the chord
                // holds.
                notes.push_back({at, b});
                if (len >= 8)
                    notes.push_back({at + 6, fifth});
                if (len >= 16)
                    notes.push_back({at + 12, last ? lead : passing(fifth, fifth + 5)});
                break;
            case BassStyle::walk: {
                // Four shapes of a bar's walk; the last beat leads into the next chord, or on
                // to the octave where the chord holds on.
                const int on = last ? lead : passing(fifth, b + 12);
                const int shapes[4][3] = {{third, fifth, on},
                                          {passing(b, third), third, on},
                                          {fifth, b + 12, on},
                                          {third, passing(third, fifth), on}};
                notes.push_back({at, b});
                // Beats 2 to 4 take the shape's three entries. A bar of only 8 rows has a single
                // beat left, which goes straight to the leading note.
                for (int q = 1; q * 4 < len; ++q)
                    notes.push_back({at + 4 * q, len == 8 ? lead : shapes[variant][q - 1]});
                // A walk-up of two eighths into the turn: the step beyond the leading note, then it.
                const int beyond = lead < nb ? lead - 1 - !has(scale, lead - 1) : lead + 1 + !has(scale, lead + 1);
                if (last && len == kBar && variant == 3 && beyond >= b) {
                    notes.back() = {at + 12, beyond};
                    notes.push_back({at + 14, lead});
                }
                break;
            }
            case BassStyle::drive:
                for (int e = 0; e * 2 < len; ++e) {
                    int n = e % 4 == 2 ? b + 12 : b;
                    // The later tests override the earlier ones, so the leading note wins over the
                    // fifth and the octave on the slot's last eighth.
                    if (e == 5 && variant >= 2)
                        n = fifth;
                    if (last && e * 2 == len - 2)
                        n = lead;
                    if (variant == 1 && e == 3)
                        continue; // a rest before the syncopated eighth
                    notes.push_back({at + 2 * e + (variant == 1 && e == 4 ? 1 : 0), n});
                }
                break;
            case BassStyle::synco: {
                // The gaps are 3, 3, 2, 3, 3 and 2 rows, so the accents push against the beat.
                // Variant 2 leaves out the note on row 11.
                const int rows[6] = {0, 3, 6, 8, 11, 14};
                const int line[6] = {b, b + 12, fifth, b, third, last ? lead : fifth};
                for (int q = 0; q < 6 && rows[q] < len; ++q)
                    if (!(variant == 2 && q == 4))
                        notes.push_back({at + rows[q], line[q]});
                break;
            }
            }
        }
        for (const auto &[at, note] : notes) {
            // `at` counts from the slot's start, so this finds the beat only if slots start on
            // one. A volume of 40 becomes 30, and 22 on the beat; held notes are not ducked.
            const int duck = at % 4 ? 100 : 75; // the notes on the beat give way to the kick
            // The low octave carries more power than the bass's old one: it sits a quarter lower.
            s.playUnder(r0 + slot.row + at, kBass, note, ins, volume * 3 / 4, style == BassStyle::held ? 100 : duck);
        }
    }
}

// ---- melody ----

Rhythm rhythm(const std::vector<Rhythm> &cells, const std::vector<int> &bars)
{
    // `bars` picks a rhythm cell for each bar, and a negative entry leaves the bar silent. With
    // 16-row bars, {0, -1, 1} puts cell 0 at row 0 and cell 1 at row 32.
    Rhythm out;
    for (std::size_t b = 0; b < bars.size(); ++b) {
        if (bars[b] < 0)
            continue;
        for (const auto &[at, len] : cells[static_cast<std::size_t>(bars[b])])
            out.push_back({static_cast<int>(b) * kBar + at, len});
    }
    return out;
}

// Looks for rests of at least six rows in the lead, including those before the first note and
// after the last, and places one short figure in each.
Rhythm answerRhythm(const Phrase &lead, int rows, int seed)
{
    static const Rhythm figures[4] = {
        {{0, 2}, {2, 2}, {4, 4}},
        {{0, 3}, {3, 3}, {6, 2}},
        {{1, 2}, {3, 5}},
        {{0, 2}, {2, 4}, {6, 2}, {8, 4}},
    };
    Rhythm out;
    int free = 0, k = 0;
    auto fill = [&](int from, int to) {
        from += 2; // a breath after the lead
        if (to - from < 4)
            return;
        const Rhythm &f = figures[static_cast<std::size_t>(choose(k++, seed, 4))];
        for (const auto &[at, len] : f)
            if (from + at < to)
                out.push_back({from + at, std::min(len, to - from - at)});
    };
    for (const Note &n : lead) {
        if (n.at - free >= 6)
            fill(free, n.at);
        // Taking the later end keeps overlapping lead notes from opening a rest that isn't there.
        free = std::max(free, n.at + n.length);
    }
    if (rows - free >= 6)
        fill(free, rows);
    return out;
}

// Goes through the onsets in order, and each choice starts from the note before, so changing one
// onset can shift the rest of the line. First match wins: a pending resolution, a phrase end, a
// strong row, a leap, then a plain scale step.
Phrase pitch(const Rhythm &onsets, const Plan &p, const Key &k, const Line &line)
{
    Phrase out;
    int prev = line.start, strong = 0, forced = 0;
    auto nearestTone = [&](unsigned tones, int around) {
        // Searches outwards, trying the lower note first at equal distance. If no tone lies inside
        // the line's range within eleven half steps, the starting note comes back unchanged.
        for (int d = 0; d < 12; ++d)
            for (int n : {around - d, around + d})
                if (n >= line.low && n <= line.high && has(tones, n))
                    return n;
        return around;
    };
    auto scaleStep = [&](unsigned scale, int from, int dir) {
        for (int n = from + dir; n >= line.low - 12 && n <= line.high + 12; n += dir)
            if (has(scale, n))
                return n;
        return from;
    };
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        const auto [at, len] = onsets[i];
        const Chord &c = slotAt(p, at).chord;
        const unsigned tones = c.tones(), scale = k.under(c);
        const int barInPhrase = at / kBar % 4;
        // The line rises in the first two bars of each group of four and falls in the last two.
        int dir = barInPhrase < 2 ? 1 : -1;
        if (choose(at / kBar, line.seed, 4) == 0)
            dir = -dir; // a bar that turns against the phrase
        // Ends a phrase at the last onset of every four-bar group, found by the next onset falling
        // into another group.
        const bool phraseEnd = i + 1 == onsets.size() || onsets[i + 1].first / (4 * kBar) != at / (4 * kBar);
        int note;
        if (forced) {
            note = forced;
            forced = 0;
        } else if (phraseEnd) {
            const int root = nearestTone(1u << pc(c.bass), prev),
                      third = nearestTone(tones & ~(1u << pc(c.bass)), prev);
            // Phrases close on the bass's pitch class or on the closest other chord tone,
            // whichever is nearer; a tie goes to the bass.
            note = std::abs(root - prev) <= std::abs(third - prev) ? root : third;
        } else if (at % 8 == 0) {
            ++strong;
            const int target = nearestTone(tones, prev + 2 * dir);
            note = target;
            // With nctEvery at 3, every third strong note may lean, shifted by the seed; 0 turns
            // this off. A following onset is required because the lean has to resolve.
            const bool lean = line.nctEvery > 0 && (strong + line.seed) % line.nctEvery == 0 && i + 1 < onsets.size();
            if (lean) {
                const int after = onsets[i + 1].first;
                const int upper = scaleStep(scale, target, 1);
                // The target must still belong to the chord under the next onset, or the
                // resolution would land on a foreign note.
                if (has(slotAt(p, after).chord.tones(), target) && !has(tones, upper) && upper - target <= 2 &&
                    upper <= line.high + 2) {
                    note = upper; // leans on the step above and falls to the chord tone
                    forced = target;
                }
            }
        } else if (choose(at, line.seed + 7, 4) == 0) {
            note = nearestTone(tones, prev + 4 * dir); // a leap to a chord tone
        } else {
            note = scaleStep(scale, prev, dir);
            // At the edge of the range the line turns round instead of leaving it.
            if (note > line.high || note < line.low)
                note = scaleStep(scale, prev, -dir);
        }
        out.push_back({at, note, len});
        prev = note;
    }
    return out;
}

Phrase head(const Chord &c, int near)
{
    // The chord's root and quality: the bass where it roots a triad of the voices, else a voice.
    const unsigned tones = c.tones();
    int root = -1;
    bool minor = false;
    // Candidates are tried from the bass upwards, and the first with a fifth and a third in the
    // chord wins. If both thirds are present it counts as major.
    for (int candidate : {pc(c.bass), pc(c.pad[0]), pc(c.pad[1]), pc(c.pad[2])}) {
        const bool fifth = (tones >> ((candidate + 7) % 12)) & 1u;
        const bool m3 = (tones >> ((candidate + 3) % 12)) & 1u, M3 = (tones >> ((candidate + 4) % 12)) & 1u;
        if (fifth && (m3 || M3)) {
            root = candidate;
            minor = m3 && !M3;
            break;
        }
    }
    if (root < 0)
        throw std::logic_error("the theme's head needs a major or minor chord");
    int x = near - 6;
    // Takes the first match from six half steps below `near` to five above. Major starts on the
    // third and minor on the fifth, so C major and A minor both open on E and play E, D, C, D, E.
    while (pc(x) != (root + (minor ? 7 : 4)) % 12)
        ++x;
    const int rows[5][2] = {{0, 6}, {6, 2}, {8, 4}, {12, 2}, {14, 2}};
    const int steps[5] = {0, -2, -4, -2, 0};
    Phrase out;
    for (int i = 0; i < 5; ++i)
        out.push_back({rows[i][0], x + steps[i], rows[i][1]});
    return out;
}

// Clears the bar, shortens a note that rings into it, and adds the head in its place. The line is
// replaced only at the end, so if head throws for an unsuitable chord, the line is unchanged.
void putHead(Phrase &line, int bar, const Chord &c, int near)
{
    const int from = bar * kBar, to = from + kBar;
    Phrase out;
    for (Note n : line) {
        if (n.at >= from && n.at < to)
            continue;
        if (n.at < from && n.at + n.length > from)
            n.length = from - n.at;
        out.push_back(n);
    }
    for (Note n : head(c, near)) {
        n.at += from;
        out.push_back(n);
    }
    // The head's notes were added at the end, and the code that reads a phrase depends on row
    // order.
    std::sort(out.begin(), out.end(), [](const Note &a, const Note &b) { return a.at < b.at; });
    line = std::move(out);
}

} // namespace gen::score
