// The soundtrack's writing tools, shared by its sections: the song grid, chords and the plans
// they make, bass lines, melodies and the lines that answer them, grooves, fills and the parts
// that colour a chord.
#pragma once

#include "music.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace gen::score {

constexpr int kBar = 16;

// Instruments, by number.
enum Ins {
    iCrash = 1,
    iKick,
    iSnare,
    iClosedHat,
    iOpenHat,
    iRide,
    iShaker,
    iLowTom,
    iHighTom,
    iBass,
    iSubBass,
    iPluckBass,
    iWarmPad,
    iGlassPad,
    iStrings,
    iChoir,
    iLeadSaw,
    iLeadSquare,
    iArp,
    iBell,
    iEPiano,
    iMallet,
    iChime,
    iOrgan,
    iBrass,
    iFlute,
    iRiser,
    iReverseCymbal,
    iImpact,
    iWaterDrop,
    iWind,
    iSplash,
    iRim,
    iConga,
    iZap,
    iClap
};

// XM effect letters used by the parts.
enum : int {
    fxArpeggio = 0x0,
    fxPortaUp = 0x1,
    fxPortaDown = 0x2,
    fxSlide = 0x3,
    fxVibrato = 0x4,
    fxTremolo = 0x7,
    fxPan = 0x8,
    fxOffset = 0x9,
    fxVolSlide = 0xA,
    fxExtended = 0xE,
    fxPanSlide = 0x19
};
constexpr int kRetrigger = 0x90, kNoteCut = 0xC0, kNoteDelay = 0xD0; // with fxExtended

// XM note from a name such as "A-3" or "C#4" (C-4 is middle C).
int N(const char *name);

// A chord: its bass note (octave 1 or 2: an inversion where it is not the root) and three
// voices around middle C.
struct Chord {
    int bass;
    std::array<int, 3> pad;
    unsigned tones() const; // pitch-class bits (bit 0 = C) of the bass and the voices
};
Chord shifted(const Chord &c, int semitones); // the bass kept within E-1..D#2

// A chord held for `rows` rows from `row`, rows counted from the section's start.
struct Slot {
    int row, rows;
    Chord chord;
};
using Plan = std::vector<Slot>;
// Chords with their lengths in rows, one after another.
Plan plan(std::initializer_list<std::pair<Chord, int>> chords);
Plan operator+(Plan a, const Plan &b);
const Slot &slotAt(const Plan &p, int row); // the last slot for rows past the end
Plan transposed(const Plan &p, int semitones);
// `count` bars of a plan from bar `first`, its rows counted from there.
Plan bars(const Plan &p, int first, int count);

// The pitch classes of a key's scale, and the scale a chord borrows from it: a chord tone
// outside the key (the raised seventh of a minor key, say) stands in for its neighbours.
struct Key {
    unsigned scale;
    unsigned under(const Chord &c) const;
};
Key minorKey(int tonic);
Key majorKey(int tonic);

struct Note {
    int at, note, length;
};
using Phrase = std::vector<Note>; // `at` counts rows from the phrase's start

// How a melody is played: slides into close notes, vibrato late in long ones, an echo elsewhere.
struct Style {
    bool slides = false; // a step of up to a fourth from a held note glides (3xx)
    int vibrato = 0;     // 4xy on the second half of notes of eight rows or more; 0 for none
    int pan = -1;        // panning set on the first note (0..255), -1 to leave
    int echo = -1;       // channel of the echo, -1 for none
    int echoDelay = 3;   // rows (a dotted eighth)
    int echoPan = 128;
    int echoVolume = 45; // percent of the melody's volume
};

// The song as a grid of rows by channels, written by the parts and cut into 64-row patterns.
class Song {
public:
    explicit Song(int rows);

    xm::Cell &at(int row, int ch);
    int rows() const { return rows_; }
    // Each pattern's level in percent: the volumes of its notes are scaled by it.
    void levels(std::vector<int> percent) { levels_ = std::move(percent); }
    // A note with an instrument at volume 0..64 (before the section level and the mix gain).
    void play(int row, int ch, int note, int ins, int volume, int effect = 0, int param = 0);
    // A note that gives way to another: `percent` of the volume the section would give it.
    void playUnder(int row, int ch, int note, int ins, int volume, int percent, int effect = 0, int param = 0);
    void hit(int row, int ch, int ins, int volume, int effect = 0, int param = 0);
    // An effect on a cell, kept only where the cell has none yet.
    void fx(int row, int ch, int effect, int param);
    void off(int row, int ch);
    // Volume slides over `rows` rows after `row`: up by `up` or down by `down` per tick.
    void slideVolume(int row, int ch, int rows, int up, int down);
    void phrase(int row0, int ch, int ins, const Phrase &p, int volume, int transpose = 0, const Style &st = {});

    // The patterns. A note that follows a still-sounding note of the same instrument on its
    // channel leaves the instrument out, so the channel keeps its panning and envelope (FT2
    // resets both only where an instrument is named); the marker channels always name theirs.
    xm::Module module() const;

private:
    static int scaled(int volume, int level);

    int rows_;
    std::vector<int> levels_;
    std::vector<xm::Cell> cells_;
};

// ---- grooves and fills; r is a bar's first row ----

// A bar of drum hits from a grid of 16 rows: 'x' full, 'o' 70 %, '-' a 40 % ghost, 'd' a ghost
// two ticks late, '.' nothing.
void beat(Song &s, int r, int ch, int ins, const char *grid, int volume);
// Toms falling in pitch (2xx) from row `from` of the bar.
void tomFill(Song &s, int r, int from = 8, int volume = 18);
// A snare roll from row `from`: notes retriggered ever faster (E9x), getting louder.
void snareRoll(Song &s, int r, int from = 8, int volume = 18);
// Kick and snare trading sixteenths over the bar's last beat, into the next bar.
void breakFill(Song &s, int r, int volume);

// ---- harmony ----

// The chord on three channels, voices spread left, centre and right where `spread` is given
// (on a section's first chord; the channels keep it).
void pads(Song &s, int row, const Chord &c, int ins, int volume, int spread = -1);
// Each slot of a plan on the pads, from row r0.
void padPlan(Song &s, int r0, const Plan &p, int ins, int volume, int spread);
// The pads give way to the kick, as under a side-chained compressor: on every beat of `bars`
// bars from row r0 their volume dips to `percent` of `volume` and comes back on the next row.
void pump(Song &s, int r0, int bars, int volume, int percent = 50);
// Chord tones rising and falling, one every `step` rows, through the plan; `sweep` pans the
// bar's first note across the stereo field.
void arpeggio(Song &s, int r0, const Plan &p, int bars, int step, int volume, int ins = iArp, int octave = 12,
              bool sweep = false);
// The root of each chord on a square lead, cycling through its triad (0xy), on the beats.
void chipChords(Song &s, int r0, const Plan &p, int bars, int volume, int ch);
// Short brass stabs on the offbeats, cut after three ticks.
void stabs(Song &s, int r, const Chord &c, int volume, int ch, const char *grid);

// ---- bass ----

enum class BassStyle {
    held,  // a note for each chord, a walk-up into the next in the last beat of every other
    pulse, // dotted quarters: the bass, the fifth, a passing note
    walk,  // quarters through the chord, the last one a step from the next chord's bass
    drive, // eighths with the octave, a passing eighth into the turn
    synco, // a syncopated figure of the bass, its fifth and octave, and an approach
};
// The bass through a plan from row r0, an octave above the chords' own basses times `octave`.
void bassLine(Song &s, int r0, const Plan &p, const Key &k, BassStyle style, int ins, int volume, int octave, int seed);

// ---- melody ----

using Rhythm = std::vector<std::pair<int, int>>; // (row, length) of each note within a bar

struct Line {
    int low, high; // register, XM notes
    int start;     // where the line sets out from
    int nctEvery;  // an appoggiatura or suspension on every nth strong-beat note; 0 for none
    int seed;
};
// Pitches for the given onsets (rows from the plan's start, lengths): chord tones on the strong
// beats (a bar's first and ninth rows) but for the planned leaning tones, which resolve by step
// on the next note; steps through the key between, rising through the first half of each
// four-bar phrase and falling through the second; the last note of a phrase on the root or the
// third.
Phrase pitch(const Rhythm &onsets, const Plan &p, const Key &k, const Line &line);
// A rhythm of `bars` bars from a list of bar rhythms (index per bar, -1 for a bar of rest).
Rhythm rhythm(const std::vector<Rhythm> &cells, const std::vector<int> &bars);
// A line that answers `lead` in its rests (of six rows or more), after a breath.
Rhythm answerRhythm(const Phrase &lead, int rows, int seed);

// The main theme's head, a bar long: from a chord tone down two steps to another and back up,
// x, x-2, x-4, x-2, x, in the rhythm 6 2 4 2 2, where x is the chord's fifth (its third over a
// major chord), so that both strong beats fall on chord tones in any key. `near` picks the
// octave.
Phrase head(const Chord &c, int near);
// The line with the notes of bar `bar` (counted from the line's start) replaced by the head over
// `c`; a note from before that would ring into the bar is cut at its start.
void putHead(Phrase &line, int bar, const Chord &c, int near);

} // namespace gen::score
