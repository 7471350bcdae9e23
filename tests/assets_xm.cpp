// XM writer: modules read back through libopenmpt, and the rejection of modules XM cannot express;
// the soundtrack measurements on small modules built with it.
#include "soundcheck.h"
#include "xm_writer.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

// A sine tone of `frames` frames at `hz`, recorded at 44100 frames per second.
std::vector<std::int16_t> sine(int frames, double hz, double amplitude)
{
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * hz * i / 44100.0)));
    return out;
}

// Two instruments (a looped tone with a sustained envelope, a one-shot), two patterns.
xm::Module smallModule()
{
    xm::Module m;
    m.name = "writer test";
    m.channels = 4;
    xm::Instrument tone;
    tone.name = "tone";
    xm::Sample s;
    s.name = "sine";
    s.data = sine(44100 / 441 * 100, 441.0, 20000.0); // 100 whole periods: a seamless loop
    s.loop = xm::Loop::forward;
    s.loopStart = 0;
    s.loopLength = static_cast<std::uint32_t>(s.data.size());
    s.tune(44100.0, 441.0);
    tone.samples.push_back(s);
    tone.volumeEnvelope.points = {{0, 64}, {10, 48}, {40, 0}};
    tone.volumeEnvelope.sustain = 1;
    tone.fadeout = 0x400;
    m.instruments.push_back(tone);

    xm::Instrument click;
    click.name = "click";
    xm::Sample c;
    c.data = sine(2000, 1000.0, -30000.0);
    click.samples.push_back(c);
    m.instruments.push_back(click);

    xm::Pattern a(16, 4), b(32, 4);
    a.at(0, 0) = {xm::note(0, 4), 1, xm::setVolume(40), 0, 0};
    a.at(4, 1) = {xm::note(9, 5), 2, 0, xm::kEffExtended, 0xD3};
    a.at(8, 0) = {xm::kNoteOff, 0, 0, 0, 0};
    a.at(15, 3) = {0, 0, 0, xm::kEffSpeed, 3};
    b.at(31, 2) = {xm::note(11, 7), 2, xm::setVolume(64), xm::kEffVolSlide, 0x0F};
    m.patterns = {a, b};
    m.order = {0, 1, 0};
    return m;
}

openmpt::module load(const std::vector<std::uint8_t> &bytes) { return openmpt::module(bytes); }

std::string cell(openmpt::module &mod, int pattern, int row, int channel, int command)
{
    return mod.format_pattern_row_channel_command(pattern, row, channel, command);
}

} // namespace

TEST(XmWriter, HeaderFieldsAreAtTheirOffsets)
{
    const auto bytes = xm::writeXm(smallModule());
    ASSERT_GT(bytes.size(), 336u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 17), "Extended Module: ");
    EXPECT_EQ(bytes[37], 0x1A);
    auto u16 = [&](std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); };
    EXPECT_EQ(u16(58), 0x0104);
    EXPECT_EQ(u16(60) | (u16(62) << 16), 276);
    EXPECT_EQ(u16(64), 3);   // song length
    EXPECT_EQ(u16(68), 4);   // channels
    EXPECT_EQ(u16(70), 2);   // patterns
    EXPECT_EQ(u16(72), 2);   // instruments
    EXPECT_EQ(u16(74), 1);   // linear frequencies
    EXPECT_EQ(u16(76), 6);   // speed
    EXPECT_EQ(u16(78), 125); // BPM
    EXPECT_EQ(bytes[80], 0);
    EXPECT_EQ(bytes[81], 1);
    EXPECT_EQ(bytes[82], 0);
}

TEST(XmWriter, LibopenmptReadsBackSongPatternsAndInstruments)
{
    auto mod = load(xm::writeXm(smallModule()));
    EXPECT_EQ(mod.get_metadata("type"), "xm");
    EXPECT_EQ(mod.get_metadata("title"), "writer test");
    EXPECT_EQ(mod.get_num_channels(), 4);
    EXPECT_EQ(mod.get_num_orders(), 3);
    EXPECT_EQ(mod.get_num_patterns(), 2);
    EXPECT_EQ(mod.get_num_instruments(), 2);
    EXPECT_EQ(mod.get_num_samples(), 2);
    EXPECT_EQ(mod.get_instrument_names()[0], "tone");
    EXPECT_EQ(mod.get_sample_names()[0], "sine");
    EXPECT_EQ(mod.get_order_pattern(1), 1);
    EXPECT_EQ(mod.get_pattern_num_rows(0), 16);
    EXPECT_EQ(mod.get_pattern_num_rows(1), 32);

    using M = openmpt::module;
    // libopenmpt names octaves one higher than FastTracker 2 does: XM note 49 (C-4) reads "C-5".
    EXPECT_EQ(cell(mod, 0, 0, 0, M::command_note), "C-5");
    EXPECT_EQ(mod.get_pattern_row_channel_command(0, 0, 0, M::command_instrument), 1);
    EXPECT_EQ(mod.get_pattern_row_channel_command(0, 0, 0, M::command_volume), 40);
    EXPECT_EQ(cell(mod, 0, 4, 1, M::command_note), "A-6");
    EXPECT_EQ(cell(mod, 0, 4, 1, M::command_effect), "E");
    EXPECT_EQ(mod.get_pattern_row_channel_command(0, 4, 1, M::command_parameter), 0xD3);
    EXPECT_EQ(cell(mod, 0, 8, 0, M::command_note), "===");
    EXPECT_EQ(cell(mod, 1, 31, 2, M::command_note), "B-8");
    EXPECT_EQ(cell(mod, 1, 31, 2, M::command_effect), "A");
    EXPECT_EQ(mod.get_pattern_row_channel_command(1, 31, 2, M::command_parameter), 0x0F);
    EXPECT_EQ(cell(mod, 1, 30, 2, M::command_note), "...");

    // 16 rows at speed 6, then 32 rows at speed 3 (set on the last row of pattern 0), then
    // the last row of pattern 0 once more at speed 3: 15 * 0.12 + 0.06 + 32 * 0.06 + ...
    const double row6 = 6 * 2.5 / 125.0, row3 = row6 / 2;
    const double expected = 15 * row6 + row3 + 32 * row3 + 16 * row3;
    EXPECT_NEAR(mod.get_duration_seconds(), expected, 0.005);
}

TEST(XmWriter, SamplesSoundAtTheirTuningAndLoopWhileHeld)
{
    xm::Module m = smallModule();
    // One long C-4 note on the looped tone: with tune(44100, 441) it sounds at 261.63 Hz.
    xm::Pattern p(64, 4);
    p.at(0, 0) = {xm::note(0, 4), 1, 0, 0, 0};
    m.patterns = {p};
    m.order = {0};
    auto mod = load(xm::writeXm(m));
    std::vector<float> buf(44100);
    // Skip the first half second (attack), then count zero crossings over one second.
    std::vector<float> skip(22050);
    mod.read(44100, skip.size(), skip.data());
    ASSERT_EQ(mod.read(44100, buf.size(), buf.data()), buf.size());
    int rising = 0;
    double energy = 0;
    for (std::size_t i = 1; i < buf.size(); ++i) {
        if (buf[i - 1] < 0 && buf[i] >= 0)
            ++rising;
        energy += buf[i] * buf[i];
    }
    EXPECT_NEAR(rising, 262, 2);
    // Sustained at envelope value 48 of 64 after 1.5 s: the loop keeps the tone sounding.
    EXPECT_GT(std::sqrt(energy / buf.size()), 0.05);
}

TEST(XmWriter, SampleDataIsStoredAsWrappingDeltas)
{
    xm::Module m;
    m.channels = 2;
    m.patterns = {xm::Pattern(1, 2)};
    m.order = {0};
    xm::Instrument ins;
    xm::Sample s;
    s.data = {100, -32768, 32767, 0};
    ins.samples = {s};
    m.instruments = {ins};
    const auto bytes = xm::writeXm(m);
    ASSERT_GE(bytes.size(), 8u);
    const std::size_t at = bytes.size() - 8;
    std::vector<int> deltas;
    for (std::size_t i = at; i < bytes.size(); i += 2)
        deltas.push_back(bytes[i] | (bytes[i + 1] << 8));
    EXPECT_EQ(deltas, (std::vector<int>{100, 0x10000 - 32768 - 100, 0xFFFF, 0x8001}));
}

TEST(XmWriter, RejectsWhatXmCannotExpress)
{
    struct Case {
        const char *what;
        std::function<void(xm::Module &)> spoil;
    };
    const Case cases[] = {
        {"order names a missing pattern", [](xm::Module &m) { m.order.push_back(2); }},
        {"empty order", [](xm::Module &m) { m.order.clear(); }},
        {"speed 0", [](xm::Module &m) { m.speed = 0; }},
        {"BPM 31", [](xm::Module &m) { m.bpm = 31; }},
        {"33 channels", [](xm::Module &m) { m.channels = 33; }},
        {"pattern of other width", [](xm::Module &m) { m.patterns[1] = xm::Pattern(4, 3); }},
        {"note 98", [](xm::Module &m) { m.patterns[0].at(1, 1).note = 98; }},
        {"effect 36", [](xm::Module &m) { m.patterns[0].at(1, 1).effect = 36; }},
        {"volume column 0x05", [](xm::Module &m) { m.patterns[0].at(1, 1).volume = 0x05; }},
        {"envelope value 65", [](xm::Module &m) { m.instruments[0].volumeEnvelope.points[1].value = 65; }},
        {"envelope frames not rising", [](xm::Module &m) { m.instruments[0].volumeEnvelope.points[2].frame = 10; }},
        {"13 envelope points",
         [](xm::Module &m) {
             auto &pts = m.instruments[0].volumeEnvelope.points;
             pts.clear();
             for (int i = 0; i < 13; ++i)
                 pts.push_back({static_cast<std::uint16_t>(i * 4), 32});
         }},
        {"sustain past the last point", [](xm::Module &m) { m.instruments[0].volumeEnvelope.sustain = 3; }},
        {"loop past the sample end", [](xm::Module &m) { m.instruments[0].samples[0].loopStart = 1; }},
        {"looped with no length", [](xm::Module &m) { m.instruments[1].samples[0].loop = xm::Loop::forward; }},
        {"sample volume 65", [](xm::Module &m) { m.instruments[1].samples[0].volume = 65; }},
        {"instrument name of 23", [](xm::Module &m) { m.instruments[0].name = std::string(23, 'x'); }},
        {"fadeout 0x1000", [](xm::Module &m) { m.instruments[0].fadeout = 0x1000; }},
        {"keymap names sample 1", [](xm::Module &m) { m.instruments[0].keymap[10] = 1; }},
        {"129 instruments", [](xm::Module &m) { m.instruments.resize(129); }},
    };
    EXPECT_NO_THROW(xm::writeXm(smallModule()));
    for (const Case &c : cases) {
        xm::Module m = smallModule();
        c.spoil(m);
        EXPECT_THROW(xm::writeXm(m), std::invalid_argument) << c.what;
    }
}

TEST(Soundcheck, CountsEffectsMovementAndRepeatedPatterns)
{
    // Three looped one-second tones: a steady sine, the same with auto-vibrato, and a sine whose
    // level swells and falls along the loop; each with an envelope of 4 ticks attack, 10 release.
    auto looped = [](const char *name, double beat) {
        xm::Instrument ins;
        ins.name = name;
        xm::Sample s;
        s.data.resize(44100);
        for (std::size_t i = 0; i < s.data.size(); ++i) {
            const double t = double(i) / 44100.0, swell = 1.0 - beat * 0.5 * (1.0 - std::cos(2.0 * M_PI * t));
            s.data[i] = static_cast<std::int16_t>(std::lround(20000.0 * swell * std::sin(2.0 * M_PI * 441.0 * t)));
        }
        s.loop = xm::Loop::forward;
        s.loopLength = static_cast<std::uint32_t>(s.data.size());
        s.tune(44100.0, 441.0);
        ins.samples.push_back(s);
        ins.volumeEnvelope.points = {{0, 0}, {4, 64}, {8, 48}, {18, 0}};
        ins.volumeEnvelope.sustain = 2;
        return ins;
    };
    xm::Module m;
    m.channels = 2;
    m.instruments = {looped("steady", 0.0), looped("vibrato", 0.0), looped("swell", 0.8)};
    m.instruments[1].vibratoDepth = 4;
    m.instruments[1].vibratoRate = 10;
    xm::Pattern a(8, 2), b(8, 2);
    a.at(0, 0) = {xm::note(0, 4), 1, xm::setVolume(40), 0, 0};
    a.at(2, 0) = {xm::note(2, 4), 1, 0, xm::kEffVibrato, 0x34};
    a.at(3, 0) = {0, 0, 0, xm::kEffVibrato, 0};                  // an effect without a note
    a.at(4, 1) = {xm::note(4, 4), 2, 0x65, 0, 0};                // volume-column slide down
    a.at(6, 1) = {xm::note(7, 4), 3, 0, xm::kEffExtended, 0xD2}; // note delay
    b = a;
    b.at(7, 1) = {xm::kNoteOff, 0, 0, 0, 0};
    m.patterns = {a, b};
    m.order = {0, 1, 0};

    const soundcheck::ModuleFacts f = soundcheck::analyseModule(xm::writeXm(m));
    EXPECT_EQ(f.noteEvents, 12);
    EXPECT_EQ(f.noteEventsWithEffect, 9);
    EXPECT_EQ(f.effectCells, 12);
    EXPECT_EQ(f.kinds.size(), 3u);
    EXPECT_EQ(f.kinds.at("4 vibrato"), 6);
    EXPECT_EQ(f.kinds.at("ED note delay"), 3);
    EXPECT_EQ(f.kinds.at("v volume slide"), 3);
    EXPECT_EQ(f.loopedSamples, 3);
    EXPECT_EQ(f.movingLoopedSamples, 2);
    ASSERT_EQ(f.instruments.size(), 3u);
    EXPECT_FALSE(f.instruments[0].moves());
    EXPECT_TRUE(f.instruments[1].autoVibrato);
    EXPECT_TRUE(f.instruments[2].evolvingLoop);
    EXPECT_NEAR(f.instruments[0].loopSeconds, 441.0 / 261.63, 0.01); // a 441 Hz second played at C-4
    EXPECT_EQ(f.instruments[0].attackTicks, 4);
    EXPECT_EQ(f.instruments[0].releaseTicks, 10);
    EXPECT_EQ(f.identicalPatternPairs, 1); // order 0 and 2
    EXPECT_EQ(f.fewestDifferingCells, 0);
    EXPECT_EQ(f.rows, 24);
}

TEST(Soundcheck, MeasuresStereoFieldAndLevelsOfStretches)
{
    // One second at 1000 frames a second: left only for the first half, then the same on both.
    std::vector<float> s(2000, 0.0f);
    for (int i = 0; i < 1000; ++i) {
        const float v = (i % 2) ? 0.5f : -0.5f;
        s[std::size_t(2 * i)] = v;
        if (i >= 500)
            s[std::size_t(2 * i + 1)] = v;
    }
    const auto a = soundcheck::analyseAudio(s, 1000, {{"first", 0.0, 0.5}, {"second", 0.5, 1.0}}, {{"past", 1.0, 2.0}});
    EXPECT_NEAR(a.peak, 0.5, 1e-6);
    EXPECT_NEAR(a.sectionRmsDb[0], 20 * std::log10(0.5) - 3.0103, 0.01); // one channel of two
    EXPECT_NEAR(a.sectionRmsDb[1], 20 * std::log10(0.5), 0.01);
    EXPECT_LT(a.windowRmsDb[0], -150.0);
    // Mid energy 0.25/4 + 0.25 per frame half and half, side 0.25/4 in the first half only.
    EXPECT_NEAR(a.sideToMidDb, 10 * std::log10(0.0625 / (0.0625 + 0.25)), 0.01);
    EXPECT_NEAR(a.correlation, std::sqrt(0.5), 1e-6);
}

namespace {

// A one-shot instrument of a short sine, enough for the writing to be read.
xm::Instrument shortTone(const char *name)
{
    xm::Instrument ins;
    ins.name = name;
    xm::Sample s;
    s.data = sine(441, 441.0, 8000.0);
    s.tune(44100.0, 441.0);
    ins.samples.push_back(s);
    return ins;
}

} // namespace

TEST(Soundcheck, ReadsBarBassesProgressionsRhythmsAndLeaningTones)
{
    // Channels: 0 a drum below everything, 1 the bass, 2 a held pad, 3 the melody, 4 the end
    // marker. Instruments: 1 marker, 2 drum, 3 bass, 4 pad, 5 melody. Sections end at the
    // marker strikes on rows 192 and 256: twelve bars, then four.
    enum { kMarker = 1, kDrum, kBassIns, kPadIns, kMelodyIns };
    xm::Module m;
    m.channels = 5;
    for (const char *name : {"marker", "drum", "bass", "pad", "melody"})
        m.instruments.push_back(shortTone(name));
    std::vector<xm::Cell> cells(260 * 5);
    auto put = [&](int row, int ch, std::uint8_t note, int ins, std::uint8_t effect = 0, std::uint8_t param = 0,
                   std::uint8_t volume = 0) {
        cells[static_cast<std::size_t>(row * 5 + ch)] = {note, static_cast<std::uint8_t>(ins), volume, effect, param};
    };
    for (int row = 0; row < 256; row += 4)
        put(row, 0, xm::note(0, 1), kDrum); // C-1, one note: not pitched
    // Bar basses A D A D | A D E (E) | A D E E || A D A D; bar 4 strikes D, then a lower A.
    const int bass[16] = {9, 2, 9, 2, 2, 2, 4, -1, 9, 2, 4, 4, 9, 2, 9, 2};
    for (int bar = 0; bar < 16; ++bar)
        if (bass[bar] >= 0)
            put(16 * bar, 1, xm::note(bass[bar], 2), kBassIns);
    put(16 * 4 + 12, 1, xm::note(9, 1), kBassIns);
    put(0, 2, xm::note(4, 4), kPadIns, 0, 0, 0xC8); // E, held; panning in the volume column
    put(192, 2, xm::note(4, 4), kPadIns);
    // Over A and E: A (chord tone), B weak, B strong going to A (resolves), A. Over D and E:
    // F strong leaping to C (does not resolve), C, E. Over A and E: F falling to E (resolves),
    // E, G strong stepping to F (not a chord tone: does not resolve), F.
    const std::pair<int, int> melody[] = {{0, 9},  {4, 11}, {8, 11}, {10, 9}, {16, 5}, {20, 12},
                                          {24, 4}, {32, 5}, {36, 4}, {40, 7}, {44, 5}};
    for (const auto &[row, semitone] : melody)
        put(row, 3, xm::note(semitone % 12, semitone >= 12 ? 5 : 4), kMelodyIns);
    put(10, 3, cells[10 * 5 + 3].note, kMelodyIns, 0x8, 0x40); // panning in the effect column
    put(192, 4, xm::note(0, 4), kMarker);
    put(256, 4, xm::note(0, 4), kMarker);
    for (int from = 0; from < 260; from += 64) { // played in order, 64 rows a pattern
        xm::Pattern p(std::min(64, 260 - from), 5);
        for (int row = 0; row < p.rows; ++row)
            for (int ch = 0; ch < 5; ++ch)
                p.at(row, ch) = cells[static_cast<std::size_t>((from + row) * 5 + ch)];
        m.order.push_back(static_cast<std::uint8_t>(m.patterns.size()));
        m.patterns.push_back(p);
    }
    const auto bytes = xm::writeXm(m);

    soundcheck::Roles roles;
    roles.marker = kMarker;
    roles.melody = {3};
    roles.harmony = {1, 2};
    const soundcheck::WritingFacts w = soundcheck::analyseWriting(bytes, roles);
    EXPECT_EQ(w.pitchedInstruments, (std::vector<int>{kBassIns, kMelodyIns}));
    ASSERT_EQ(w.sections.size(), 2u);
    const auto &first = w.sections[0], &second = w.sections[1];
    EXPECT_EQ(first.firstBar, 0);
    EXPECT_EQ(first.bars, 12);
    std::vector<int> pcs;
    for (int note : first.bass)
        pcs.push_back((note - 1) % 12);
    EXPECT_EQ(pcs, (std::vector<int>{9, 2, 9, 2, 9, 2, 4, 4, 9, 2, 4, 4}));
    EXPECT_EQ(first.main, (std::array<int, 4>{9, 2, 4, 4})); // twice, against once
    EXPECT_EQ(first.mainRuns, 2);
    EXPECT_EQ(first.runs, 3);
    EXPECT_EQ(second.firstBar, 12);
    EXPECT_EQ(second.main, (std::array<int, 4>{9, 2, 9, 2}));
    EXPECT_EQ(w.distinctMains, 2);
    // Drum 1 rhythm in 16 bars; bass 2 in 15 (bar 4 strikes twice, bar 7 not at all); pad 1 in
    // 2; melody 3 in 3; marker 1 in 2 (the second on the four rows after the last section).
    EXPECT_EQ(w.channelBars, 16 + 15 + 2 + 3 + 2);
    EXPECT_EQ(w.rhythms, 1 + 2 + 1 + 3 + 1);
    EXPECT_EQ(first.channelBars, 12 + 11 + 1 + 3); // the drum, the bass, the pad, the melody
    EXPECT_EQ(first.rhythms, 1 + 2 + 1 + 3);
    EXPECT_EQ(second.channelBars, 4 + 4 + 1 + 1); // and the marker that ends the first
    EXPECT_EQ(second.rhythms, 1 + 1 + 1 + 1);
    EXPECT_EQ(first.strongMelodyNotes, 6);
    EXPECT_EQ(first.resolvingNonChordTones, 2);
    EXPECT_EQ(w.strongMelodyNotes, 6);
    EXPECT_EQ(w.resolvingNonChordTones, 2);
    EXPECT_EQ(w.otherNonChordTones, 2);
    EXPECT_NEAR(w.lastPitchedOnset, 240 * 0.12, 1e-9);

    const soundcheck::ModuleFacts f = soundcheck::analyseModule(bytes);
    EXPECT_EQ(f.panningCells, 2);
    EXPECT_EQ(f.effectCells, 2);

    const soundcheck::PianoRoll roll = soundcheck::pianoRoll(bytes, roles);
    EXPECT_EQ(roll.bandTops.size(), 2u);
    EXPECT_EQ(roll.sectionBars, (std::vector<int>{12, 4}));
    EXPECT_EQ(roll.instruments, (std::vector<int>{kDrum, kBassIns, kPadIns, kMelodyIns}));
    EXPECT_EQ(roll.picture.width, 192 * 3);
}

TEST(Soundcheck, TimesTheEndingsFallIn20MsWindows)
{
    // 1000 frames a second, 20 frames a window: level -20 dB to 1.0 s, then down 3 dB a window
    // (or `step`), not below -60.
    auto ending = [](double step) {
        std::vector<float> s;
        for (int w = 0; w < 100; ++w) {
            const double db = w < 50 ? -20.0 : std::max(-60.0, -20.0 - step * (w - 49));
            for (int i = 0; i < 20; ++i) {
                const float v = static_cast<float>(std::pow(10.0, db / 20.0) * (i % 2 ? 1 : -1));
                s.push_back(v);
                s.push_back(v);
            }
        }
        return s;
    };
    struct Case {
        double step, stop;
        double lastLoud, decay, atStop;
    };
    const Case cases[] = {
        {3.0, 1.5, 1.0, 0.14, -60.0}, // -41 dB in the seventh window after
        {0.3, 1.5, 1.12, -1, -27.5},  // -21.8 dB at 1.12 s, -27.5 dB at 1.5 s: never -40
        {3.0, 9.0, 1.0, 0.14, -60.0}, // a stop past the end: the last window
        {3.0, 0.5, 0.5, -1, -20.0},   // loud up to the stop
    };
    for (const Case &c : cases) {
        const soundcheck::EndingFacts e = soundcheck::analyseEnding(ending(c.step), 1000, c.stop);
        EXPECT_NEAR(e.lastLoudWindow, c.lastLoud, 1e-9) << c.step << " " << c.stop;
        EXPECT_NEAR(e.decaySeconds, c.decay, 1e-9) << c.step << " " << c.stop;
        EXPECT_NEAR(e.levelAtStopDb, c.atStop, 0.01) << c.step << " " << c.stop;
    }
}

TEST(Soundcheck, MetersLoudnessRangeTruePeakAndTheSpectrum)
{
    const int rate = 44100;
    auto stereo = [&](double seconds, const std::function<double(double)> &f) {
        std::vector<float> s(static_cast<std::size_t>(2 * seconds * rate));
        for (std::size_t i = 0; i < s.size() / 2; ++i)
            s[2 * i] = s[2 * i + 1] = static_cast<float>(f(double(i) / rate));
        return s;
    };
    // The meter's reference: a 1 kHz sine at -23 dBFS on both channels reads -23 LUFS.
    const double a23 = std::pow(10.0, -23.0 / 20.0);
    const auto reference = stereo(10, [&](double t) { return a23 * std::sin(2 * M_PI * 1000 * t); });
    const soundcheck::Loudness l = soundcheck::loudness(reference, rate);
    EXPECT_NEAR(l.integrated, -23.0, 0.1);
    EXPECT_NEAR(l.range, 0.0, 0.1);
    EXPECT_NEAR(l.truePeakDb, -23.0, 0.1);
    EXPECT_NEAR(soundcheck::sectionLoudness(reference, rate, 2, 6), -23.0, 0.1);
    // Ten seconds 10 dB louder than the ten before: a range of about 10 LU; the loud stretch
    // alone sets the gated integrated level within a fraction of a LU.
    const auto steps =
        stereo(20, [&](double t) { return (t < 10 ? a23 : a23 * std::sqrt(10.0)) * std::sin(2 * M_PI * 1000 * t); });
    const soundcheck::Loudness s = soundcheck::loudness(steps, rate);
    EXPECT_GT(s.range, 9.0);
    EXPECT_LT(s.range, 10.5);
    EXPECT_NEAR(soundcheck::sectionLoudness(steps, rate, 10, 20), -13.0, 0.1);
    // A quarter-rate sine sampled 45 degrees off its crests: the samples reach 0.707 of it, the
    // true peak all of it.
    const auto between = stereo(1, [&](double t) { return 0.5 * std::sin(2 * M_PI * rate / 4 * t + M_PI / 4); });
    EXPECT_NEAR(soundcheck::loudness(between, rate).truePeakDb, 20 * std::log10(0.5), 0.3);
    // Equal power at 40 Hz and at 1 kHz: half of it below 60 Hz, none between 100 and 250 Hz.
    const auto twoTones =
        stereo(4, [&](double t) { return 0.3 * std::sin(2 * M_PI * 40 * t) + 0.3 * std::sin(2 * M_PI * 1000 * t); });
    EXPECT_NEAR(soundcheck::bandShare(twoTones, rate, 0, 60), 0.5, 0.01);
    EXPECT_LT(soundcheck::bandShare(twoTones, rate, 100, 250), 0.001);
    // A part with an eighth of the mix's power sits 9 dB under it at its strikes.
    const auto part = stereo(4, [&](double t) { return 0.15 * std::sin(2 * M_PI * 1000 * t); });
    EXPECT_NEAR(soundcheck::levelAtStrikes(part, twoTones, rate, {0.5, 1.5, 2.5}), 10 * std::log10(8.0), 0.3);
}

TEST(Soundcheck, RendersPartsAloneAndCountsVibratoAndRecurringOpenings)
{
    // Rendering one instrument or one channel alone.
    const auto bytes = xm::writeXm(smallModule());
    const double all = soundcheck::energy(soundcheck::render(bytes, 44100));
    const double clicks = soundcheck::energy(soundcheck::renderOnly(bytes, 44100, {}, {2}));
    EXPECT_GT(clicks, 0.0);
    EXPECT_LT(clicks, all * 0.9);
    EXPECT_EQ(soundcheck::energy(soundcheck::renderOnly(bytes, 44100, {3}, {})), 0.0); // a channel of no notes
    EXPECT_EQ(soundcheck::strikeTimes(bytes, 0, 0.0, 10.0),
              (std::vector<double>{0.0, 48 * 0.12})); // twice in the order

    // A melody of four two-bar spans: the first opening comes back a fourth up in the third span,
    // the second is its own, the fourth strikes only three notes and is not counted. Vibrato in
    // the effect column and the volume column.
    xm::Module m;
    m.channels = 2;
    m.instruments.push_back(shortTone("melody"));
    xm::Pattern p(128, 2);
    const int opening[4][2] = {{0, 0}, {6, 2}, {8, 4}, {12, 2}};
    for (const auto &[row, step] : opening) {
        p.at(row, 0) = {xm::note(step, 4), 1, 0, 0, 0};
        p.at(64 + row, 0) = {xm::note(step + 5, 4), 1, 0, 0, 0};
        p.at(32 + row, 0) = {xm::note(step == 2 ? 3 : step, 4), 1, 0, 0, 0};
    }
    for (int row : {96, 100, 104})
        p.at(row, 0) = {xm::note(0, 4), 1, 0, 0, 0};
    p.at(1, 0).effect = 0x4, p.at(1, 0).param = 0x32;
    p.at(2, 1).volume = 0xB4;
    m.patterns = {p};
    m.order = {0};
    const auto song = xm::writeXm(m);
    soundcheck::Roles roles;
    roles.melody = {0};
    const soundcheck::WritingFacts w = soundcheck::analyseWriting(song, roles);
    EXPECT_EQ(w.openings, 3);
    EXPECT_EQ(w.recurringOpenings, 2);
    const soundcheck::ModuleFacts f = soundcheck::analyseModule(song);
    EXPECT_EQ(f.vibratoCells, 2);
    EXPECT_NEAR(f.vibratoPer100Rows(), 100.0 * 2 / 128, 1e-9);
}
