// tarvinox-soundcheck: measures a soundtrack module and prints what it finds.
//
//   tarvinox-soundcheck MODULE.xm
//
// Effects, instruments and patterns are read from the file; levels come from a libopenmpt
// rendering at 44.1 kHz. Loudness in LUFS is left to ffmpeg (scripts/measure-soundtrack).
#include "music.h"
#include "soundcheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvinox-soundcheck MODULE.xm\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const soundcheck::ModuleFacts m = soundcheck::analyseModule(bytes);
        std::printf("module: %d channels, speed %d, %d BPM, %d orders, %d patterns, %d rows (%.2f s)\n", m.channels,
                    m.speed, m.bpm, m.orders, m.patterns, m.rows, m.seconds());
        std::printf("note events: %d, with an effect: %d (%.1f %%); cells with an effect: %d\n", m.noteEvents,
                    m.noteEventsWithEffect, 100.0 * m.noteEventsWithEffect / std::max(1, m.noteEvents), m.effectCells);
        std::printf("effect kinds: %zu\n", m.kinds.size());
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

        const int rate = 44100;
        const std::vector<float> audio = soundcheck::render(bytes, rate);
        std::vector<soundcheck::Section> sections, windows;
        double from = 0;
        for (int s = 0; s < gen::kSceneCount; ++s) {
            const double to = gen::sceneEndRow(s) * 0.12;
            sections.push_back({"scene " + std::to_string(s + 1), from, to});
            from = to;
        }
        for (int p = 0; p < 4; ++p) windows.push_back({"intro pattern " + std::to_string(p + 1), p * 7.68, (p + 1) * 7.68});
        windows.push_back({"253.86-253.96 s", 253.86, 253.96});
        windows.push_back({"after 253.96 s", 253.96, 1e9});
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
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tarvinox-soundcheck: %s\n", e.what());
        return 1;
    }
    return 0;
}
