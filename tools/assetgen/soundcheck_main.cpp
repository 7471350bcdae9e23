// tarvinox-soundcheck: measures a soundtrack module and prints what it finds.
//
//   tarvinox-soundcheck MODULE.xm
//
// Effects, instruments, patterns and the writing are read from the file, with the soundtrack's
// channel roles; levels, loudness (EBU R128), the spectrum and the parts' shares of the power
// come from libopenmpt renderings at 44.1 kHz, and xmp's peak from Debian's xmp where it is
// installed.
#include "music.h"
#include "soundcheck.h"
#include "soundtrack_roles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Where the demo's closing fade ends and it stops.
constexpr double kStop = 253.96;

// Takes a pitch class, 0 for C up to 11 for B. Anything outside that range gives "-", so callers
// pass -1 for a bar that has no bass yet. The pointers are to string literals and stay valid for
// the whole run.
const char *pitchName(int pc)
{
    static const char *names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return pc >= 0 && pc < 12 ? names[pc] : "-";
}

// Only formats figures that analyseWriting has already computed. Sections come in song order and
// are numbered from 1.
void printWriting(const soundcheck::WritingFacts &w)
{
    std::printf("writing: %zu pitched instruments; bar basses and main progressions by section:\n",
                w.pitchedInstruments.size());
    for (std::size_t s = 0; s < w.sections.size(); ++s) {
        const soundcheck::SectionWriting &sec = w.sections[s];
        // firstBar counts from 0 and the printout from 1. The last bar needs no added 1, as
        // firstBar + bars is already one past it counted from 0: firstBar 16 with 8 bars prints
        // "bars 17-24".
        std::printf("  section %zu (bars %d-%d): main %s %s %s %s (%d of %d runs); basses", s + 1, sec.firstBar + 1,
                    sec.firstBar + sec.bars, pitchName(sec.main[0]), pitchName(sec.main[1]), pitchName(sec.main[2]),
                    pitchName(sec.main[3]), sec.mainRuns, sec.runs);
        // XM note 1 is a C, hence the 1 taken off before the remainder: note 49 gives 48 % 12 = 0,
        // a C, and note 58 gives 57 % 12 = 9, an A. A 0 means no bass so far and prints as "-".
        for (int b : sec.bass)
            std::printf(" %s", pitchName(b > 0 ? (b - 1) % 12 : -1));
        std::printf("\n    %d rhythms over %d channel-bars (%.1f per 100); %d strong-beat melody notes, %d leaning and "
                    "resolving\n",
                    sec.rhythms, sec.channelBars, 100.0 * sec.rhythms / std::max(1, sec.channelBars),
                    sec.strongMelodyNotes, sec.resolvingNonChordTones);
    }
    std::printf("different main progressions: %d of %zu sections\n", w.distinctMains, w.sections.size());
    // This total can be lower than the sections' rhythms added up, since a rhythm that a channel
    // repeats in two sections counts in both of them but once here.
    std::printf("rhythms: %d different over %d channel-bars (%.1f per 100)\n", w.rhythms, w.channelBars,
                w.rhythmsPer100());
    // Both shares are of the strong-beat notes, and what they leave are chord tones: of 40 notes,
    // 6 resolving and 2 others print as 15.0 % and 5.0 %, so 32 belong to the harmony.
    std::printf("strong-beat melody notes: %d; non-chord tones resolving by step: %d (%.1f %%), others: %d (%.1f %%)\n",
                w.strongMelodyNotes, w.resolvingNonChordTones,
                100.0 * w.resolvingNonChordTones / std::max(1, w.strongMelodyNotes), w.otherNonChordTones,
                100.0 * w.otherNonChordTones / std::max(1, w.strongMelodyNotes));
    std::printf("last pitched note struck at %.2f s\n", w.lastPitchedOnset);
}

// The mix: the figures a producer reads first.
void printMix(const std::vector<std::uint8_t> &bytes, const std::string &path, const std::vector<float> &audio,
              int rate, const std::vector<soundcheck::Section> &sections)
{
    const soundcheck::Roles roles = gen::soundtrackRoles();
    const soundcheck::Loudness l = soundcheck::loudness(audio, rate);
    std::printf("loudness: integrated %.1f LUFS, range %.1f LU, true peak %.1f dBTP\n", l.integrated, l.range,
                l.truePeakDb);
    // Kept in the order of the sections, because the climax is picked out below by its index. The
    // list must therefore hold at least eight sections.
    std::vector<double> lufs;
    for (const soundcheck::Section &s : sections) {
        lufs.push_back(soundcheck::sectionLoudness(audio, rate, s.from, s.to));
        std::printf("  %-22s %7.2f-%7.2f s  %6.1f LUFS\n", s.name.c_str(), s.from, s.to, lufs.back());
    }
    // Starts at -70, the value Loudness also starts from, and index 7 (scene 8) is left out so
    // that the climax is not compared with itself. With scene 8 at -9.0 LUFS and the next loudest
    // at -11.5, the line below prints 2.5 LU.
    double otherLoudest = -70;
    for (std::size_t s = 0; s < lufs.size(); ++s)
        if (s != 7)
            otherLoudest = std::max(otherLoudest, lufs[s]);
    std::printf("climax (scene 8) above the loudest other section: %.1f LU\n", lufs[7] - otherLoudest);
    // The two bands leave out 60-100 Hz and all above 250 Hz, so they are not expected to add up
    // to 100 %.
    std::printf("power below 60 Hz: %.1f %%; 100-250 Hz: %.1f %%\n", 100.0 * soundcheck::bandShare(audio, rate, 0, 60),
                100.0 * soundcheck::bandShare(audio, rate, 100, 250));
    const double all = soundcheck::energy(audio);
    // The empty channel list keeps all channels, so the choice is by instrument alone. An empty
    // roles.unpitched would likewise keep every instrument and measure the full mix.
    const std::vector<float> kit = soundcheck::renderOnly(bytes, rate, {}, roles.unpitched);
    std::printf("unpitched instruments (kit, percussion, markers) alone: %.1f %% of the power\n",
                100.0 * soundcheck::energy(kit) / all);
    // Here the choice is by channel, with all instruments kept. This share and the kit's are cut
    // along different lines, and powers of overlapping sounds do not simply add, so they need not
    // sum to 100 %.
    std::printf("the pad channels alone: %.1f %% of the power\n",
                100.0 * soundcheck::energy(soundcheck::renderOnly(bytes, rate, roles.pads, {})) / all);
    // The driving sections: 2, 4, the groove of 5 (from its ninth bar), 7 and 8.
    const soundcheck::Section driving[5] = {{"section 2", 30.72, 53.76},
                                            {"section 4", 76.80, 99.84},
                                            {"section 5's groove", 115.20, 145.92},
                                            {"section 7", 184.32, 207.36},
                                            {"section 8", 207.36, 230.40}};
    // Each part is rendered once, over the whole song and at the mix's rate, so that a strike time
    // points at the same moment in both.
    const std::vector<float> kick = soundcheck::renderOnly(bytes, rate, {roles.kick}, {});
    const std::vector<float> snare = soundcheck::renderOnly(bytes, rate, {roles.snare}, {});
    std::printf("kick and snare under the mix at their hits (median dB):\n");
    // The times above are fixed and fall on bar lines: at 0.12 s a row a bar lasts 1.92 s, so
    // 30.72 s is 16 bars in. They do not follow the sections passed in and must be changed along
    // with the song's layout. A larger figure means the part lies deeper under the mix, and the
    // hit count shows how many strikes the median rests on.
    for (const soundcheck::Section &d : driving)
        std::printf(
            "  %-20s kick %5.1f dB (%3zu hits), snare %5.1f dB (%3zu hits)\n", d.name.c_str(),
            soundcheck::levelAtStrikes(kick, audio, rate, soundcheck::strikeTimes(bytes, roles.kick, d.from, d.to)),
            soundcheck::strikeTimes(bytes, roles.kick, d.from, d.to).size(),
            soundcheck::levelAtStrikes(snare, audio, rate, soundcheck::strikeTimes(bytes, roles.snare, d.from, d.to)),
            soundcheck::strikeTimes(bytes, roles.snare, d.from, d.to).size());
    const soundcheck::XmpFacts x = soundcheck::xmpRendering(path);
    // A missing xmp is reported and is not an error, so the exit code stays 0. The floor of 1e-12
    // keeps the logarithm finite for a silent rendering, which prints as -240 dBFS.
    if (x.ran)
        std::printf("xmp: peak %.3f (%.2f dBFS), %d samples at full scale\n", x.peak,
                    20.0 * std::log10(std::max(x.peak, 1e-12)), x.fullScale);
    else
        std::printf("xmp: not run (is Debian's xmp installed?)\n");
}

} // namespace

// Returns 0 when all measures were printed, 1 when one of them threw and 2 for a wrong argument
// count. The facts read from the file come first, then the renderings, which reuse one full mix.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvinox-soundcheck MODULE.xm\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        // Whether the file opened is not tested here: a path that cannot be opened gives an empty
        // vector, which goes on to analyseModule like any other content.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const soundcheck::ModuleFacts m = soundcheck::analyseModule(bytes);
        // The length comes from the header: at speed 6 and 125 BPM a row lasts 2.5 * 6 / 125 =
        // 0.12 s, so 1000 rows make 120 s. The rendered length is printed separately further down.
        std::printf("module: %d channels, speed %d, %d BPM, %d orders, %d patterns, %d rows (%.2f s)\n", m.channels,
                    m.speed, m.bpm, m.orders, m.patterns, m.rows, m.seconds());
        std::printf("note events: %d, with an effect: %d (%.1f %%); cells with an effect: %d\n", m.noteEvents,
                    m.noteEventsWithEffect, 100.0 * m.noteEventsWithEffect / std::max(1, m.noteEvents), m.effectCells);
        std::printf("effect kinds: %zu\n", m.kinds.size());
        // The map is sorted by the kind's text, so the list runs in string order and not by how
        // often a kind occurs.
        for (const auto &[kind, n] : m.kinds)
            std::printf("  %-34s %6d\n", kind.c_str(), n);
        std::printf("looped samples: %d, moving: %d (%.0f %%)\n", m.loopedSamples, m.movingLoopedSamples,
                    100.0 * m.movingLoopedSamples / std::max(1, m.loopedSamples));
        std::printf("  %-22s %5s %6s %6s %7s %7s %7s %7s\n", "instrument", "loop", "vib", "panenv", "loop s", "attack",
                    "release", "fadeout");
        for (const auto &i : m.instruments)
            std::printf("  %-22s %5s %6s %6s %7.2f %7d %7d %7d%s\n", i.name.c_str(), i.looped ? "yes" : "-",
                        i.autoVibrato ? "yes" : "-", i.panningEnvelope ? "yes" : "-", i.loopSeconds, i.attackTicks,
                        i.releaseTicks, i.fadeout, i.evolvingLoop ? "  evolving loop" : "");
        std::printf("identical pattern pairs: %d; fewest differing cells between two patterns: %d\n",
                    m.identicalPatternPairs, m.fewestDifferingCells);

        // The roles are those of the project's own soundtrack, whatever module was named on the
        // command line, so the writing figures mean something only for a module with the same
        // channel layout.
        const soundcheck::WritingFacts w = soundcheck::analyseWriting(bytes, gen::soundtrackRoles());
        printWriting(w);
        std::printf("vibrato: %d cells, %.1f per 100 rows\n", m.vibratoCells, m.vibratoPer100Rows());
        std::printf("two-bar melody openings: %d, recurring (in any key): %d (%.1f %%)\n", w.openings,
                    w.recurringOpenings, w.recurringOpeningShare());
        std::printf("panning: %d of %d cells with an effect (%.1f %%)\n", m.panningCells, m.effectCells,
                    100.0 * m.panningCells / std::max(1, m.effectCells));

        const int rate = 44100;
        const std::vector<float> audio = soundcheck::render(bytes, rate);
        std::vector<soundcheck::Section> sections, windows;
        // Each scene starts where the one before ended, so the sections leave no gap. The 0.12 s a
        // row is fixed here and not taken from the module's header: an end row of 256 becomes
        // 30.72 s.
        double from = 0;
        for (int s = 0; s < gen::kSceneCount; ++s) {
            const double to = gen::sceneEndRow(s) * 0.12;
            sections.push_back({"scene " + std::to_string(s + 1), from, to});
            from = to;
        }
        // 7.68 s is 64 rows of 0.12 s, so the four windows together cover the first 30.72 s.
        for (int p = 0; p < 4; ++p)
            windows.push_back({"intro pattern " + std::to_string(p + 1), p * 7.68, (p + 1) * 7.68});
        windows.push_back({"253.86-253.96 s", 253.86, 253.96});
        // The end of 1e9 s lies far past any rendering and leaves the window open, to show what
        // still sounds after the stop.
        windows.push_back({"after 253.96 s", 253.96, 1e9});
        // The result holds one level for each section and each window, in the order given, which
        // lets the loops below pair names and levels by index.
        const soundcheck::AudioFacts a = soundcheck::analyseAudio(audio, rate, sections, windows);
        std::printf("rendered: %.2f s, peak %.3f (%.2f dBFS), RMS %.2f dBFS\n", a.seconds, a.peak,
                    20.0 * std::log10(std::max(a.peak, 1e-12)), a.rmsDb);
        std::printf("stereo: side %.1f dB against mid, L/R correlation %.2f, mono sum %.2f dB against stereo\n",
                    a.sideToMidDb, a.correlation, a.monoLossDb);
        for (std::size_t i = 0; i < sections.size(); ++i)
            std::printf("  %-22s %7.2f-%7.2f s  RMS %6.1f dBFS\n", sections[i].name.c_str(), sections[i].from,
                        sections[i].to, a.sectionRmsDb[i]);
        for (std::size_t i = 0; i < windows.size(); ++i)
            std::printf("  %-22s RMS %6.1f dBFS\n", windows[i].name.c_str(), a.windowRmsDb[i]);
        // A decay of -1.00 s in the printout means that the level never fell to -40 dB before the
        // stop.
        const soundcheck::EndingFacts e = soundcheck::analyseEnding(audio, rate, kStop);
        std::printf(
            "ending: the last 20 ms at -22 dB or more ends at %.2f s; down to -40 dB in %.2f s; %.1f dB at %.2f s\n",
            e.lastLoudWindow, e.decaySeconds, e.levelAtStopDb, kStop);
        // Comes last as it renders the module four more times, for the kit, the pads, the kick and
        // the snare. The path goes along because xmp reads the file itself.
        printMix(bytes, argv[1], audio, rate, sections);
    } catch (const std::exception &e) {
        // Whatever was printed before the exception stays on standard output, so a partial report
        // can come with exit code 1.
        std::fprintf(stderr, "tarvinox-soundcheck: %s\n", e.what());
        return 1;
    }
    return 0;
}
