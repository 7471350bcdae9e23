// The soundtrack, composed on a grid of rows (0.12 s each) and cut into 64-row patterns.
//
// Sections follow the scenes: an intro that builds (scene 1), theme A (2), theme B with bells (3),
// a driving section (4), a breakdown and a new groove (5), calm water (6), the groove again (7),
// the climax (8), the outro (9) and a last chord. Key A minor, 125 BPM, speed 6.
//
// Played as a tracker piece: leads glide into close notes and sing with vibrato, echoed a dotted
// eighth later on another channel and the other side; arpeggios sweep across the stereo field;
// chip chords cycle with 0xy; hats swing by a tick; rolls retrigger; toms and drops bend.
// Each pattern's level shapes the whole: a rising intro, a quiet water section, a loud climax.
// The last chord is struck on the final marker and cut at once, so it has died away when the
// demo's closing fade ends half a second later.
#include "music.h"

#include "synth.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace gen {

namespace {

// Channels, by role.
enum Channel {
    kKick, kSnare, kHat, kPerc, kPerc2, kBass, kPad1, kPad2, kPad3, kArp, kArpEcho, kLead, kLeadEcho, kCounter,
    kCounterEcho, kCrash, kFx, kClap, kVoice, kWind,
    kChannels
};

// Instruments, by number.
enum Ins {
    iCrash = 1, iKick, iSnare, iClosedHat, iOpenHat, iRide, iShaker, iLowTom, iHighTom, iBass, iSubBass, iPluckBass,
    iWarmPad, iGlassPad, iStrings, iChoir, iLeadSaw, iLeadSquare, iArp, iBell, iEPiano, iMallet, iChime, iOrgan,
    iBrass, iFlute, iRiser, iReverseCymbal, iImpact, iWaterDrop, iWind, iSplash, iRim, iConga, iZap, iClap
};

// XM note from a name such as "A-3" or "C#4" (C-4 is middle C).
int N(const char *name) {
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const int semi = semis[name[0] - 'A'] + (name[1] == '#' ? 1 : 0);
    return (name[2] - '0') * 12 + semi + 1;
}

struct Chord {
    int bass;                 // low root for the bass line
    std::array<int, 3> pad;   // three voices around middle C
};

const Chord Am{N("A-1"), {N("A-3"), N("C-4"), N("E-4")}};
const Chord F{N("F-1"), {N("A-3"), N("C-4"), N("F-4")}};
const Chord C{N("C-2"), {N("G-3"), N("C-4"), N("E-4")}};
const Chord G{N("G-1"), {N("G-3"), N("B-3"), N("D-4")}};
const Chord Em{N("E-1"), {N("G-3"), N("B-3"), N("E-4")}};
const Chord Dm{N("D-2"), {N("A-3"), N("D-4"), N("F-4")}};
const Chord E{N("E-1"), {N("G#3"), N("B-3"), N("E-4")}};
const Chord Fmaj7{N("F-1"), {N("A-3"), N("C-4"), N("E-4")}};
const Chord Em7{N("E-1"), {N("G-3"), N("B-3"), N("D-4")}};
const Chord Dm7{N("D-2"), {N("F-3"), N("A-3"), N("C-4")}};
const Chord Cmaj7{N("C-2"), {N("G-3"), N("B-3"), N("E-4")}};

using Progression = std::array<Chord, 4>;
const Progression kThemeA = {Am, F, C, G};
const Progression kThemeB = {F, G, Em, Am};
const Progression kDrive = {Am, Em, F, G};
const Progression kBreak = {Dm, Am, F, E};
const Progression kWaterA = {Fmaj7, Fmaj7, Em7, Em7};
const Progression kWaterB = {Dm7, Dm7, Cmaj7, E};

struct Note {
    int at, note, length;
};
using Phrase = std::vector<Note>;  // one or more bars; `at` counts rows from the phrase start

// Theme A, over Am F C G, and its answer with a rising last bar.
const Phrase kMelodyA = {
    {0, N("E-5"), 6}, {6, N("D-5"), 2}, {8, N("C-5"), 4}, {12, N("B-4"), 2}, {14, N("C-5"), 2},
    {16, N("A-4"), 6}, {22, N("C-5"), 2}, {24, N("F-5"), 6}, {30, N("E-5"), 2},
    {32, N("E-5"), 4}, {36, N("G-5"), 4}, {40, N("E-5"), 2}, {42, N("D-5"), 2}, {44, N("C-5"), 4},
    {48, N("D-5"), 8}, {56, N("B-4"), 4}, {60, N("G-4"), 4}};
const Phrase kMelodyA2 = {
    {0, N("E-5"), 6}, {6, N("D-5"), 2}, {8, N("C-5"), 4}, {12, N("B-4"), 2}, {14, N("C-5"), 2},
    {16, N("A-4"), 6}, {22, N("C-5"), 2}, {24, N("F-5"), 6}, {30, N("E-5"), 2},
    {32, N("G-5"), 6}, {38, N("E-5"), 2}, {40, N("C-5"), 4}, {44, N("E-5"), 4},
    {48, N("D-5"), 4}, {52, N("E-5"), 4}, {56, N("G-5"), 8}};
// Theme B, over F G Em Am, for bells.
const Phrase kMelodyB = {
    {0, N("C-6"), 2}, {2, N("A-5"), 2}, {4, N("F-5"), 4}, {8, N("A-5"), 2}, {10, N("C-6"), 6},
    {16, N("B-5"), 2}, {18, N("G-5"), 2}, {20, N("D-5"), 4}, {24, N("G-5"), 4}, {28, N("B-5"), 4},
    {32, N("E-6"), 6}, {38, N("D-6"), 2}, {40, N("B-5"), 8},
    {48, N("C-6"), 4}, {52, N("B-5"), 4}, {56, N("A-5"), 8}};
// The driving riff, over Am Em F G.
const Phrase kMelodyD = {
    {0, N("A-4"), 2}, {3, N("C-5"), 2}, {6, N("E-5"), 2}, {8, N("D-5"), 3}, {11, N("C-5"), 2}, {14, N("B-4"), 2},
    {16, N("B-4"), 2}, {19, N("E-5"), 2}, {22, N("G-5"), 2}, {24, N("F#5"), 3}, {27, N("E-5"), 2}, {30, N("B-4"), 2},
    {32, N("C-5"), 2}, {35, N("F-5"), 2}, {38, N("A-5"), 2}, {40, N("G-5"), 3}, {43, N("F-5"), 2}, {46, N("C-5"), 2},
    {48, N("D-5"), 4}, {52, N("G-5"), 4}, {56, N("B-5"), 6}, {62, N("A-5"), 2}};
// The breakdown's song, over Dm Am F E.
const Phrase kMelodyC = {
    {0, N("F-5"), 8}, {8, N("E-5"), 4}, {12, N("D-5"), 4},
    {16, N("E-5"), 8}, {24, N("C-5"), 8},
    {32, N("A-4"), 4}, {36, N("C-5"), 4}, {40, N("F-5"), 4}, {44, N("A-5"), 4},
    {48, N("G#5"), 12}, {60, N("B-4"), 4}};
// The water tune, sparse, over two bars of each chord.
const Phrase kMelodyW = {
    {0, N("E-5"), 12}, {12, N("C-5"), 4}, {16, N("A-4"), 16},
    {32, N("D-5"), 8}, {40, N("B-4"), 8}, {48, N("G-4"), 16},
    {64, N("A-4"), 8}, {72, N("C-5"), 8}, {80, N("F-5"), 16},
    {96, N("E-5"), 12}, {108, N("D-5"), 4}, {112, N("B-4"), 16}};

// Counter-lines of chord tones in dotted quarters, one for each progression.
const Phrase kCounterA = {  // Am F C G
    {0, N("E-5"), 6}, {6, N("A-4"), 6}, {12, N("C-5"), 4}, {16, N("F-5"), 6}, {22, N("A-4"), 6}, {28, N("C-5"), 4},
    {32, N("E-5"), 6}, {38, N("G-4"), 6}, {44, N("C-5"), 4}, {48, N("D-5"), 6}, {54, N("G-4"), 6}, {60, N("B-4"), 4}};
const Phrase kCounterB = {  // F G Em Am
    {0, N("A-4"), 6}, {6, N("C-5"), 6}, {12, N("F-5"), 4}, {16, N("B-4"), 6}, {22, N("D-5"), 6}, {28, N("G-5"), 4},
    {32, N("G-4"), 6}, {38, N("B-4"), 6}, {44, N("E-5"), 4}, {48, N("A-4"), 6}, {54, N("C-5"), 6}, {60, N("E-5"), 4}};
const Phrase kCounterC = {  // Dm Am F E
    {0, N("A-4"), 6}, {6, N("D-5"), 6}, {12, N("F-5"), 4}, {16, N("E-5"), 6}, {22, N("C-5"), 6}, {28, N("A-4"), 4},
    {32, N("C-5"), 6}, {38, N("F-5"), 6}, {44, N("A-5"), 4}, {48, N("G#5"), 6}, {54, N("E-5"), 6}, {60, N("B-4"), 4}};

// The notes of a phrase that begin within its first `rows` rows, cut to end there.
Phrase head(const Phrase &p, int rows) {
    Phrase out;
    for (const Note &n : p)
        if (n.at < rows) out.push_back({n.at, n.note, std::min(n.length, rows - n.at)});
    return out;
}

constexpr int kBar = 16;
constexpr int kMixGain = 19;  // tenths

// XM effect letters used by the parts.
enum : int {
    fxArpeggio = 0x0, fxPortaUp = 0x1, fxPortaDown = 0x2, fxSlide = 0x3, fxVibrato = 0x4, fxTremolo = 0x7,
    fxPan = 0x8, fxVolSlide = 0xA, fxExtended = 0xE, fxPanSlide = 0x19
};
constexpr int kRetrigger = 0x90, kNoteCut = 0xC0, kNoteDelay = 0xD0;  // with fxExtended

// How a melody is played: slides into close notes, vibrato on held ones, an echo elsewhere.
struct Style {
    bool slides = false;      // a step of up to a fourth from a held note glides (3xx)
    int vibrato = 0;          // 4xy on the held rows of notes of four rows or more; 0 for none
    int pan = -1;             // panning set on the first note (0..255), -1 to leave
    int echo = -1;            // channel of the echo, -1 for none
    int echoDelay = 3;        // rows (a dotted eighth)
    int echoPan = 128;
    int echoVolume = 45;      // percent of the melody's volume
};

class Song {
public:
    explicit Song(int rows) : rows_(rows), cells_(static_cast<std::size_t>(rows * kChannels)) {}

    xm::Cell &at(int row, int ch) {
        if (row < 0 || row >= rows_) throw std::out_of_range("row outside the song");
        return cells_[static_cast<std::size_t>(row * kChannels + ch)];
    }
    // The section's level in percent; every volume written from here on is scaled by it.
    void level(int percent) { level_ = percent; }
    // A note with an instrument at volume 0..64 (before the section level and the mix gain).
    void play(int row, int ch, int note, int ins, int volume, int effect = 0, int param = 0) {
        xm::Cell &c = at(row, ch);
        c.note = static_cast<std::uint8_t>(note);
        c.instrument = static_cast<std::uint8_t>(ins);
        c.volume = xm::setVolume(scaled(volume));
        c.effect = static_cast<std::uint8_t>(effect);
        c.param = static_cast<std::uint8_t>(param);
    }
    // A note that gives way to another: `percent` of the volume the section would give it.
    void playUnder(int row, int ch, int note, int ins, int volume, int percent, int effect = 0, int param = 0) {
        play(row, ch, note, ins, volume, effect, param);
        at(row, ch).volume = xm::setVolume(scaled(volume) * percent / 100);
    }
    void hit(int row, int ch, int ins, int volume, int effect = 0, int param = 0) {
        play(row, ch, N("C-4"), ins, volume, effect, param);
    }
    // An effect on a cell, kept only where the cell has none yet.
    void fx(int row, int ch, int effect, int param) {
        if (row >= rows_) return;
        xm::Cell &c = at(row, ch);
        if (c.effect == 0 && c.param == 0) {
            c.effect = static_cast<std::uint8_t>(effect);
            c.param = static_cast<std::uint8_t>(param);
        }
    }
    void off(int row, int ch) {
        if (row < rows_) at(row, ch) = xm::Cell{xm::kNoteOff, 0, 0, 0, 0};
    }
    // Volume slides over `rows` rows after `row`: up by `up` or down by `down` per tick.
    void slideVolume(int row, int ch, int rows, int up, int down) {
        for (int i = 1; i <= rows; ++i) fx(row + i, ch, fxVolSlide, (up << 4) | down);
    }
    void phrase(int row0, int ch, int ins, const Phrase &p, int volume, int transpose = 0, const Style &st = {}) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            const int row = row0 + p[i].at, note = p[i].note + transpose, end = p[i].at + p[i].length;
            const bool legato = i > 0 && p[i - 1].at + p[i - 1].length == p[i].at &&
                                std::abs(p[i].note - p[i - 1].note) <= 5 && p[i - 1].length >= 2;
            if (st.slides && legato && i % 2 == 1) play(row, ch, note, ins, volume, fxSlide, 0x28);
            else play(row, ch, note, ins, volume);
            if (i == 0 && st.pan >= 0) fx(row, ch, fxPan, st.pan);
            if (st.vibrato && p[i].length >= 4)
                for (int k = 2; k < p[i].length; ++k) fx(row + k, ch, fxVibrato, st.vibrato);
            const bool gap = i + 1 == p.size() || p[i + 1].at > end;
            if (gap) off(row0 + end, ch);
            if (st.echo >= 0 && row + st.echoDelay < rows_) {
                play(row + st.echoDelay, st.echo, note, ins, volume * st.echoVolume / 100, fxPan, st.echoPan);
                if (gap) off(row0 + end + st.echoDelay, st.echo);
            }
        }
    }
    // A chord over three channels, its voices spread left, centre and right.
    void pads(int row, const Chord &c, int ins, int volume, int spread = 72) {
        for (int v = 0; v < 3; ++v)
            play(row, kPad1 + v, c.pad[static_cast<std::size_t>(v)], ins, volume, fxPan, 128 + (v - 1) * spread);
    }
    // The same chord swelling in from a third of its volume over `rows` rows.
    void padsSwell(int row, const Chord &c, int ins, int volume, int rows) {
        pads(row, c, ins, volume / 3);
        const int perRow = std::max(1, (scaled(volume) - scaled(volume / 3)) / rows);
        for (int v = 0; v < 3; ++v) slideVolume(row, kPad1 + v, rows, std::min(15, (perRow + 4) / 5), 0);
    }

    xm::Module module() const {
        xm::Module m;
        m.name = "Tarvinox";
        m.channels = kChannels;
        m.speed = 6;
        m.bpm = 125;
        for (int start = 0, index = 0; start < rows_; start += kPatternRows, ++index) {
            const int n = std::min(kPatternRows, rows_ - start);
            xm::Pattern p(n, kChannels);
            for (int r = 0; r < n; ++r)
                for (int ch = 0; ch < kChannels; ++ch)
                    p.at(r, ch) = cells_[static_cast<std::size_t>((start + r) * kChannels + ch)];
            m.patterns.push_back(p);
            m.order.push_back(static_cast<std::uint8_t>(index));
        }
        return m;
    }

private:
    // The parts are balanced against each other at their volumes; the section level shapes the
    // piece and the mix gain lifts the whole, as far as the volume column's 64 allows.
    int scaled(int volume) const { return std::clamp((volume * kMixGain * level_ + 500) / 1000, 0, 64); }

    int rows_;
    int level_ = 100;
    std::vector<xm::Cell> cells_;
};


// ---- bar-sized parts; r is the bar's first row ----

void fourOnTheFloor(Song &s, int r, int volume = 64) {
    for (int b = 0; b < 4; ++b) s.hit(r + 4 * b, kKick, iKick, volume);
}
// Hats on the offbeats; `lazy` lays them a tick behind the beat.
void offbeatHats(Song &s, int r, int volume, bool lazy = false) {
    for (int b = 0; b < 4; ++b) s.hit(r + 4 * b + 2, kHat, iClosedHat, volume, lazy ? fxExtended : 0, lazy ? kNoteDelay | 1 : 0);
}
// Sixteenths with a light swing: every second one a tick late and softer.
void sixteenthHats(Song &s, int r, int volume) {
    for (int i = 0; i < 16; ++i) {
        if (i % 2) s.hit(r + i, kHat, iClosedHat, volume * 2 / 3, fxExtended, kNoteDelay | 1);
        else s.hit(r + i, kHat, iClosedHat, volume);
    }
}
void backbeat(Song &s, int r, int ch, int ins, int volume) {
    s.hit(r + 4, ch, ins, volume);
    s.hit(r + 12, ch, ins, volume);
}
// Eighths with the octave jumps gliding up (3xx); the notes on the beat give way to the kick.
void eighthBass(Song &s, int r, const Chord &c, int ins, int volume, bool glide = false) {
    for (int i = 0; i < 8; ++i) {
        const bool up = i % 4 == 2;
        const int under = i % 2 ? 100 : 70;  // ducked under the kick
        if (up && glide) s.playUnder(r + 2 * i, kBass, c.bass + 12, ins, volume, under, fxSlide, 0x60);
        else s.playUnder(r + 2 * i, kBass, c.bass + (up ? 12 : 0), ins, volume, under);
    }
}
void syncopatedBass(Song &s, int r, const Chord &c, int volume) {
    const int at[6] = {0, 3, 6, 8, 11, 14};
    const int up[6] = {0, 0, 12, 0, 7, 12};
    for (int i = 0; i < 6; ++i) s.playUnder(r + at[i], kBass, c.bass + 12 + up[i], iPluckBass, volume, at[i] % 4 ? 100 : 70);
}
// Chord tones rising and falling, one every `step` rows, swept across the stereo field: from
// the left in even bars, back from the right in odd ones (panning slides).
void arpeggio(Song &s, int r, const Chord &c, int step, int volume, int octave = 12, int ins = iArp) {
    const int seq[8] = {0, 1, 2, 3, 2, 1, 3, 2};
    const bool rightward = (r / kBar) % 2 == 0;
    const int speed = std::min(15, 2 * step);
    for (int i = 0, k = 0; i < kBar; i += step, ++k) {
        const int v = seq[k % 8];
        const int note = v == 3 ? c.pad[0] + 12 : c.pad[static_cast<std::size_t>(v)];
        if (i == 0 && rightward) s.play(r + i, kArp, note + octave, ins, volume, fxPan, 40);
        else s.play(r + i, kArp, note + octave, ins, volume, fxPanSlide, rightward ? speed << 4 : speed);
    }
}
// Chip-tune chords: the root of each chord on a square lead, cycling through its triad (0xy).
void chipChords(Song &s, int r, const Chord &c, int volume) {
    const int third = c.pad[1] - c.pad[0], fifth = c.pad[2] - c.pad[0];
    const int x = std::clamp(third, 1, 15), y = std::clamp(fifth, 1, 15);
    for (int i = 0; i < kBar; i += 4) {
        s.play(r + i, kCounter, c.pad[0] + 12, iLeadSquare, volume, fxArpeggio, (x << 4) | y);
        s.fx(r + i + 1, kCounter, fxArpeggio, (x << 4) | y);
        s.fx(r + i + 2, kCounter, fxArpeggio, (x << 4) | y);
        s.off(r + i + 3, kCounter);
    }
}
// Short brass stabs on the offbeats, cut after three ticks.
void stabs(Song &s, int r, const Chord &c, int volume, int ch = kCounter) {
    for (int i : {2, 6, 10}) s.play(r + i, ch, c.pad[2] + 12, iBrass, volume, fxExtended, kNoteCut | 3);
}
// Toms falling in pitch (2xx), over the bar's second half.
void tomFill(Song &s, int r) {
    const int ins[8] = {iHighTom, iHighTom, iLowTom, iHighTom, iLowTom, iLowTom, iLowTom, iLowTom};
    for (int i = 0; i < 8; ++i) s.hit(r + 8 + i, kPerc2, ins[i], 40 + 3 * i, fxPortaDown, 0x06);
}
// A snare roll over the bar's second half: notes retriggered ever faster (E9x), getting louder.
void snareRoll(Song &s, int r, int from = 8, int volume = 18) {
    for (int i = from; i < 16; ++i) s.hit(r + i, kSnare, iSnare, volume + 2 * (i - from), fxExtended, kRetrigger | (i < 12 ? 3 : 2));
}

// A pseudo-random but fixed choice, for the water drops.
int scatter(int a, int b) { return ((a * 7919 + b * 104729 + 12345) >> 3) % 1000; }

// The level of each pattern, in percent: the intro builds, the water section sinks, the climax
// peaks and the outro thins out.
constexpr std::array<int, 33> kLevels = {
    34, 48, 62, 74,        // scene 1
    86, 88, 92,            // 2
    72, 74, 78,            // 3
    100, 102, 104,         // 4
    42, 56, 90, 94, 96, 98,  // 5
    34, 34, 36, 38, 42,    // 6
    86, 88, 92,            // 7
    108, 110, 112,         // 8
    80, 64, 56};           // 9

}  // namespace

xm::Module makeSoundtrack() {
    // The piece stops with the last marker's chord, cut short; four rows let it die away.
    const int finalRows = 4;
    const int endRow = sceneEndRow(kSceneCount - 1);
    Song s(endRow + finalRows);
    auto patternRow = [](int p) { return p * kPatternRows; };
    const Style leadStyle{true, 0x34, 112, kLeadEcho, 3, 210, 40};
    const Style bellStyle{false, 0, 176, kCounterEcho, 3, 60, 45};

    for (int p = 0; p < endRow / kPatternRows; ++p) {
        s.level(kLevels[static_cast<std::size_t>(p)]);
        for (int k = 0; k < 4; ++k) {
            const int r = patternRow(p) + k * kBar;
            const std::size_t ck = static_cast<std::size_t>(k);
            const bool lastBar = k == 3;
            if (p < 4) {  // scene 1: the intro builds
                const Chord &c = kThemeA[ck];
                if (p == 0 && k == 0) {
                    s.play(r, kWind, N("C-4"), iWind, 40);
                    s.padsSwell(r, c, iGlassPad, 34, 12);
                } else {
                    s.pads(r, c, p < 2 ? iGlassPad : iWarmPad, p == 0 ? 34 : 42, 40 + 12 * p);
                }
                s.play(r, kCounter, c.pad[2] + 12, iChime, 36, fxPan, k % 2 ? 200 : 60);
                s.play(r + 10, kCounter, c.pad[1] + 24, iChime, 28, fxExtended, kNoteDelay | 3);
                if (p >= 1) s.play(r, kBass, c.bass + 12, iSubBass, 48);
                if (p == 1) arpeggio(s, r, c, k < 2 ? 4 : 2, 22);
                if (p >= 2) arpeggio(s, r, c, p == 2 && k < 2 ? 2 : 1, 26 + 4 * (p - 2));
                if (p == 1 && k == 3) s.hit(r + 8, kFx, iReverseCymbal, 30);
                if (p == 2) {
                    s.hit(r, kKick, iKick, 52);
                    s.hit(r + 8, kKick, iKick, 52);
                    if (k == 3) s.hit(r + 14, kKick, iKick, 40);
                    offbeatHats(s, r, 24 + 3 * k, true);
                }
                if (p == 3) {
                    fourOnTheFloor(s, r, 52);
                    offbeatHats(s, r, 36);
                    if (k >= 2) for (int i = 1; i < 16; i += 2) s.hit(r + i, kPerc, iShaker, 20, fxExtended, kNoteDelay | 2);
                }
                if (p >= 2) s.hit(r + 12, kClap, iClap, 44);  // a flash on the last beat of each bar
                if (p == 3 && k == 0) s.hit(r, kFx, iRiser, 30);
                if (p == 3 && lastBar) snareRoll(s, r);
            } else if (p < 7) {  // scene 2: theme A
                const Chord &c = kThemeA[ck];
                const bool drop = p == 5 && k == 2;  // a bar without the kick, before the answer
                if (!drop) fourOnTheFloor(s, r);
                offbeatHats(s, r, 38, p == 6);
                s.hit(r + 14, kPerc, iOpenHat, 30);
                backbeat(s, r, kClap, iClap, 48);
                eighthBass(s, r, c, iBass, 44, p >= 5);
                s.pads(r, c, iWarmPad, 40);
                if (p == 6 || (p == 5 && k >= 2)) arpeggio(s, r, c, p == 6 ? 1 : 2, 24);
                if (k == 0) s.phrase(r, kLead, iLeadSaw, p == 5 ? kMelodyA2 : kMelodyA, 42, 0, leadStyle);
                if (p == 6 && k == 0) s.phrase(r, kCounter, iChime, kMelodyA, 20, 12, bellStyle);
                if (p == 5 && k == 0) s.hit(r, kFx, iSplash, 30);
                if (p == 4 && lastBar) s.hit(r + 8, kFx, iReverseCymbal, 34);
                if (p == 6 && lastBar) tomFill(s, r);
            } else if (p < 10) {  // scene 3: theme B, bells and arpeggios
                const Chord &c = kThemeB[ck];
                fourOnTheFloor(s, r, 60);
                for (int i = 0; i < 16; i += 2) s.hit(r + i + 1, kPerc, iShaker, 28, fxExtended, kNoteDelay | 2);
                offbeatHats(s, r, 34);
                backbeat(s, r, kClap, iClap, 48);
                if (p == 8 && lastBar) s.hit(r + 15, kClap, iClap, 36);
                syncopatedBass(s, r, c, 50);
                s.pads(r, c, iGlassPad, 40, 90);
                arpeggio(s, r, c, p == 7 ? 2 : 1, 28);
                if (k == 0) s.phrase(r, kCounter, iBell, kMelodyB, 32, 0, bellStyle);
                if (p == 8 && k == 0) s.phrase(r, kLead, iMallet, kCounterB, 26, 0, Style{false, 0, 70});
                if (p == 9 && k == 0) s.phrase(r, kLead, iFlute, kMelodyB, 30, -12, Style{true, 0x23, 90, kLeadEcho, 3, 190, 40});
                if (p == 9 && lastBar) snareRoll(s, r, 10, 20);
            } else if (p < 13) {  // scene 4: the drive
                const Chord &c = kDrive[ck];
                fourOnTheFloor(s, r);
                sixteenthHats(s, r, 34);
                backbeat(s, r, kClap, iClap, 50);
                eighthBass(s, r, c, iBass, 48, true);
                s.pads(r, c, iStrings, 36, 80);
                if (p == 10) stabs(s, r, c, 30);
                else chipChords(s, r, c, p == 11 ? 26 : 30);
                if (p >= 11) arpeggio(s, r, c, p == 11 && k < 2 ? 2 : 1, 20, 24);
                if (p == 12 && k < 2) stabs(s, r, c, 24, kCounterEcho);
                if (k == 0) s.phrase(r, kLead, iLeadSquare, kMelodyD, 40, 0, Style{true, 0x23, 100, kLeadEcho, 3, 200, 40});
                if (p == 11 && k == 0) s.hit(r, kFx, iSplash, 30);
                if (p == 11 && k == 2) s.hit(r, kFx, iZap, 30, fxPortaDown, 0x04);
                if (p == 12 && lastBar) tomFill(s, r);
                if (p == 10 && lastBar) snareRoll(s, r, 12, 26);
            } else if (p < 19) {  // scene 5: breakdown, then a new groove
                const Chord &c = kBreak[ck];
                if (p == 13 && k == 0) {
                    s.hit(r, kFx, iImpact, 54);
                    s.off(r, kLead);
                    s.off(r, kCounter);
                }
                if (p == 13 && k == 0) s.padsSwell(r, c, iStrings, 40, 14);
                else s.pads(r, c, iStrings, p < 15 ? 40 : 32, 88);
                s.play(r, kVoice, c.pad[2] + 12, iChoir, p < 15 ? 30 : 24, fxPan, k % 2 ? 176 : 80);
                s.play(r, kBass, c.bass + 12, iSubBass, 46);
                if (p == 13) arpeggio(s, r, c, 4, 26, 12, iEPiano);
                if (p == 14) {
                    arpeggio(s, r, c, 2, 26);
                    s.hit(r, kKick, iKick, 50);
                    if (k >= 2) s.hit(r + 8, kKick, iKick, 46);
                    if (k == 0) s.hit(r, kFx, iRiser, 32);
                    if (lastBar) snareRoll(s, r, 4, 14);
                }
                if (p >= 15) {
                    const bool breath = p == 17 && k == 1;  // the drums breathe out for a bar
                    if (!breath) {
                        fourOnTheFloor(s, r);
                        backbeat(s, r, kSnare, iSnare, 44);
                        if (p >= 17) s.hit(r + 7, kSnare, iRim, 26);
                    }
                    offbeatHats(s, r, 36, p % 2 == 0);
                    for (int b = 0; b < 4; ++b) s.hit(r + 4 * b + 2, kPerc, iRide, p >= 16 ? 20 : 14);
                    eighthBass(s, r, c, iBass, 44, p >= 16);
                    arpeggio(s, r, c, 1, 22);
                    if (k == 0) s.phrase(r, kLead, iLeadSquare, kMelodyC, 40, p >= 17 ? 12 : 0, leadStyle);
                    if (p == 16 && k == 0) s.phrase(r, kCounter, iMallet, kCounterC, 24, 0, Style{false, 0, 60});
                    if (p == 17 && k == 0) s.hit(r, kFx, iSplash, 30);
                    if (p == 18 && k == 0) s.phrase(r, kCounter, iBell, kCounterC, 24, 12, bellStyle);
                }
                if (p == 18 && lastBar) tomFill(s, r);
            } else if (p < 24) {  // scene 6: calm water
                const Progression &prog = ((p - 19) % 2 == 0) ? kWaterA : kWaterB;
                const Chord &c = prog[ck];
                if (p == 19 && k == 0) {
                    s.off(r, kLead);
                    s.off(r, kVoice);
                    s.off(r, kArp);
                    s.play(r, kWind, N("C-4"), iWind, 30);
                }
                if (k % 2 == 0) {
                    // Glass chords that shimmer (tremolo) over a soft sub bass.
                    s.pads(r, c, iGlassPad, 38, 96);
                    for (int v = 0; v < 3; ++v)
                        for (int i = 4; i < 32; i += 4) s.fx(r + i, kPad1 + v, fxTremolo, 0x42 + v * 0x10);
                    s.play(r, kBass, c.bass + 12, iSubBass, 40);
                }
                for (int i = 0; i < 4; ++i) {
                    const int note = c.pad[static_cast<std::size_t>(i % 3)] + (i == 3 ? 12 : 0);
                    s.play(r + 4 * i, kArp, note, iEPiano, 30, fxPan, 72 + 36 * i);
                    if (p >= 20) s.play(r + 4 * i + 2, kArpEcho, note + 12, iEPiano, 14, fxPan, 220 - 36 * i);
                }
                if (p == 23 && lastBar) s.hit(r, kFx, iReverseCymbal, 40);  // into the next groove
                else for (int i = 0; i < 16; i += 2)
                    if (scatter(r + i, p) < 160)
                        s.play(r + i, kFx, N("C-4") + scatter(i, r) % 12, iWaterDrop, 26, fxPortaUp, 0x08);
                if ((p == 19 || p == 21) && k == 0) s.phrase(r, kCounter, iBell, kMelodyW, 30, 0, bellStyle);
                if (p == 21 && k == 0) s.phrase(r, kLead, iFlute, kMelodyW, 32, 12, Style{true, 0x24, 100, kLeadEcho, 6, 200, 35});
                if (p == 23 && k == 0) s.phrase(r, kLead, iFlute, head(kMelodyW, kPatternRows), 28, 0, Style{true, 0x24, 150, kLeadEcho, 6, 80, 35});
                if (p >= 22) for (int i = 0; i < 16; i += 2) s.hit(r + i + 1, kPerc, iShaker, 18, fxExtended, kNoteDelay | 2);
                if (p == 23) {
                    s.hit(r, kPerc2, iConga, 26);
                    s.hit(r + 6, kPerc2, iConga, 22, fxExtended, kNoteDelay | 3);
                    s.hit(r + 10, kPerc2, iConga, 24);
                }
            } else if (p < 27) {  // scene 7: the groove returns
                const Chord &c = kThemeB[ck];
                if (p == 24 && k == 0) s.off(r, kWind);
                fourOnTheFloor(s, r);
                backbeat(s, r, kSnare, iSnare, 42);
                s.hit(r + 7, kSnare, iRim, 26);
                if (p == 25) s.hit(r + 15, kSnare, iRim, 20, fxExtended, kNoteDelay | 3);
                offbeatHats(s, r, 36, p != 24);
                syncopatedBass(s, r, c, 50);
                s.pads(r, c, iOrgan, 28, 40);
                for (int i : {0, 6, 10}) s.play(r + i, kArp, c.pad[1] + 12, iEPiano, 30, fxPan, 64 + 8 * i);
                if (k == 0) s.phrase(r, kLead, iLeadSaw, kMelodyB, 36, -12, leadStyle);
                if (p == 26 && k == 0) s.phrase(r, kCounter, iMallet, kMelodyB, 28, 0, bellStyle);
                if (p == 25 && k == 0) s.hit(r, kFx, iSplash, 30);
                if (p == 26 && lastBar) snareRoll(s, r);
            } else if (p < 30) {  // scene 8: the climax
                const Chord &c = kThemeA[ck];
                fourOnTheFloor(s, r);
                backbeat(s, r, kSnare, iSnare, 48);
                sixteenthHats(s, r, 34);
                s.hit(r + 14, kPerc, iOpenHat, 30);
                eighthBass(s, r, c, iBass, 48, true);
                s.pads(r, c, iStrings, 34, 96);
                s.play(r, kVoice, c.pad[1] + 12, iChoir, 26, fxPan, k % 2 ? 176 : 80);
                arpeggio(s, r, c, 1, 22, 24);
                if (k == 0) s.phrase(r, kLead, iLeadSaw, p == 28 ? kMelodyA2 : kMelodyA, 42, 12, leadStyle);
                if (k == 0 && p != 27) s.phrase(r, kCounter, iBell, kCounterA, 19, 0, bellStyle);
                if (p == 27) chipChords(s, r, c, 22);
                if (k == 2) s.hit(r, kFx, iSplash, 28);
                if (p == 29 && lastBar) tomFill(s, r);
            } else {  // scene 9: the outro thins out, then a last cadence and a cut chord
                const Chord &c = kThemeA[ck];
                if (p == 30) {
                    fourOnTheFloor(s, r, 56);
                    backbeat(s, r, kSnare, iSnare, 40);
                    offbeatHats(s, r, 30, true);
                    eighthBass(s, r, c, iBass, 42);
                    if (k == 0) s.phrase(r, kCounter, iBell, kMelodyA, 38, 0, bellStyle);
                    if (k == 0) {
                        s.off(r, kLead);
                        s.off(r, kVoice);
                    }
                } else if (p == 31) {
                    s.play(r, kBass, c.bass + 12, iSubBass, 42);
                    s.hit(r, kKick, iKick, 48);
                    s.hit(r + 8, kKick, iKick, 44);
                    arpeggio(s, r, c, 2, 22);
                    if (k == 0) s.phrase(r, kLead, iFlute, kMelodyA, 30, 0, Style{true, 0x24, 100, kLeadEcho, 3, 190, 40});
                }
                if (p == 32) {
                    // F, G, E: the cadence waits on the dominant, the drums roll in, and A minor lands on
                    // the marker.
                    const Chord cadence[4] = {F, G, E, E};
                    const Chord &d = cadence[k];
                    if (k < 3) {
                        s.pads(r, d, iWarmPad, 36, 80);
                        s.play(r, kBass, d.bass + 12, iSubBass, 42);
                        s.play(r, kCounter, d.pad[2] + 12, iChime, 30, fxPan, k % 2 ? 196 : 64);
                        s.play(r + 8, kCounter, d.pad[0] + 24, iChime, 22, fxExtended, kNoteDelay | 3);
                        if (k >= 1) offbeatHats(s, r, 20 + 4 * k);
                        s.hit(r, kKick, iKick, 40 + 6 * k);
                        if (k == 2) s.hit(r + 8, kKick, iKick, 48);
                    } else {
                        s.play(r, kVoice, N("B-4"), iChoir, 24, fxPan, 90);
                        s.slideVolume(r, kVoice, 15, 1, 0);
                        snareRoll(s, r, 0, 16);
                        tomFill(s, r);
                        s.hit(r, kFx, iReverseCymbal, 44);
                        for (int ch : {kPad1, kPad2, kPad3, kBass, kVoice}) s.off(endRow, ch);
                    }
                } else {
                    s.pads(r, c, iWarmPad, 36, 80);
                }
            }
        }
    }

    // The scene ends: one crash each, nowhere else; the last is choked (a fast volume slide).
    for (int scene = 0; scene + 1 < kSceneCount; ++scene) s.hit(sceneEndRow(scene), kCrash, iCrash, 50);
    s.level(100);
    s.hit(endRow, kCrash, iCrash, 50, fxVolSlide, 0x0C);
    s.fx(endRow + 1, kCrash, fxVolSlide, 0x0F);

    // The last chord, A minor, struck once and released at once: everything has died away a
    // half second after the marker, where the demo's fade ends.
    const int r = endRow;
    s.hit(r, kKick, iKick, 60);
    s.play(r, kBass, N("A-1"), iBass, 52);
    s.pads(r, Am, iStrings, 44, 96);
    s.play(r, kLead, N("A-4"), iLeadSaw, 40, fxPan, 112);
    s.play(r, kVoice, N("E-5"), iBrass, 44, fxVolSlide, 0x0C);
    s.fx(r + 1, kVoice, fxVolSlide, 0x0F);
    for (int ch : {kPad1, kPad2, kPad3, kBass, kLead}) {
        s.off(r + 2, ch);
        s.fx(r + 1, ch, fxVolSlide, 0x0F);
    }

    xm::Module m = s.module();
    m.instruments = makeInstruments();
    return m;
}

std::vector<std::uint8_t> renderWav(const std::vector<std::uint8_t> &moduleBytes) {
    openmpt::module mod(moduleBytes);
    std::vector<std::int16_t> pcm;
    std::vector<std::int16_t> buffer(2 * 4096);
    for (;;) {
        const std::size_t n = mod.read_interleaved_stereo(44100, 4096, buffer.data());
        if (n == 0) break;
        pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(2 * n));
    }
    std::vector<std::uint8_t> out;
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
    auto u16 = [&](unsigned v) { out.push_back(static_cast<std::uint8_t>(v)); out.push_back(static_cast<std::uint8_t>(v >> 8)); };
    const std::uint32_t bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    u32(36 + bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);  // PCM
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(bytes);
    for (std::int16_t v : pcm) u16(static_cast<std::uint16_t>(v));
    return out;
}

}  // namespace gen
