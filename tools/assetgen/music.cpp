// The soundtrack, composed on a grid of rows (0.12 s each) and cut into 64-row patterns.
//
// Sections follow the scenes: an intro that builds (scene 1), theme A (2), theme B with bells (3),
// a driving section (4), a breakdown and a new groove (5), calm water (6), the groove again (7),
// the climax (8), the outro (9) and a last chord. Key A minor, 125 BPM, speed 6.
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
    kKick, kSnare, kHat, kPerc, kBass, kPad1, kPad2, kPad3, kArp, kLead, kCounter, kCrash, kFx, kClap, kVoice, kWind,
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

constexpr int kBar = 16;
constexpr int kMixGain = 14;  // tenths

class Song {
public:
    explicit Song(int rows) : rows_(rows), cells_(static_cast<std::size_t>(rows * kChannels)) {}

    xm::Cell &at(int row, int ch) {
        if (row < 0 || row >= rows_) throw std::out_of_range("row outside the song");
        return cells_[static_cast<std::size_t>(row * kChannels + ch)];
    }
    // A note with an instrument; volume 0..64, or -1 for the sample's own.
    void play(int row, int ch, int note, int ins, int volume = -1) {
        xm::Cell &c = at(row, ch);
        c.note = static_cast<std::uint8_t>(note);
        c.instrument = static_cast<std::uint8_t>(ins);
        // The parts are balanced against each other at these volumes; the whole mix is then
        // lifted by kMixGain, as far as the volume column's 64 allows.
        c.volume = volume < 0 ? 0 : xm::setVolume(std::min(64, (volume * kMixGain + 5) / 10));
    }
    void hit(int row, int ch, int ins, int volume = -1) { play(row, ch, N("C-4"), ins, volume); }
    void off(int row, int ch) {
        if (row < rows_) at(row, ch) = xm::Cell{xm::kNoteOff, 0, 0, 0, 0};
    }
    void phrase(int row0, int ch, int ins, const Phrase &p, int volume, int transpose = 0) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            play(row0 + p[i].at, ch, p[i].note + transpose, ins, volume);
            const int end = p[i].at + p[i].length;
            if (i + 1 == p.size() || p[i + 1].at > end) off(row0 + end, ch);
        }
    }
    void pads(int row, const Chord &c, int ins, int volume) {
        for (int v = 0; v < 3; ++v) play(row, kPad1 + v, c.pad[static_cast<std::size_t>(v)], ins, volume);
    }
    void padsOff(int row) {
        for (int v = 0; v < 3; ++v) off(row, kPad1 + v);
    }
    int rows() const { return rows_; }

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
    int rows_;
    std::vector<xm::Cell> cells_;
};


// ---- bar-sized parts; r is the bar's first row ----

void fourOnTheFloor(Song &s, int r, int volume = 64) {
    for (int b = 0; b < 4; ++b) s.hit(r + 4 * b, kKick, iKick, volume);
}
void offbeatHats(Song &s, int r, int volume) {
    for (int b = 0; b < 4; ++b) s.hit(r + 4 * b + 2, kHat, iClosedHat, volume);
}
void sixteenthHats(Song &s, int r, int volume) {
    for (int i = 0; i < 16; ++i) s.hit(r + i, kHat, iClosedHat, (i % 2) ? volume : volume * 2 / 3);
}
void backbeat(Song &s, int r, int ch, int ins, int volume) {
    s.hit(r + 4, ch, ins, volume);
    s.hit(r + 12, ch, ins, volume);
}
void eighthBass(Song &s, int r, const Chord &c, int ins, int volume) {
    for (int i = 0; i < 8; ++i) s.play(r + 2 * i, kBass, c.bass + ((i % 4 == 2) ? 12 : 0), ins, volume);
}
void syncopatedBass(Song &s, int r, const Chord &c, int volume) {
    const int at[6] = {0, 3, 6, 8, 11, 14};
    const int up[6] = {0, 0, 12, 0, 7, 12};
    for (int i = 0; i < 6; ++i) s.play(r + at[i], kBass, c.bass + 12 + up[i], iPluckBass, volume);
}
// Chord tones rising and falling, one every `step` rows.
void arpeggio(Song &s, int r, const Chord &c, int step, int volume, int octave = 12) {
    const int seq[8] = {0, 1, 2, 3, 2, 1, 3, 2};
    for (int i = 0, k = 0; i < kBar; i += step, ++k) {
        const int v = seq[k % 8];
        const int note = v == 3 ? c.pad[0] + 12 : c.pad[static_cast<std::size_t>(v)];
        s.play(r + i, kArp, note + octave, iArp, volume);
    }
}
void tomFill(Song &s, int r) {
    const int ins[8] = {iHighTom, iHighTom, iLowTom, iHighTom, iLowTom, iLowTom, iLowTom, iLowTom};
    for (int i = 0; i < 8; ++i) s.hit(r + 8 + i, kSnare, ins[i], 40 + 3 * i);
}

// A pseudo-random but fixed choice, for the water drops.
int scatter(int a, int b) { return ((a * 7919 + b * 104729 + 12345) >> 3) % 1000; }

}  // namespace

xm::Module makeSoundtrack() {
    const int finalRows = 48;
    const int endRow = sceneEndRow(kSceneCount - 1);
    Song s(endRow + finalRows);
    auto patternRow = [](int p) { return p * kPatternRows; };

    for (int p = 0; p < endRow / kPatternRows; ++p) {
        for (int k = 0; k < 4; ++k) {
            const int r = patternRow(p) + k * kBar;
            const std::size_t ck = static_cast<std::size_t>(k);
            if (p < 4) {  // scene 1: the intro builds
                const Chord &c = kThemeA[ck];
                if (p == 0 && k == 0) s.play(r, kWind, N("C-4"), iWind, 40);
                s.pads(r, c, p < 2 ? iGlassPad : iWarmPad, p == 0 ? 34 : 42);
                s.play(r, kCounter, c.pad[2] + 12, iChime, 36);
                s.play(r + 10, kCounter, c.pad[1] + 24, iChime, 28);
                if (p >= 1) s.play(r, kBass, c.bass + 12, iSubBass, 48);
                if (p == 1) arpeggio(s, r, c, 2, 22);
                if (p >= 2) arpeggio(s, r, c, 1, 26 + 4 * (p - 2));
                if (p == 2) {
                    s.hit(r, kKick, iKick, 52);
                    s.hit(r + 8, kKick, iKick, 52);
                    offbeatHats(s, r, 30);
                }
                if (p == 3) {
                    fourOnTheFloor(s, r, 58);
                    offbeatHats(s, r, 36);
                }
                if (p >= 2) s.hit(r + 12, kClap, iClap, 44);  // a flash on the last beat of each bar
                if (p == 3 && k == 0) s.hit(r, kFx, iRiser, 44);
                if (p == 3 && k == 3)
                    for (int i = 8; i < 16; ++i) s.hit(r + i, kSnare, iSnare, 20 + 4 * i - 32);
            } else if (p < 7) {  // scene 2: theme A
                const Chord &c = kThemeA[ck];
                fourOnTheFloor(s, r);
                offbeatHats(s, r, 38);
                s.hit(r + 14, kPerc, iOpenHat, 30);
                backbeat(s, r, kClap, iClap, 48);
                eighthBass(s, r, c, iBass, 44);
                s.pads(r, c, iWarmPad, 34);
                if (p == 6) arpeggio(s, r, c, 1, 24);
                if (k == 0) s.phrase(r, kLead, iLeadSaw, p == 5 ? kMelodyA2 : kMelodyA, 42);
                if (p == 6 && k == 0) s.phrase(r, kCounter, iChime, kMelodyA, 20, 12);
                if (p == 5 && k == 0) s.hit(r, kFx, iSplash, 40);
            } else if (p < 10) {  // scene 3: theme B, bells and arpeggios
                const Chord &c = kThemeB[ck];
                fourOnTheFloor(s, r, 60);
                for (int i = 0; i < 16; i += 2) s.hit(r + i + 1, kPerc, iShaker, 28);
                offbeatHats(s, r, 34);
                backbeat(s, r, kClap, iClap, 48);
                syncopatedBass(s, r, c, 50);
                s.pads(r, c, iGlassPad, 40);
                arpeggio(s, r, c, 1, 28);
                if (k == 0) s.phrase(r, kCounter, iBell, kMelodyB, 40);
                if (p == 9 && k == 0) s.phrase(r, kLead, iFlute, kMelodyB, 30, -12);
            } else if (p < 13) {  // scene 4: the drive
                const Chord &c = kDrive[ck];
                fourOnTheFloor(s, r);
                sixteenthHats(s, r, 34);
                backbeat(s, r, kClap, iClap, 50);
                eighthBass(s, r, c, iBass, 48);
                s.pads(r, c, iStrings, 30);
                for (int i : {2, 6, 10}) s.play(r + i, kCounter, c.pad[2] + 12, iBrass, 30);
                if (k == 0) s.phrase(r, kLead, iLeadSquare, kMelodyD, 40);
                if (p == 11 && k == 0) s.hit(r, kFx, iSplash, 40);
                if (p == 12 && k == 3) tomFill(s, r);
            } else if (p < 19) {  // scene 5: breakdown, then a new groove
                const Chord &c = kBreak[ck];
                if (p == 13 && k == 0) {
                    s.hit(r, kFx, iImpact, 54);
                    s.off(r, kLead);
                    s.off(r, kCounter);
                }
                s.pads(r, c, iStrings, p < 15 ? 40 : 32);
                s.play(r, kVoice, c.pad[2] + 12, iChoir, p < 15 ? 30 : 24);
                s.play(r, kBass, c.bass + 12, iSubBass, 46);
                if (p == 13) arpeggio(s, r, c, 4, 26);
                if (p == 14) {
                    arpeggio(s, r, c, 2, 26);
                    s.hit(r, kKick, iKick, 50);
                    if (k == 0) s.hit(r, kFx, iRiser, 40);
                }
                if (p >= 15) {
                    fourOnTheFloor(s, r);
                    backbeat(s, r, kSnare, iSnare, 44);
                    offbeatHats(s, r, 36);
                    for (int b = 0; b < 4; ++b) s.hit(r + 4 * b + 2, kPerc, iRide, 16);
                    eighthBass(s, r, c, iBass, 44);
                    arpeggio(s, r, c, 1, 22);
                    if (k == 0) s.phrase(r, kLead, iLeadSquare, kMelodyC, 40, p >= 17 ? 12 : 0);
                    if (p == 17 && k == 0) s.hit(r, kFx, iSplash, 40);
                }
                if (p == 18 && k == 3) tomFill(s, r);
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
                    s.pads(r, c, iGlassPad, 38);
                    s.play(r, kBass, c.bass + 12, iSubBass, 40);
                }
                for (int i = 0; i < 4; ++i) s.play(r + 4 * i, kArp, c.pad[static_cast<std::size_t>(i % 3)] + (i == 3 ? 12 : 0), iEPiano, 30);
                if (p == 23 && k == 3) s.hit(r, kFx, iReverseCymbal, 40);  // into the next groove
                else for (int i = 0; i < 16; i += 2)
                    if (scatter(r + i, p) < 160) s.play(r + i, kFx, N("C-4") + scatter(i, r) % 12, iWaterDrop, 26);
                if ((p == 19 || p == 21) && k == 0) s.phrase(r, kCounter, iBell, kMelodyW, 30);
                if (p == 21 && k == 0) s.phrase(r, kLead, iFlute, kMelodyW, 32, 12);
                if (p >= 22) for (int i = 0; i < 16; i += 2) s.hit(r + i + 1, kPerc, iShaker, 18);
                if (p == 23) {
                    s.hit(r, kSnare, iConga, 26);
                    s.hit(r + 6, kSnare, iConga, 22);
                    s.hit(r + 10, kSnare, iConga, 24);
                }
            } else if (p < 27) {  // scene 7: the groove returns
                const Chord &c = kThemeB[ck];
                if (p == 24 && k == 0) s.off(r, kWind);
                fourOnTheFloor(s, r);
                backbeat(s, r, kSnare, iSnare, 42);
                s.hit(r + 7, kSnare, iRim, 26);
                offbeatHats(s, r, 36);
                syncopatedBass(s, r, c, 50);
                s.pads(r, c, iOrgan, 24);
                for (int i : {0, 6, 10}) s.play(r + i, kArp, c.pad[1] + 12, iEPiano, 30);
                if (k == 0) s.phrase(r, kLead, iLeadSaw, kMelodyB, 36, -12);
                if (p == 26 && k == 0) s.phrase(r, kCounter, iMallet, kMelodyB, 28);
                if (p == 25 && k == 0) s.hit(r, kFx, iSplash, 40);
            } else if (p < 30) {  // scene 8: the climax
                const Chord &c = kThemeA[ck];
                fourOnTheFloor(s, r);
                backbeat(s, r, kSnare, iSnare, 48);
                sixteenthHats(s, r, 34);
                s.hit(r + 14, kPerc, iOpenHat, 30);
                eighthBass(s, r, c, iBass, 48);
                s.pads(r, c, iStrings, 34);
                s.play(r, kVoice, c.pad[1] + 12, iChoir, 26);
                arpeggio(s, r, c, 1, 22, 24);
                if (k == 0) s.phrase(r, kLead, iLeadSaw, p == 28 ? kMelodyA2 : kMelodyA, 42, 12);
                if (k == 0) s.phrase(r, kCounter, iBell, kMelodyB, 24, -12);
                if (k == 2) s.hit(r, kFx, iSplash, 36);
            } else {  // scene 9: the outro thins out
                const Chord &c = kThemeA[ck];
                if (p == 30) {
                    fourOnTheFloor(s, r, 56);
                    backbeat(s, r, kSnare, iSnare, 40);
                    offbeatHats(s, r, 30);
                    eighthBass(s, r, c, iBass, 42);
                    if (k == 0) s.phrase(r, kCounter, iBell, kMelodyA, 38);
                    if (k == 0) {
                        s.off(r, kLead);
                        s.off(r, kVoice);
                    }
                } else {
                    s.play(r, kBass, c.bass + 12, iSubBass, 42);
                }
                if (p == 31) {
                    s.hit(r, kKick, iKick, 48);
                    s.hit(r + 8, kKick, iKick, 44);
                    arpeggio(s, r, c, 2, 22);
                    if (k == 0) s.phrase(r, kLead, iFlute, kMelodyA, 30);
                }
                if (p == 32) {
                    s.play(r, kCounter, c.pad[2] + 12, iChime, 32);
                    s.play(r + 8, kCounter, c.pad[0] + 24, iChime, 24);
                }
                s.pads(r, c, iWarmPad, 36);
            }
        }
    }
    // Into the last chord: a reverse cymbal swells over the final bar.
    s.hit(endRow - kBar, kFx, iReverseCymbal, 44);

    // The scene ends: one crash each, nowhere else.
    for (int scene = 0; scene < kSceneCount; ++scene) s.hit(sceneEndRow(scene), kCrash, iCrash, 50);

    // The last chord, A minor with an added B, rings out and fades.
    const int r = endRow;
    s.hit(r, kKick, iKick, 60);
    s.hit(r, kFx, iImpact, 50);
    s.pads(r, Am, iStrings, 40);
    s.play(r, kBass, N("A-1"), iSubBass, 50);
    s.play(r, kVoice, N("B-4"), iChoir, 32);
    s.play(r, kArp, N("E-5"), iGlassPad, 30);
    s.play(r, kCounter, N("A-5"), iBell, 40);
    s.play(r, kLead, N("A-4"), iWarmPad, 30);
    for (int ch : {kPad1, kPad2, kPad3, kBass, kVoice, kArp, kLead, kWind}) s.off(r + 24, ch);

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
