// Writes a short soundtrack for the window tests: a tone on every row, and the markers of a
// whole demo (a scene end every 1.92 s, nine in all, beats between), so that the real program
// plays through all its scenes to the final fade in under half a minute.
#include <cstdio>
#include <string>
#include <vector>

#include "xm_writer.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.xm\n", argv[0]);
        return 2;
    }
    xm::Module module;
    module.name = "short song";
    module.channels = 3;
    for (int i = 1; i <= 36; ++i) {
        xm::Instrument instrument;
        instrument.name = "instrument " + std::to_string(i);
        xm::Sample sample;
        sample.data.assign(64, 0);
        instrument.samples.push_back(sample);
        module.instruments.push_back(instrument);
    }
    // Instrument 2 sounds: a looped square wave, so that the sound device has something to play.
    xm::Sample &tone = module.instruments[1].samples[0];
    tone.data.clear();
    for (int i = 0; i < 256; ++i)
        tone.data.push_back(std::int16_t(i < 128 ? 4000 : -4000));
    tone.loopStart = 0;
    tone.loopLength = 256;
    tone.loop = xm::Loop::forward;
    xm::Pattern pattern(16, 3);
    pattern.at(0, 2) = {xm::note(0, 4), 2, 0, 0, 0};
    pattern.at(4, 1) = {xm::note(0, 4), 36, 0, 0, 0};
    pattern.at(12, 1) = {xm::note(0, 4), 36, 0, 0, 0};
    pattern.at(15, 0) = {xm::note(0, 4), 1, 0, 0, 0};
    module.patterns.push_back(pattern);
    module.order.assign(9, 0);
    const std::vector<std::uint8_t> bytes = xm::writeXm(module);
    std::FILE *file = std::fopen(argv[1], "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
