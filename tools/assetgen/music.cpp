// The soundtrack, composed on a grid of rows (0.12 s each) and cut into 64-row patterns, one
// function per scene's section over the shared tools of music_parts.cpp. 125 BPM, speed 6.
//
// Each section has a harmony of its own:
//   1 intro, A minor: the bass falls A G F E under Am, Am/G, Fmaj7, E; it builds from a glass
//     swell to a beat, with a chime line that a flute comes to answer;
//   2 theme A, A minor: Am Dm G C, then F B° E Am and a turn of two chords a bar to a half
//     cadence; a walking bass, a saw lead answered by chimes;
//   3 theme B, C major: a falling bass C G/B Am Em/G, F C/E Dm G, and A major as the door to
//     D minor; bells answered by a mallet;
//   4 the drive, D minor: Dm B♭ F C in driving eighths, a square riff, A7 into the next;
//   5 a breakdown (chords held two bars each) and a new groove on D C B♭ A, D minor;
//   6 water, F major: sevenths held over two bars, a bell tune and a flute that answers;
//   7 the groove again, A minor: theme B's rhythm over a chromatic fall A G F♯ E (Am C/G D/F♯),
//     F♯7 at its end opening B minor;
//   8 the climax: theme A a whole tone up, in B minor, with a new last phrase back to E;
//   9 the outro, A minor: Am Fmaj7 Dm7 E, thinning out, a cadence F G E and a last A minor
//     chord struck two seconds before the end that dies away into the fade.
//
// One main theme runs through the sections: its head, a bar that falls two steps from a chord
// tone and turns back (E D C D E over A minor; head() in music_parts.cpp), hinted by the intro's
// chimes, stated by theme A's saw, carried by the bells, the mallet, the flute and the grooves'
// leads over their own chords, in octaves at the climax and last over the final chord.
//
// The marker instruments hold the demo's timing: the crash (instrument 1) on each scene's last
// row + 1 and nowhere else, the clap (36) on the flashing beats of scenes 1 to 4.
#include "music.h"

#include "music_local.h"
#include "synth.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>

namespace gen {

using namespace score;

namespace {

// ---- chords: a bass (octave 1 or 2) and three voices around middle C ----
const Chord Am{N("A-1"), {N("A-3"), N("C-4"), N("E-4")}};
const Chord AmG{N("G-1"), {N("A-3"), N("C-4"), N("E-4")}};
const Chord AmC{N("C-2"), {N("A-3"), N("C-4"), N("E-4")}};
const Chord Am7{N("A-1"), {N("G-3"), N("C-4"), N("E-4")}};
const Chord A{N("A-1"), {N("A-3"), N("C#4"), N("E-4")}};
const Chord A7{N("A-1"), {N("G-3"), N("C#4"), N("E-4")}};
const Chord Bb{N("A#1"), {N("A#3"), N("D-4"), N("F-4")}};
const Chord Bbmaj7{N("A#1"), {N("A-3"), N("D-4"), N("F-4")}};
const Chord Bdim{N("B-1"), {N("A-3"), N("D-4"), N("F-4")}};
const Chord C{N("C-2"), {N("G-3"), N("C-4"), N("E-4")}};
const Chord CG{N("G-1"), {N("G-3"), N("C-4"), N("E-4")}};
const Chord CE{N("E-1"), {N("G-3"), N("C-4"), N("E-4")}};
const Chord Cmaj7{N("C-2"), {N("G-3"), N("B-3"), N("E-4")}};
const Chord Dm{N("D-2"), {N("A-3"), N("D-4"), N("F-4")}};
const Chord DmF{N("F-1"), {N("A-3"), N("D-4"), N("F-4")}};
const Chord Dm7{N("D-2"), {N("F-3"), N("A-3"), N("C-4")}};
const Chord DFs{N("F#1"), {N("F#3"), N("A-3"), N("D-4")}};
const Chord E{N("E-1"), {N("G#3"), N("B-3"), N("E-4")}};
const Chord E7{N("E-1"), {N("G#3"), N("B-3"), N("D-4")}};
const Chord Esus4{N("E-1"), {N("A-3"), N("B-3"), N("E-4")}};
const Chord Em{N("E-1"), {N("G-3"), N("B-3"), N("E-4")}};
const Chord EmG{N("G-1"), {N("G-3"), N("B-3"), N("E-4")}};
const Chord Em7{N("E-1"), {N("G-3"), N("B-3"), N("D-4")}};
const Chord F{N("F-1"), {N("A-3"), N("C-4"), N("F-4")}};
const Chord Fmaj7{N("F-1"), {N("A-3"), N("C-4"), N("E-4")}};
const Chord Fs7{N("F#1"), {N("E-3"), N("A#3"), N("C#4")}};
const Chord G{N("G-1"), {N("G-3"), N("B-3"), N("D-4")}};
const Chord GB{N("B-1"), {N("G-3"), N("B-3"), N("D-4")}};
const Chord Gsus4{N("G-1"), {N("G-3"), N("C-4"), N("D-4")}};
const Chord Gm{N("G-1"), {N("A#3"), N("D-4"), N("G-4")}};
const Chord GmBb{N("A#1"), {N("G-3"), N("A#3"), N("D-4")}};

constexpr int kA = 9, kC = 0, kD = 2, kF = 5; // pitch classes of the keys' tonics
constexpr int k1 = 16, k2 = 32, kHalf = 8;    // rows: a bar, two bars, half a bar

// Theme A: Am Dm G C | F B° E Am. It comes back a whole tone up at the climax.
const Plan kThemeA =
    plan({{Am, k1}, {Dm, k1}, {G, k1}, {C, k1}, {F, k1}, {Bdim, k1}, {E, kHalf}, {E7, kHalf}, {Am, k1}});

// The rhythms of the two themes' melodies, a bar each: rests and syncopation leave room for
// the line that answers.
const std::vector<Rhythm> kThemeARhythms = {
    {{0, 6}, {6, 2}, {8, 4}, {12, 2}, {14, 2}}, {{0, 4}, {4, 2}, {6, 2}},
    {{2, 2}, {4, 4}, {8, 2}, {10, 6}},          {{0, 8}, {8, 2}, {11, 3}},
    {{0, 3}, {3, 3}, {6, 2}, {8, 8}},           {{0, 12}},
};
const std::vector<int> kThemeABars = {0, 1, 2, 1, 4, 1, 3, 5, 0, 2, 4, 5};
const std::vector<Rhythm> kThemeBRhythms = {
    {{0, 2}, {2, 2}, {4, 4}, {8, 2}, {10, 6}},
    {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 8}},
    {{0, 4}, {4, 4}},
    {{0, 6}, {6, 2}, {8, 2}, {10, 2}, {12, 4}},
    {{3, 3}, {6, 2}, {8, 8}},
};
const std::vector<int> kThemeBBars = {0, 2, 1, 4, 3, 2, 0, 4, 1, 2, 3, 2};

// The snare's backbeat, with ghost notes that vary from bar to bar.
const char *const kBackbeats[4] = {"....x.......x...", "....x..-....x...", "....x.......x..-", "....x..-..-.x..."};

const Style kLeadStyle{
    .slides = true, .vibrato = 0x32, .pan = 112, .echo = kLeadEcho, .echoPan = 210, .echoVolume = 40};
const Style kFluteStyle{
    .slides = true, .vibrato = 0x32, .pan = 100, .echo = kLeadEcho, .echoPan = 190, .echoVolume = 40};
const Style kBellStyle{.pan = 176, .echo = kCounterEcho, .echoPan = 60, .echoVolume = 45};

// A chord swelling in from a third of its volume over `rows` rows.
void padsSwell(Song &s, int row, const Chord &c, int ins, int volume, int rows)
{
    pads(s, row, c, ins, volume / 3, 72);
    const int perRow = std::max(1, (volume - volume / 3) * 19 / 10 / rows);
    for (int v = 0; v < 3; ++v)
        s.slideVolume(row, kPad1 + v, rows, std::min(15, (perRow + 4) / 5), 0);
}

// The flashing beats of scenes 1 to 4 (the clap): the demo flashes on each.
void flash(Song &s, int row, int volume) { s.hit(row, kClap, iClap, volume); }
void flashBackbeat(Song &s, int r, int volume)
{
    flash(s, r + 4, volume);
    flash(s, r + 12, volume);
}

// A pseudo-random but fixed choice, for the water drops.
int scatter(int a, int b) { return ((a * 7919 + b * 104729 + 12345) >> 3) % 1000; }

// ---- the sections; r0 is the section's first row ----

void introScene(Song &s, int r0)
{
    const Plan p = plan({{Am, k2}, {Fmaj7, k1}, {E, k1}}) +
                   plan({{Am, k1}, {AmG, k1}, {Fmaj7, k1}, {Esus4, kHalf}, {E, kHalf}}) +
                   plan({{Am, k1}, {AmG, k1}, {Fmaj7, kHalf}, {DmF, kHalf}, {E, k1}}) +
                   plan({{Am, k1}, {AmG, k1}, {Fmaj7, k1}, {E, k1}});
    const Key key = minorKey(kA);
    s.play(r0, kWind, N("C-4"), iWind, 40);
    padsSwell(s, r0, Am, iGlassPad, 34, 12);
    for (std::size_t i = 1; i < p.size(); ++i)
        pads(s, r0 + p[i].row, p[i].chord, p[i].row < 8 * k1 ? iGlassPad : iWarmPad, p[i].row < 4 * k1 ? 34 : 42);
    // A chime line from the start; from the third pattern a flute sings and the chimes answer.
    const Rhythm chimes =
        rhythm({{{0, 6}, {6, 2}, {10, 6}}, {{0, 12}}, {{2, 2}, {4, 4}, {8, 8}}, {{0, 4}, {4, 4}, {8, 8}}},
               {0, 1, 2, 1, 3, 0, 2, 1});
    // The main theme's head is hinted by the chimes, then sung by the flute.
    Phrase chimeLine =
        pitch(chimes, p, key, {.low = N("C-5"), .high = N("A-5"), .start = N("E-5"), .nctEvery = 0, .seed = 3});
    putHead(chimeLine, 4, Am, N("E-5"));
    s.phrase(r0, kCounter, iChime, chimeLine, 34, 0, {.pan = 70});
    const Plan fromBar8 = bars(p, 8, 8);
    const Rhythm sung =
        rhythm({{{0, 6}, {6, 2}, {8, 6}}, {{0, 4}, {4, 4}}, {{2, 2}, {4, 2}, {6, 2}, {8, 8}}, {{0, 12}}},
               {0, 1, 2, 3, 0, 1, 2, 3});
    Phrase flute =
        pitch(sung, fromBar8, key, {.low = N("E-4"), .high = N("C-5"), .start = N("A-4"), .nctEvery = 5, .seed = 11});
    putHead(flute, 0, Am, N("E-5"));
    putHead(flute, 4, Am, N("E-5"));
    s.phrase(r0 + 8 * k1, kLead, iFlute, flute, 30, 0, kFluteStyle);
    s.phrase(r0 + 8 * k1, kCounterEcho, iChime,
             pitch(answerRhythm(flute, 8 * k1, 4), fromBar8, key,
                   {.low = N("E-5"), .high = N("C-6"), .start = N("G-5"), .nctEvery = 0, .seed = 5}),
             26, 0, {.pan = 200});

    bassLine(s, r0 + 4 * k1, bars(p, 4, 4), key, BassStyle::held, iSubBass, 46, 0, 1);
    bassLine(s, r0 + 8 * k1, fromBar8, key, BassStyle::pulse, iSubBass, 48, 0, 2);
    arpeggio(s, r0 + 4 * k1, bars(p, 4, 4), 4, 4, 22);
    arpeggio(s, r0 + 8 * k1, fromBar8, 4, 2, 26);
    arpeggio(s, r0 + 12 * k1, bars(p, 12, 4), 4, 1, 30);
    s.hit(r0 + 7 * k1 + 8, kFx, iReverseCymbal, 30);
    s.hit(r0 + 12 * k1, kFx, iRiser, 30);

    for (int bar = 8; bar < 16; ++bar) { // the beat comes in at the third pattern
        const int r = r0 + bar * k1;
        if (bar < 12) {
            beat(s, r, kKick, iKick, bar == 11 ? "x.......x.....x." : "x.......x.......", 52);
            beat(s, r, kHat, iClosedHat, bar % 2 ? "..d...d...d...d." : "..d...d...d.....", 24 + 3 * (bar - 8));
        } else {
            beat(s, r, kKick, iKick, bar == 14 ? "x...x...x...x.x." : "x...x...x...x...", 52);
            beat(s, r, kHat, iClosedHat, bar == 13 ? "..x...x...x.o..." : "..x...x...x...x.", 36);
            beat(s, r, kPerc, iShaker, bar < 14 ? ".d.d.d.d.d.d.d.d" : ".d.d.d.d.d.d.ddd", 24);
        }
        flash(s, r + 12, 44);
    }
    snareRoll(s, r0 + 15 * k1);
}

void themeAScene(Song &s, int r0)
{
    const Plan p =
        kThemeA + plan({{F, kHalf}, {G, kHalf}, {Em, kHalf}, {Am, kHalf}, {DmF, k1}, {Esus4, kHalf}, {E, kHalf}});
    const Key key = minorKey(kA);
    padPlan(s, r0, p, iWarmPad, 36, 72);
    pump(s, r0, 12, 36);
    bassLine(s, r0, p, key, BassStyle::walk, iBass, 46, 0, 3);
    // The main theme stated: its head opens the first and second phrases and comes back on G.
    Phrase lead = pitch(rhythm(kThemeARhythms, kThemeABars), p, key,
                        {.low = N("A-4"), .high = N("A-5"), .start = N("E-5"), .nctEvery = 6, .seed = 1});
    putHead(lead, 0, Am, N("E-5"));
    putHead(lead, 2, G, N("B-4"));
    putHead(lead, 4, F, N("A-5"));
    s.phrase(r0, kLead, iLeadSaw, lead, 42, 0, kLeadStyle);
    s.phrase(r0, kCounter, iChime,
             pitch(answerRhythm(lead, 12 * k1, 1), p, key,
                   {.low = N("E-4"), .high = N("E-5"), .start = N("C-5"), .nctEvery = 0, .seed = 2}),
             26, 0, kBellStyle);
    arpeggio(s, r0 + 8 * k1, bars(p, 8, 4), 4, 2, 24);
    for (int bar = 0; bar < 12; ++bar) {
        const int r = r0 + bar * k1;
        if (bar != 6) // bar 6 drops the kick
            beat(s, r, kKick, iKick, bar % 4 == 1 ? "x...-...x...-.x." : "x...-...x...-...", 56);
        beat(s, r, kSnare, iSnare, kBackbeats[bar % 4], 48);
        beat(s, r, kHat, iClosedHat, bar >= 8 ? "o-x---x-o-x---xd" : "o.x.-.x.o.x.-.x-", 38);
        beat(s, r, kPerc, iConga, bar % 2 ? "x..o..x...x..o.." : "x..o..o...x.....", 26); // the second rhythm
        s.hit(r + 14, kPerc2, iOpenHat, 24);
        flashBackbeat(s, r, 30); // the clap is layered under the snare
    }
    s.hit(r0 + 4 * k1, kFx, iSplash, 26);
    s.hit(r0 + 3 * k1 + 8, kFx, iReverseCymbal, 30);
    breakFill(s, r0 + 3 * k1, 28);
    snareRoll(s, r0 + 7 * k1, 12, 24);
    tomFill(s, r0 + 11 * k1);
}

void themeBScene(Song &s, int r0)
{
    const Plan p = plan({{C, k1},
                         {GB, k1},
                         {Am, k1},
                         {EmG, k1},
                         {F, k1},
                         {CE, k1},
                         {Dm, kHalf},
                         {Dm7, kHalf},
                         {G, k1},
                         {C, k1},
                         {GB, k1},
                         {F, kHalf},
                         {G, kHalf},
                         {A, k1}});
    const Key key = majorKey(kC);
    padPlan(s, r0, p, iGlassPad, 40, 90);
    pump(s, r0, 12, 40);
    bassLine(s, r0, p, key, BassStyle::walk, iPluckBass, 50, 0, 5);
    Phrase bells = pitch(rhythm(kThemeBRhythms, kThemeBBars), p, key,
                         {.low = N("E-5"), .high = N("E-6"), .start = N("G-5"), .nctEvery = 6, .seed = 2});
    putHead(bells, 8, C, N("E-5"));
    s.phrase(r0, kLead, iBell, bells, 34, 0, kBellStyle);
    s.phrase(r0, kCounter, iMallet,
             pitch(answerRhythm(bells, 12 * k1, 2), p, key,
                   {.low = N("C-4"), .high = N("C-5"), .start = N("G-4"), .nctEvery = 0, .seed = 4}),
             30, 0, {.pan = 70});
    arpeggio(s, r0, p, 12, 2, 26, iArp, 12, true);
    for (int bar = 0; bar < 12; ++bar) {
        const int r = r0 + bar * k1;
        beat(s, r, kKick, iKick, bar % 4 == 2 ? "x..x..x...x....." : "x...x...x...x...", 54);
        beat(s, r, kSnare, iSnare, bar % 2 ? "....o.......o..-" : "....o.......o...", 40);
        beat(s, r, kHat, iClosedHat, bar % 2 ? "o.x.o.x-o.x.o.x." : "o.x.o.x.o.x.o.x.", 34);
        beat(s, r, kPerc, iShaker, bar % 4 == 3 ? ".d.d.d.d.d.d.ddd" : ".d.d.d.d.d.d.d.d", 28);
        flashBackbeat(s, r, 32);
    }
    flash(s, r0 + 7 * k1 + 15, 36);
    beat(s, r0 + 3 * k1, kPerc2, iConga, "........x.x.xxx.", 30);
    tomFill(s, r0 + 7 * k1, 10, 36);
    snareRoll(s, r0 + 11 * k1, 10, 20);
}

void driveScene(Song &s, int r0)
{
    const Plan p = plan({{Dm, k1},
                         {Bb, k1},
                         {F, k1},
                         {C, k1},
                         {Dm, k1},
                         {Bb, k1},
                         {Gm, kHalf},
                         {GmBb, kHalf},
                         {A, k1},
                         {Dm, k1},
                         {Bb, k1},
                         {F, kHalf},
                         {C, kHalf},
                         {A7, k1}});
    const Key key = minorKey(kD);
    padPlan(s, r0, p, iStrings, 36, 80);
    pump(s, r0, 12, 36);
    bassLine(s, r0, p, key, BassStyle::drive, iBass, 48, 0, 7);
    const std::vector<Rhythm> riff = {
        {{0, 2}, {3, 2}, {6, 2}, {8, 3}, {11, 2}, {14, 2}},
        {{0, 2}, {3, 3}, {6, 4}},
        {{2, 2}, {4, 2}, {6, 2}, {8, 6}, {14, 2}},
        {{0, 6}, {6, 2}, {8, 2}, {10, 2}, {12, 4}},
    };
    Phrase lead = pitch(rhythm(riff, {0, 1, 2, 3, 0, 1, 2, 1, 3, 2, 0, 1}), p, key,
                        {.low = N("A-4"), .high = N("A-5"), .start = N("D-5"), .nctEvery = 6, .seed = 3});
    putHead(lead, 8, Dm, N("A-5"));
    s.phrase(r0, kLead, iLeadSquare, lead, 40, 0,
             {.slides = true, .vibrato = 0x32, .pan = 100, .echo = kLeadEcho, .echoPan = 200, .echoVolume = 40});
    Phrase mallet = pitch(answerRhythm(lead, 12 * k1, 3), p, key,
                          {.low = N("D-4"), .high = N("D-5"), .start = N("A-4"), .nctEvery = 0, .seed = 6});
    putHead(mallet, 4, Dm, N("A-4"));
    s.phrase(r0, kCounter, iMallet, mallet, 24, 0, {.pan = 60});
    chipChords(s, r0 + 4 * k1, bars(p, 4, 4), 4, 26, kCounterEcho);
    const char *stab[3] = {"..x...x...x.....", "..x..x....x..x..", ".....x.x...x...."};
    for (int bar = 8; bar < 12; ++bar)
        stabs(s, r0 + bar * k1, slotAt(p, bar * k1).chord, 26, kCounterEcho, stab[bar % 3]);
    const char *hats[4] = {"x.x.-.xdx.x.-.o.", "x.xd-.x.x.xd-.x.", "x.x.-.x.x.xd-.o.", "x.xd-.x.x.x....."};
    for (int bar = 0; bar < 12; ++bar) {
        const int r = r0 + bar * k1;
        beat(s, r, kKick, iKick, bar % 2 ? "x...-...x..xo..." : "x...-...x...-...", 56);
        beat(s, r, kSnare, iSnare, kBackbeats[(bar + 1) % 4], 50);
        beat(s, r, kHat, iClosedHat, hats[bar % 4], 34);
        beat(s, r, kPerc, iRim, bar % 4 == 1 ? "...x..x....x.x.." : "...x..x....x....", 26); // the second rhythm
        flashBackbeat(s, r, 32);
    }
    s.hit(r0 + 4 * k1, kFx, iSplash, 26);
    s.hit(r0 + 6 * k1, kFx, iZap, 30, fxPortaDown, 0x04);
    snareRoll(s, r0 + 3 * k1, 12, 26);
    breakFill(s, r0 + 7 * k1, 28);
    tomFill(s, r0 + 11 * k1);
}

void breakdownScene(Song &s, int r0)
{
    const Plan slow = plan({{Dm, k2}, {Bbmaj7, k2}, {Gm, k2}, {A, k1}, {A7, k1}});
    const Plan groove = plan({{Dm, k1},
                              {AmC, k1},
                              {GmBb, k1},
                              {A, k1},
                              {Dm, k1},
                              {AmC, k1},
                              {GmBb, k1},
                              {A7, k1},
                              {Dm, k1},
                              {AmC, k1},
                              {GmBb, k1},
                              {A, k1},
                              {Dm, k1},
                              {AmC, k1},
                              {Bb, kHalf},
                              {C, kHalf},
                              {A, kHalf},
                              {A7, kHalf}});
    const Plan p = slow + groove;
    const Key key = minorKey(kD);
    const int rg = r0 + 8 * k1; // the groove's first row
    s.hit(r0, kFx, iImpact, 54);
    s.off(r0, kLead);
    s.off(r0, kCounter);
    padsSwell(s, r0, Dm, iStrings, 40, 14);
    for (std::size_t i = 1; i < p.size(); ++i)
        pads(s, r0 + p[i].row, p[i].chord, iStrings, p[i].row < 8 * k1 ? 40 : 32);
    pump(s, rg, 16, 32);
    for (const Slot &sl : p)
        s.play(r0 + sl.row, kVoice, sl.chord.pad[2] + 12, iChoir, sl.row < 8 * k1 ? 30 : 24);
    s.fx(r0, kVoice, fxPan, 80);
    bassLine(s, r0, slow, key, BassStyle::held, iSubBass, 46, 0, 0);
    bassLine(s, rg, groove, key, BassStyle::synco, iBass, 44, 0, 9);
    arpeggio(s, r0, slow, 4, 4, 26, iEPiano);
    arpeggio(s, r0 + 4 * k1, bars(slow, 4, 4), 4, 2, 26);
    arpeggio(s, rg, groove, 16, 2, 22);

    // The flute sings over the held chords; in the groove a square lead, a mallet answering.
    const Rhythm sung = rhythm({{{0, 12}, {12, 4}}, {{0, 8}, {8, 8}}, {{4, 4}, {8, 8}}}, {-1, -1, -1, -1, 0, 1, 2, 0});
    Phrase flute =
        pitch(sung, slow, key, {.low = N("D-5"), .high = N("D-6"), .start = N("A-5"), .nctEvery = 4, .seed = 5});
    putHead(flute, 4, Gm, N("D-6"));
    s.phrase(r0, kLead, iFlute, flute, 32, 0,
             {.slides = true,
              .vibrato = 0x32,
              .pan = 100,
              .echo = kLeadEcho,
              .echoDelay = 6,
              .echoPan = 200,
              .echoVolume = 35});
    const std::vector<Rhythm> song = {
        {{0, 8}, {8, 4}, {12, 4}},
        {{0, 6}, {6, 2}, {8, 2}},
        {{2, 2}, {4, 2}, {6, 6}, {12, 4}},
        {{0, 4}, {4, 4}, {8, 3}, {11, 5}},
        {{0, 12}},
    };
    Phrase lead = pitch(rhythm(song, {0, 1, 2, 4, 3, 1, 0, 4, 2, 1, 3, 4, 0, 1, 2, 4}), groove, key,
                        {.low = N("D-5"), .high = N("D-6"), .start = N("F-5"), .nctEvery = 5, .seed = 7});
    for (int bar : {0, 4, 8, 12})
        putHead(lead, bar, Dm, N("A-5"));
    s.phrase(rg, kLead, iLeadSquare, lead, 40, 0, kLeadStyle);
    s.phrase(rg, kCounter, iMallet,
             pitch(answerRhythm(lead, 16 * k1, 5), groove, key,
                   {.low = N("D-4"), .high = N("D-5"), .start = N("A-4"), .nctEvery = 0, .seed = 8}),
             28, 0, {.pan = 60});

    for (int bar = 4; bar < 8; ++bar)
        beat(s, r0 + bar * k1, kKick, iKick, bar < 6 ? "x..............." : "x.......x.......", 48);
    snareRoll(s, r0 + 7 * k1, 4, 14);
    s.hit(r0 + 4 * k1, kFx, iRiser, 32);
    for (int bar = 0; bar < 16; ++bar) {
        const int r = rg + bar * k1;
        const bool breath = bar == 5; // the drums breathe out for a bar
        if (!breath) {
            beat(s, r, kKick, iKick, bar % 4 == 2 ? "x...-...x..x..x." : "x...-...x...-...", 56);
            beat(s, r, kSnare, iSnare, bar >= 8 ? "....x..-....x..." : "....x.......x...", 44);
            beat(s, r, kPerc2, iRim, bar % 2 ? ".......x.....x.." : ".......x........", 26); // the second rhythm
        }
        beat(s, r, kHat, iClosedHat, bar % 2 ? "o-x---x-o-x---xd" : "o.x.-.x.o.x--.x.", 36);
        beat(s, r, kPerc, iRide, "x...x...x...x...", bar >= 4 ? 20 : 14);
        if (bar % 4 == 3 && bar < 15)
            breakFill(s, r, 28);
    }
    s.hit(rg + 8 * k1, kFx, iSplash, 26);
    tomFill(s, rg + 15 * k1);
}

void waterScene(Song &s, int r0)
{
    const Plan p = plan({{Fmaj7, k2},
                         {Em7, k1},
                         {Am7, k1},
                         {Dm7, k2},
                         {Gsus4, kHalf},
                         {G, kHalf},
                         {Cmaj7, k1},
                         {Fmaj7, k2},
                         {Em7, k1},
                         {Am7, k1},
                         {Bbmaj7, k2},
                         {Am7, k1},
                         {Dm7, k1},
                         {Fmaj7, k1},
                         {G, k1},
                         {Esus4, k1},
                         {E, k1}});
    const Key key = majorKey(kF);
    s.off(r0, kLead);
    s.off(r0, kVoice);
    s.off(r0, kArp);
    s.play(r0, kWind, N("C-4"), iWind, 30);
    // Glass chords that shimmer (tremolo) over a soft sub bass.
    padPlan(s, r0, p, iGlassPad, 38, 96);
    for (int v = 0; v < 3; ++v)
        for (int i = 4; i < 20 * k1; i += 4)
            s.fx(r0 + i, kPad1 + v, fxTremolo, 0x42 + v * 0x10);
    bassLine(s, r0, p, key, BassStyle::held, iSubBass, 40, 0, 1);
    for (int bar = 0; bar < 20; ++bar) {
        const int r = r0 + bar * k1;
        const Chord &c = slotAt(p, bar * k1).chord;
        const int at[3][4] = {{0, 4, 8, 12}, {0, 6, 8, 12}, {0, 4, 10, 12}};
        for (int i = 0; i < 4; ++i) {
            const int note = c.pad[static_cast<std::size_t>(i % 3)] + (i == 3 ? 12 : 0);
            s.play(r + at[bar % 3][i], kArp, note, iEPiano, 30);
            if (bar >= 4)
                s.play(r + at[bar % 3][i] + 2, kArpEcho, note + 12, iEPiano, 14);
        }
        if (bar == 19)
            continue;
        for (int i = 0; i < 16; i += 2)
            if (scatter(r + i, 19 + bar / 4) < 160)
                s.play(r + i, kFx, N("C-4") + scatter(i, r) % 12, iWaterDrop, 26, fxPortaUp, 0x08);
    }
    s.fx(r0, kArp, fxPan, 72);
    s.fx(r0 + 4 * k1 + 2, kArpEcho, fxPan, 200);
    s.hit(r0 + 19 * k1, kFx, iReverseCymbal, 40); // into the next groove

    const std::vector<Rhythm> tune = {
        {{0, 12}, {12, 4}}, {{0, 16}}, {{0, 8}, {8, 8}}, {{4, 4}, {8, 8}}, {{0, 6}, {6, 2}, {8, 4}}};
    Phrase bell = pitch(rhythm(tune, {0, 1, 2, -1, 4, 1, 3, -1, 0, 2, 1, -1, 4, 3, 2, -1, 0, 1, 2, 1}), p, key,
                        {.low = N("A-4"), .high = N("A-5"), .start = N("E-5"), .nctEvery = 5, .seed = 9});
    putHead(bell, 0, F, N("A-5"));
    putHead(bell, 8, F, N("A-5"));
    s.phrase(r0, kLead, iBell, bell, 30, 0, kBellStyle);
    Phrase flute;
    for (const Note &n : pitch(answerRhythm(bell, 20 * k1, 9), p, key,
                               {.low = N("F-4"), .high = N("F-5"), .start = N("C-5"), .nctEvery = 0, .seed = 10}))
        if (n.at >= 4 * k1)
            flute.push_back(n);
    s.phrase(r0, kCounter, iFlute, flute, 30, 0, {.slides = true, .vibrato = 0x32, .pan = 150});
    for (int bar = 12; bar < 20; ++bar)
        beat(s, r0 + bar * k1, kPerc, iShaker, ".d.d.d.d.d.d.d.d", 18);
    for (int bar = 16; bar < 20; ++bar)
        beat(s, r0 + bar * k1, kPerc2, iConga, bar % 2 ? "x.....d...x....." : "x.....d...x..o..", 26);
}

void grooveScene(Song &s, int r0)
{
    const Plan p = plan({{Am, k1},
                         {CG, k1},
                         {DFs, k1},
                         {F, kHalf},
                         {E, kHalf},
                         {Am, k1},
                         {CG, k1},
                         {DFs, k1},
                         {DmF, kHalf},
                         {E7, kHalf},
                         {F, k1},
                         {G, k1},
                         {Em, k1},
                         {Fs7, k1}});
    const Key key = minorKey(kA);
    s.off(r0, kWind);
    padPlan(s, r0, p, iOrgan, 28, 40);
    pump(s, r0, 12, 28);
    bassLine(s, r0, p, key, BassStyle::synco, iPluckBass, 50, 0, 11);
    // Theme B's rhythm, reharmonised: a saw lead an octave under where the bells had it.
    Phrase lead = pitch(rhythm(kThemeBRhythms, kThemeBBars), p, key,
                        {.low = N("E-4"), .high = N("E-5"), .start = N("A-4"), .nctEvery = 6, .seed = 12});
    putHead(lead, 0, Am, N("E-5"));
    putHead(lead, 4, Am, N("E-5"));
    putHead(lead, 8, F, N("A-4"));
    s.phrase(r0, kLead, iLeadSaw, lead, 36, 0, kLeadStyle);
    s.phrase(r0, kCounter, iMallet,
             pitch(answerRhythm(lead, 12 * k1, 12), p, key,
                   {.low = N("A-4"), .high = N("A-5"), .start = N("E-5"), .nctEvery = 0, .seed = 13}),
             28, 0, kBellStyle);
    const int stab[3][3] = {{0, 6, 10}, {0, 3, 10}, {2, 6, 12}};
    for (int bar = 0; bar < 12; ++bar) {
        const int r = r0 + bar * k1;
        for (int i : stab[bar % 3])
            s.play(r + i, kArp, slotAt(p, bar * k1 + i).chord.pad[1] + 12, iEPiano, 30);
        beat(s, r, kKick, iKick, bar % 4 == 1 ? "x...-...x.x.-..." : "x...-...x...-...", 56);
        beat(s, r, kSnare, iSnare, "....x.......x...", 42);
        beat(s, r, kPerc, iRim, bar % 2 ? ".......x.......d" : ".......x........", 26); // the second rhythm
        beat(s, r, kHat, iClosedHat, bar == 0 ? "o.x.-.x.o.x.-.x." : "o-x---xdo-x---xd", 36);
    }
    s.fx(r0, kArp, fxPan, 64);
    s.hit(r0 + 4 * k1, kFx, iSplash, 26);
    breakFill(s, r0 + 3 * k1, 28);
    tomFill(s, r0 + 7 * k1, 12);
    snareRoll(s, r0 + 11 * k1);
}

void climaxScene(Song &s, int r0)
{
    // Theme A a whole tone up, in B minor, and a new last phrase that turns back to E.
    const Plan p = transposed(kThemeA, 2) + plan({{G, kHalf}, {A, kHalf}, {shifted(Am, 2), k1}, {C, k1}, {E, k1}});
    const Key key = minorKey(kA + 2);
    padPlan(s, r0, p, iStrings, 28, 96);
    pump(s, r0, 12, 28);
    for (const Slot &sl : p)
        s.play(r0 + sl.row, kVoice, sl.chord.pad[1] + 12, iChoir, 46);
    s.fx(r0, kVoice, fxPan, 176);
    bassLine(s, r0, p, key, BassStyle::drive, iBass, 48, 0, 13);
    arpeggio(s, r0, p, 12, 1, 18, iArp, 24, true);
    // The main theme triumphant: its head in octaves, the bells doubling the lead an octave down.
    Phrase lead = pitch(rhythm(kThemeARhythms, kThemeABars), p, key,
                        {.low = N("B-4"), .high = N("B-5"), .start = N("F#5"), .nctEvery = 6, .seed = 1});
    Phrase bells = pitch(answerRhythm(lead, 12 * k1, 14), p, key,
                         {.low = N("F#4"), .high = N("F#5"), .start = N("D-5"), .nctEvery = 0, .seed = 15});
    const int heads[4] = {0, 2, 4, 8};
    for (int bar : heads) {
        const Chord &c = slotAt(p, bar * k1).chord;
        putHead(lead, bar, c, N("F#5"));
        if (bar != 8)
            putHead(bells, bar, c, N("F#4"));
    }
    s.phrase(r0, kLead, iLeadSaw, lead, 42, 0, kLeadStyle);
    s.phrase(r0, kCounter, iBell, bells, 17, 0, kBellStyle);
    chipChords(s, r0, p, 4, 16, kCounterEcho);
    const char *hats[4] = {"x.x.-.xdx.x.-.o.", "x.x.-.x.x.xd-.x.", "x.xd-.x.x.x.-.o.", "x.x.-.xdx.x....."};
    for (int bar = 0; bar < 12; ++bar) {
        const int r = r0 + bar * k1;
        beat(s, r, kKick, iKick, bar % 4 == 2 ? "x...-...x..x.-.." : "x...-...x...-...", 56);
        beat(s, r, kSnare, iSnare, bar % 2 ? "....x..-....x.-." : "....x.......x...", 48);
        beat(s, r, kHat, iClosedHat, hats[bar % 4], 34);
        beat(s, r, kPerc, iRide, bar % 2 ? "x..x..x.x..x..x." : "x..x..x...x..x..", 22); // the second rhythm
        if (bar % 4 == 2)
            s.hit(r, kFx, iSplash, 28);
        if (bar % 4 != 3)
            beat(s, r, kPerc2, iOpenHat, "..x...x...x...o.", 38); // open hats on the offbeats
    }
    breakFill(s, r0 + 3 * k1, 28);
    snareRoll(s, r0 + 7 * k1, 8, 22);
    tomFill(s, r0 + 11 * k1);
}

// The outro thins out to a cadence, F G E, and A minor a bar before the last marker: struck on the
// last bar's first row and let die away over the demo's closing fade.
void outroScene(Song &s, int r0)
{
    const Plan p = plan({{Am, k1},
                         {Fmaj7, k1},
                         {Dm7, k1},
                         {E, k1},
                         {Am, k1},
                         {Fmaj7, k1},
                         {Dm7, kHalf},
                         {G, kHalf},
                         {Cmaj7, k1},
                         {F, k1},
                         {G, k1},
                         {Esus4, kHalf},
                         {E7, kHalf}});
    const Key key = minorKey(kA);
    padPlan(s, r0, p, iWarmPad, 36, 80);
    s.off(r0, kVoice);
    bassLine(s, r0, bars(p, 0, 4), key, BassStyle::walk, iBass, 42, 0, 16);
    const Plan late = bars(p, 4, 7);
    bassLine(s, r0 + 4 * k1, late, key, BassStyle::pulse, iSubBass, 44, 0, 17);
    Phrase bell = pitch(rhythm(kThemeARhythms, {0, 1, 2, 5, 4, 1, 3, 5, 5, 1, 5}), p, key,
                        {.low = N("A-4"), .high = N("A-5"), .start = N("E-5"), .nctEvery = 6, .seed = 1});
    putHead(bell, 0, Am, N("E-5"));
    putHead(bell, 4, Am, N("E-5"));
    s.phrase(r0, kLead, iFlute, bell, 30, 0, kFluteStyle);
    s.phrase(r0, kCounter, iBell,
             pitch(answerRhythm(bell, 11 * k1, 16), p, key,
                   {.low = N("C-5"), .high = N("C-6"), .start = N("E-5"), .nctEvery = 0, .seed = 17}),
             28, 0, kBellStyle);
    arpeggio(s, r0 + 4 * k1, late, 4, 2, 22);
    for (int bar = 0; bar < 11; ++bar) {
        const int r = r0 + bar * k1;
        if (bar < 4) {
            beat(s, r, kKick, iKick, "x...-...x...-...", 56);
            beat(s, r, kSnare, iSnare, "....x.......x...", 40);
            beat(s, r, kHat, iClosedHat, "..d...d...d...d.", 30);
            beat(s, r, kPerc, iShaker, bar == 3 ? ".d.d.d.d.d.d.ddd" : ".d.d.d.d.d.d.d.d", 20);
        } else if (bar < 8) {
            beat(s, r, kKick, iKick, bar == 7 ? "x.......x.....x." : "x.......x.......", 46);
            beat(s, r, kPerc, iShaker, ".d...d...d...d..", 18);
        } else {
            beat(s, r, kKick, iKick, "x...............", 40 + 4 * (bar - 8));
            beat(s, r, kHat, iClosedHat, bar == 10 ? "..x...x...x.x.x." : "..x...x...x...x.", 20 + 4 * (bar - 8));
        }
    }
    s.hit(r0 + 3 * k1 + 8, kFx, iReverseCymbal, 30);
    snareRoll(s, r0 + 10 * k1, 8, 16);
    tomFill(s, r0 + 10 * k1, 12, 30);
    s.hit(r0 + 10 * k1, kFx, iReverseCymbal, 44);

    // The last chord: A minor on the strings, the bass, a saw, a choir and a brass fifth, held
    // for a second, then sliding away over a second and a half into the demo's closing fade
    // (the last marker is struck in it); nothing else is struck after it.
    const int r = r0 + 11 * k1;
    s.hit(r, kKick, iKick, 56);
    s.play(r, kBass, N("A-1"), iBass, 52);
    pads(s, r, Am, iStrings, 44);
    // Over it, the last thing heard: the theme's head once more, falling to the chord's third.
    s.play(r, kLead, N("E-5"), iLeadSaw, 38);
    s.play(r + 6, kLead, N("D-5"), iLeadSaw, 34);
    s.play(r + 8, kLead, N("C-5"), iLeadSaw, 36);
    s.play(r, kVoice, N("E-5"), iBrass, 40);
    s.play(r, kCounter, N("C-5"), iChoir, 30);
    for (int ch : {kPad1, kPad2, kPad3, kBass, kLead, kCounter, kVoice}) {
        s.fx(r + 8, ch, fxVolSlide, 0x01);
        s.slideVolume(r + 8, ch, 11, 0, 1);
    }
    s.fx(r + 2, kLead, fxVibrato, 0x23);
}

// Each pattern's level, in percent: the intro builds, the water section sinks, the climax
// peaks and the outro thins out.
const std::vector<int> kLevels = {42,  56,  70,  78,           // scene 1
                                  86,  88,  90,                // 2
                                  72,  74,  76,                // 3
                                  96,  98,  100,               // 4
                                  64,  80,  96,  98, 100, 102, // 5
                                  38,  38,  40,  42, 46,       // 6
                                  68,  70,  74,                // 7
                                  124, 128, 132,               // 8
                                  104, 92,  84,                // 9
                                  100};

} // namespace

xm::Module makeSoundtrack()
{
    const int endRow = sceneEndRow(kSceneCount - 1);
    Song s(endRow + 4); // four rows after the last marker, where the demo fades out
    s.levels(kLevels);
    auto start = [](int scene) { return scene == 0 ? 0 : sceneEndRow(scene - 1); };
    introScene(s, start(0));
    themeAScene(s, start(1));
    themeBScene(s, start(2));
    driveScene(s, start(3));
    breakdownScene(s, start(4));
    waterScene(s, start(5));
    grooveScene(s, start(6));
    climaxScene(s, start(7));
    outroScene(s, start(8));
    // The scene ends: one crash each, nowhere else; the last, under the fading chord, is choked.
    for (int scene = 0; scene + 1 < kSceneCount; ++scene)
        s.hit(sceneEndRow(scene), kCrash, iCrash, 42);
    s.hit(endRow, kCrash, iCrash, 4, fxVolSlide, 0x0F);

    xm::Module m = s.module();
    m.instruments = makeInstruments();
    return m;
}

std::vector<std::uint8_t> renderWav(const std::vector<std::uint8_t> &moduleBytes)
{
    openmpt::module mod(moduleBytes);
    std::vector<std::int16_t> pcm;
    std::vector<std::int16_t> buffer(2 * 4096);
    for (;;) {
        const std::size_t n = mod.read_interleaved_stereo(44100, 4096, buffer.data());
        if (n == 0)
            break;
        pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(2 * n));
    }
    std::vector<std::uint8_t> out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](unsigned v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const std::uint32_t bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    u32(36 + bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1); // PCM
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(bytes);
    for (std::int16_t v : pcm)
        u16(static_cast<std::uint16_t>(v));
    return out;
}

} // namespace gen
