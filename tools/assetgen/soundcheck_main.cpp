// tarvinox-soundcheck: measures a soundtrack module and prints what it finds.
//
//   tarvinox-soundcheck MODULE.xm
//
// Effects, instruments, patterns and the writing are read from the file, with the soundtrack's
// channel roles; levels come from a libopenmpt rendering at 44.1 kHz. Loudness in LUFS is left
// to ffmpeg (scripts/measure-soundtrack).
#include "music.h"
#include "soundtrack_roles.h"
#include "soundcheck.h"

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

// Prints a report on one module, from the file first and from its sound after. main loads the
// bytes once and hands the same vector to analyseModule, analyseWriting and render; the rendered
// frames then go to analyseAudio and analyseEnding. pitchName serves printWriting and answers "-"
// for anything outside 0 to 11, which is how a bar without a bass is shown. Exceptions from any of
// these steps end in one handler, so the exit code is 0 for a full report, 1 for a failure and 2
// for wrong usage.
const char *pitchName(int pc) {
    static const char *names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return pc >= 0 && pc < 12 ? names[pc] : "-";
}

void printWriting(const soundcheck::WritingFacts &w) {
    std::printf("writing: %zu pitched instruments; bar basses and main progressions by section:\n",
                w.pitchedInstruments.size());
    for (std::size_t s = 0; s < w.sections.size(); ++s) {
        const soundcheck::SectionWriting &sec = w.sections[s];
        // Bars are held from 0 and shown from 1, the last one included: firstBar 4 with 8 bars
        // prints as 5-12.
        std::printf("  section %zu (bars %d-%d): main %s %s %s %s (%d of %d runs); basses", s + 1, sec.firstBar + 1,
                    sec.firstBar + sec.bars, pitchName(sec.main[0]), pitchName(sec.main[1]), pitchName(sec.main[2]),
                    pitchName(sec.main[3]), sec.mainRuns, sec.runs);
        // Note 1 is a C, hence the b - 1: note 49 gives 48 % 12 = 0. A bass of 0 means no pitched
        // note has been struck yet, and -1 turns it into a dash.
        for (int b : sec.bass) std::printf(" %s", pitchName(b > 0 ? (b - 1) % 12 : -1));
        // The divisor is at least 1 here and in the other ratios, so a count of zero prints 0.0
        // and not a NaN.
        std::printf("\n    %d rhythms over %d channel-bars (%.1f per 100); %d strong-beat melody notes, %d leaning and resolving\n",
                    sec.rhythms, sec.channelBars, 100.0 * sec.rhythms / std::max(1, sec.channelBars), sec.strongMelodyNotes,
                    sec.resolvingNonChordTones);
    }
    std::printf("different main progressions: %d of %zu sections\n", w.distinctMains, w.sections.size());
    std::printf("rhythms: %d different over %d channel-bars (%.1f per 100)\n", w.rhythms, w.channelBars,
                w.rhythmsPer100());
    std::printf("strong-beat melody notes: %d; non-chord tones resolving by step: %d (%.1f %%), others: %d (%.1f %%)\n",
                w.strongMelodyNotes, w.resolvingNonChordTones,
                100.0 * w.resolvingNonChordTones / std::max(1, w.strongMelodyNotes), w.otherNonChordTones,
                100.0 * w.otherNonChordTones / std::max(1, w.strongMelodyNotes));
    std::printf("last pitched note struck at %.2f s\n", w.lastPitchedOnset);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvinox-soundcheck MODULE.xm\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        // A file that cannot be opened leaves the vector empty, and analyseModule then rejects it
        // as not an XM file.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // This comes before any output, so a file the reader refuses leaves only the error
        // message.
        const soundcheck::ModuleFacts m = soundcheck::analyseModule(bytes);
        std::printf("module: %d channels, speed %d, %d BPM, %d orders, %d patterns, %d rows (%.2f s)\n", m.channels,
                    m.speed, m.bpm, m.orders, m.patterns, m.rows, m.seconds());
        std::printf("note events: %d, with an effect: %d (%.1f %%); cells with an effect: %d\n", m.noteEvents,
                    m.noteEventsWithEffect, 100.0 * m.noteEventsWithEffect / std::max(1, m.noteEvents), m.effectCells);
        std::printf("effect kinds: %zu\n", m.kinds.size());
        // The map is sorted by its text, so the digits come first, then the capital letters, then
        // the volume-column kinds with their small v.
        for (const auto &[kind, n] : m.kinds) std::printf("  %-34s %6d\n", kind.c_str(), n);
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

        printWriting(soundcheck::analyseWriting(bytes, gen::soundtrackRoles()));
        std::printf("panning: %d of %d cells with an effect (%.1f %%)\n", m.panningCells, m.effectCells,
                    100.0 * m.panningCells / std::max(1, m.effectCells));

        const int rate = 44100;
        const std::vector<float> audio = soundcheck::render(bytes, rate);
        std::vector<soundcheck::Section> sections, windows;
        double from = 0;
        for (int s = 0; s < gen::kSceneCount; ++s) {
            // Rows become seconds at 0.12 s each, the length of a row at speed 6 and 125 BPM. The
            // figure is fixed here and not taken from the module, so a module with another tempo
            // would have its scenes measured at the wrong places.
            const double to = gen::sceneEndRow(s) * 0.12;
            sections.push_back({"scene " + std::to_string(s + 1), from, to});
            from = to;
        }
        // 7.68 s is 64 rows of 0.12 s.
        for (int p = 0; p < 4; ++p) windows.push_back({"intro pattern " + std::to_string(p + 1), p * 7.68, (p + 1) * 7.68});
        windows.push_back({"253.86-253.96 s", 253.86, 253.96});
        // The far end only means "to the end": analyseAudio clamps it to the rendering, and
        // reports -200 dB if nothing is left after the start.
        windows.push_back({"after 253.96 s", 253.96, 1e9});
        // The results come back in the order of the two lists, one level for each entry, which is
        // why the loops below can share an index.
        const soundcheck::AudioFacts a = soundcheck::analyseAudio(audio, rate, sections, windows);
        // A peak is an amplitude, so it takes 20 times the logarithm: 0.5 is about -6.02 dBFS. The
        // floor keeps silence finite, at -240.
        std::printf("rendered: %.2f s, peak %.3f (%.2f dBFS), RMS %.2f dBFS\n", a.seconds, a.peak,
                    20.0 * std::log10(std::max(a.peak, 1e-12)), a.rmsDb);
        std::printf("stereo: side %.1f dB against mid, L/R correlation %.2f, mono sum %.2f dB against stereo\n",
                    a.sideToMidDb, a.correlation, a.monoLossDb);
        for (std::size_t i = 0; i < sections.size(); ++i)
            std::printf("  %-22s %7.2f-%7.2f s  RMS %6.1f dBFS\n", sections[i].name.c_str(), sections[i].from,
                        sections[i].to, a.sectionRmsDb[i]);
        for (std::size_t i = 0; i < windows.size(); ++i)
            std::printf("  %-22s RMS %6.1f dBFS\n", windows[i].name.c_str(), a.windowRmsDb[i]);
        const soundcheck::EndingFacts e = soundcheck::analyseEnding(audio, rate, kStop);
        // A decay of -1.00 s here means the level never fell to -40 dB before the stop, or that no
        // window was loud enough to start from.
        std::printf("ending: the last 20 ms at -22 dB or more ends at %.2f s; down to -40 dB in %.2f s; %.1f dB at %.2f s\n",
                    e.lastLoudWindow, e.decaySeconds, e.levelAtStopDb, kStop);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tarvinox-soundcheck: %s\n", e.what());
        return 1;
    }
    return 0;
}
