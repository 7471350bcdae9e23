// The module player: strikes found in a module made here, fired offline at the sample where
// they sound, through the real-time outputs, and nothing from a missing or broken module.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/bassmod/bassmod.h"
#include "platform/heard_clock.h"
#include "platform/offline/offline.h"
#include "platform/ptc/ptc.h"
#include "xm_writer.h"

namespace {

constexpr std::uint32_t kRate = 44100;

struct Struck {
    int instrument;
    std::int64_t frame;
    bool operator==(const Struck &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Struck &s)
{
    return out << "{" << s.instrument << " @ " << s.frame << "}";
}

// Speed 6 at 125 BPM: 882 frames a tick, 5292 a row. Speed 3 from row 7: 2646 a row. Pattern 2
// at 150 BPM: 735 a tick, 2205 a row.
const std::vector<Struck> kExpected = {
    {1, 0},      // row 0
    {36, 13230}, // row 2, note delay of 3 ticks: 2 * 5292 + 3 * 882
    {1, 15876},  // row 3, no instrument: the channel's last
    {36, 26460}, // row 5, the loop's first row
    {1, 31752},  // row 6
    {36, 37044}, // row 5 again
    {1, 42336},  // row 6 again
    {36, 47628}, // row 7, where the speed drops to 3
    {36, 50274}, // row 8 (its other note is delayed 3 ticks at speed 3: it never sounds)
    {1, 54684},  // row 9, delayed 2 ticks: 52920 + 2 * 882
    {1, 55566},  // row 10, which jumps over order 1 to order 2
    {36, 58212}, // order 2, row 0, where the tempo rises to 150
    {1, 64827},  // order 2, row 3: 58212 + 3 * 2205
};
constexpr std::int64_t kSongFrames = 58212 + 4 * 2205;

xm::Instrument tone(int period)
{
    xm::Instrument instrument;
    instrument.name = "tone";
    xm::Sample sample;
    sample.name = "tone";
    for (int i = 0; i < 256; ++i)
        sample.data.push_back(std::int16_t((i / period) % 2 ? 8000 : -8000));
    sample.loop = xm::Loop::forward;
    sample.loopStart = 0;
    sample.loopLength = 256;
    instrument.samples.push_back(sample);
    return instrument;
}

std::vector<std::uint8_t> makeModule()
{
    xm::Module m;
    m.name = "strikes";
    m.channels = 3;
    m.speed = 6;
    m.bpm = 125;
    m.order = {0, 1, 2};
    for (int i = 1; i <= 36; ++i)
        m.instruments.push_back(tone(1 + i % 7));

    const std::uint8_t c4 = xm::note(0, 4), d4 = xm::note(2, 4), e4 = xm::note(4, 4), g4 = xm::note(7, 4);
    xm::Pattern p0(16, 3);
    p0.at(0, 0) = {c4, 1, 0, 0, 0};
    p0.at(0, 1) = {c4, 2, 0, 0, 0};                    // another instrument: no sync
    p0.at(2, 1) = {d4, 36, 0, xm::kEffExtended, 0xD3}; // note delay
    p0.at(3, 0) = {e4, 0, 0, 0, 0};                    // no instrument: instrument 1 again
    p0.at(4, 0) = {g4, 1, 0, xm::kEffTonePorta, 0x20}; // slides: strikes nothing
    p0.at(4, 2) = {c4, 36, 0xF5, 0, 0};                // tone portamento in the volume column
    p0.at(5, 1) = {d4, 36, 0, xm::kEffExtended, 0x60}; // loop start
    p0.at(6, 1) = {0, 0, 0, xm::kEffExtended, 0x61};   // loop back once
    p0.at(6, 2) = {e4, 1, 0, 0, 0};
    p0.at(7, 0) = {c4, 36, 0, 0, 0};
    p0.at(7, 2) = {0, 0, 0, xm::kEffSpeed, 3};
    p0.at(8, 1) = {g4, 36, 0, 0, 0};
    p0.at(8, 2) = {e4, 36, 0, xm::kEffExtended, 0xD3}; // a delay as long as the row: no sound
    p0.at(9, 0) = {c4, 1, 0, xm::kEffExtended, 0xD2};
    p0.at(10, 0) = {0, 0, 0, xm::kEffJump, 2};
    p0.at(10, 1) = {c4, 1, 0, 0, 0};
    p0.at(12, 0) = {c4, 36, 0, 0, 0}; // after the jump: never played
    xm::Pattern p1(8, 3);             // jumped over
    p1.at(0, 0) = {c4, 1, 0, 0, 0};
    p1.at(0, 1) = {c4, 36, 0, 0, 0};
    xm::Pattern p2(4, 3);
    p2.at(0, 0) = {c4, 36, 0, 0, 0};
    p2.at(0, 1) = {0, 0, 0, xm::kEffSpeed, 150};
    p2.at(1, 0) = {xm::kNoteOff, 0, 0, 0, 0};
    p2.at(3, 1) = {e4, 1, 0, 0, 0};
    m.patterns = {p0, p1, p2};
    return xm::writeXm(m);
}

std::string writeFile(const std::string &name, const std::vector<std::uint8_t> &bytes)
{
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// What the callbacks saw. Plain functions, as the demo's are, so the record is global.
struct Record {
    std::mutex mutex;
    std::vector<Struck> struck;
    std::vector<double> seconds;  // real seconds after play, for the real-time outputs
    std::int64_t audioFrames = 0; // offline: frames handed to the sink so far
    std::chrono::steady_clock::time_point playedAt;
    ptc::Timer *timer = nullptr; // when set, read as each marker arrives
    std::vector<double> timerAt;
} record;

void note(int instrument)
{
    std::lock_guard<std::mutex> lock(record.mutex);
    record.struck.push_back({instrument, record.audioFrames});
    record.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - record.playedAt).count());
    if (record.timer)
        record.timerAt.push_back(record.timer->time());
}
void onBeat(std::uint32_t, std::uint32_t, void *) { note(36); }
void onEnd(std::uint32_t, std::uint32_t, void *) { note(1); }

void resetRecord()
{
    std::lock_guard<std::mutex> lock(record.mutex);
    record.struck.clear();
    record.seconds.clear();
    record.timerAt.clear();
    record.audioFrames = 0;
}

// Offline, a strike fires in the first clock step after play that reaches its frame: steps
// of 735 frames at 60 presents a second, and never at play itself, before any sync is set.
std::int64_t firingStep(std::int64_t frame)
{
    constexpr std::int64_t kStep = kRate / 60;
    return std::max<std::int64_t>(1, (frame + kStep - 1) / kStep) * kStep;
}

std::vector<std::string> syncEvents(const offline::Session &session)
{
    std::vector<std::string> out;
    for (const std::string &e : session.events())
        if (e.rfind("sync ", 0) == 0)
            out.push_back(e);
    return out;
}

} // namespace

TEST(MusicOffline, EachStrikeFiresOnceAtTheSampleWhereItSounds)
{
    resetRecord();
    const std::string path = writeFile("strikes.xm", makeModule());
    std::vector<std::int16_t> audio;
    offline::Options options;
    options.onAudio = [&](const std::int16_t *samples, std::size_t frames) {
        audio.insert(audio.end(), samples, samples + frames * 2);
        record.audioFrames += std::int64_t(frames);
    };
    offline::Session session(options);
    ptc::Console console;
    console.open("Tarvinox", ptc::Format(32, 0xFF0000, 0xFF00, 0xFF, 0), 0);
    console.update(); // the music starts a frame into the run

    ASSERT_TRUE(BASSMOD_Init(-1, kRate, 0));
    ASSERT_TRUE(BASSMOD_MusicLoad(false, path.c_str(), 0, 0, BASSMOD_MUSIC_LOAD_FLAGS));
    ASSERT_TRUE(BASSMOD_MusicPlay());
    const double playedAt = session.now();
    EXPECT_NE(BASSMOD_MusicSetSync(BASSMOD_SYNC_INSTRUMENT, 0xFFFF0024u, onBeat), 0u);
    EXPECT_NE(BASSMOD_MusicSetSync(BASSMOD_SYNC_INSTRUMENT, 0xFFFF0001u, onEnd), 0u);

    // Two seconds of frames: half a second past the song's end.
    std::size_t firedBefore = 0;
    for (int frame = 0; frame < 120; ++frame) {
        console.update();
        // Whatever fired in this present, fired in the first one whose clock reached it.
        const auto reached = std::int64_t(std::llround((session.now() - playedAt) * kRate));
        for (std::size_t i = firedBefore; i < record.struck.size(); ++i)
            EXPECT_EQ(firingStep(record.struck[i].frame), reached) << i;
        firedBefore = record.struck.size();
    }
    BASSMOD_Free();

    EXPECT_EQ(record.struck, kExpected);
    EXPECT_EQ(record.audioFrames, kSongFrames);
    std::vector<std::string> expectedEvents;
    for (const Struck &s : kExpected)
        expectedEvents.push_back("sync " + std::to_string(s.instrument));
    EXPECT_EQ(syncEvents(session), expectedEvents);

    // The sound really starts where the first strike is and stops at the song's end.
    ASSERT_EQ(audio.size(), std::size_t(kSongFrames) * 2);
    bool heard = false;
    for (std::size_t i = 0; i < 2 * 882 && !heard; ++i)
        heard = audio[i] != 0;
    EXPECT_TRUE(heard);
}

TEST(MusicOffline, RunsRepeatToTheSample)
{
    const std::string path = writeFile("strikes-repeat.xm", makeModule());
    std::vector<std::int16_t> runs[2];
    for (auto &audio : runs) {
        offline::Options options;
        options.onAudio = [&](const std::int16_t *samples, std::size_t frames) {
            audio.insert(audio.end(), samples, samples + frames * 2);
        };
        offline::Session session(options);
        ASSERT_TRUE(BASSMOD_Init(-1, kRate, 0));
        ASSERT_TRUE(BASSMOD_MusicLoad(false, path.c_str(), 0, 0, BASSMOD_MUSIC_LOAD_FLAGS));
        BASSMOD_MusicPlay();
        ptc::Timer timer;
        timer.start();
        while (timer.time() < 2.0) {
        }
        BASSMOD_Free();
    }
    ASSERT_EQ(runs[0].size(), std::size_t(kSongFrames) * 2);
    EXPECT_TRUE(runs[0] == runs[1]);
}

TEST(MusicOffline, TheSameStrikesWithoutAnAudioSink)
{
    // No sink: nothing is rendered, yet the clock still carries the strikes, also when it is
    // moved on by a waiting loop's timer reads rather than by presents.
    resetRecord();
    const std::string path = writeFile("strikes-nosink.xm", makeModule());
    offline::Session session(offline::Options{});
    ASSERT_TRUE(BASSMOD_Init(-2, kRate, 0));
    ASSERT_TRUE(BASSMOD_MusicLoad(false, path.c_str(), 0, 0, BASSMOD_MUSIC_LOAD_FLAGS));
    BASSMOD_MusicPlay();
    BASSMOD_MusicSetSync(BASSMOD_SYNC_INSTRUMENT, 0xFFFF0024u, onBeat);
    BASSMOD_MusicSetSync(BASSMOD_SYNC_INSTRUMENT, 0xFFFF0001u, onEnd);
    ptc::Timer timer;
    timer.start();
    std::vector<Struck> seen;
    std::size_t count = 0;
    while (timer.time() < 3.0) {
        for (; count < record.struck.size(); ++count)
            seen.push_back({record.struck[count].instrument, std::int64_t(std::floor(session.now() * kRate + 1e-6))});
    }
    BASSMOD_Free();
    ASSERT_EQ(seen.size(), kExpected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].instrument, kExpected[i].instrument);
        EXPECT_EQ(seen[i].frame, firingStep(kExpected[i].frame)) << i;
    }
}

TEST(MusicOffline, ScriptedMarkersAndForcedStrikes)
{
    resetRecord();
    offline::Options options;
    options.scriptedMarkers = true;
    options.markers = {{0.5, 36}, {0.1, 1}, {0.5, 1}, {2.0, 7}};
    options.framePeriod = 0.1;
    offline::Session session(options);
    ASSERT_TRUE(BASSMOD_Init(-1, kRate, 0));
    // No module at all: scripted markers need none.
    EXPECT_FALSE(BASSMOD_MusicLoad(false, "no/such/file.xm", 0, 0, BASSMOD_MUSIC_LOAD_FLAGS));
    BASSMOD_MusicPlay();
    BASSMOD_MusicSetSync(BASSMOD_SYNC_INSTRUMENT, 0xFFFF0024u, onBeat);
    BASSMOD_MusicSetSync(BASSMOD_SYNC_INSTRUMENT, 0xFFFF0001u, onEnd);
    session.strike(36); // at once, before the clock moves
    EXPECT_EQ(record.struck.size(), 1u);

    ptc::Timer timer;
    std::vector<std::pair<int, std::size_t>> firedAtRead; // instrument, read number
    for (std::size_t read = 1; read <= 30; ++read) {
        const std::size_t before = record.struck.size();
        timer.time();
        for (std::size_t i = before; i < record.struck.size(); ++i)
            firedAtRead.push_back({record.struck[i].instrument, read});
    }
    BASSMOD_Free();
    // Each read moves the clock 0.1 s: 0.1 passes at read 1, 0.5 at read 5; instrument 7 has
    // no sync.
    const std::vector<std::pair<int, std::size_t>> expected = {{1, 1}, {36, 5}, {1, 5}};
    EXPECT_EQ(firedAtRead, expected);
    EXPECT_EQ(syncEvents(session), (std::vector<std::string>{"sync 36", "sync 1", "sync 36", "sync 1"}));
}

TEST(MusicOffline, InitFallsBackOnlyWhenTheDeviceIsMissing)
{
    struct Case {
        bool available;
        bool first;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        offline::Options options;
        options.audioDeviceAvailable = c.available;
        offline::Session session(options);
        EXPECT_EQ(BASSMOD_Init(-1, kRate, 0), c.first);
        if (!c.first) {
            EXPECT_TRUE(BASSMOD_Init(-2, kRate, 0));
        }
        EXPECT_FALSE(BASSMOD_Init(-2, kRate, 0)); // already initialised
        const std::string absent = testing::TempDir() + "no-such-module.xm";
        EXPECT_FALSE(BASSMOD_MusicLoad(false, absent.c_str(), 0, 0, BASSMOD_MUSIC_LOAD_FLAGS));
        BASSMOD_Free();
        std::vector<std::string> expected = {"BASSMOD_Init -1"};
        if (!c.first)
            expected.push_back("BASSMOD_Init -2");
        expected.insert(expected.end(), {"BASSMOD_Init -2", "BASSMOD_MusicLoad " + absent, "BASSMOD_Free"});
        EXPECT_EQ(session.events(), expected);
    }
}

TEST(MusicOffline, AMissingOrBrokenModulePlaysNothing)
{
    std::vector<std::uint8_t> truncated = makeModule();
    truncated.resize(100);
    std::vector<std::uint8_t> noise(4000);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = std::uint8_t(i * 7919u >> 3);
    const struct {
        const char *name;
        std::string path;
    } cases[] = {
        {"missing", testing::TempDir() + "absent.xm"},
        {"empty", writeFile("empty.xm", {})},
        {"truncated", writeFile("truncated.xm", truncated)},
        {"noise", writeFile("noise.xm", noise)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetRecord();
        offline::Options options;
        std::int64_t audio = 0;
        options.onAudio = [&](const std::int16_t *, std::size_t frames) { audio += std::int64_t(frames); };
        offline::Session session(options);
        ASSERT_TRUE(BASSMOD_Init(-1, kRate, 0));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(BASSMOD_MusicLoad(false, c.path.c_str(), 0, 0, BASSMOD_MUSIC_LOAD_FLAGS));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(BASSMOD_MusicPlay());
        EXPECT_EQ(BASSMOD_MusicSetSync(BASSMOD_SYNC_INSTRUMENT, 0xFFFF0001u, onEnd), 0u);
        ptc::Timer timer;
        timer.start();
        while (timer.time() < 2.0) {
        }
        session.strike(1);
        BASSMOD_Free();
        EXPECT_TRUE(record.struck.empty());
        EXPECT_EQ(audio, 0);
    }
}

TEST(MusicOffline, LoadsFromMemoryAtAnOffset)
{
    resetRecord();
    std::vector<std::uint8_t> bytes(16, 0xAA);
    const std::vector<std::uint8_t> module = makeModule();
    bytes.insert(bytes.end(), module.begin(), module.end());
    offline::Session session(offline::Options{});
    ASSERT_TRUE(BASSMOD_Init(-2, kRate, 0));
    EXPECT_FALSE(BASSMOD_MusicLoad(true, bytes.data(), 16, 0, 0)); // memory needs a length
    ASSERT_TRUE(BASSMOD_MusicLoad(true, bytes.data(), 16, std::uint32_t(module.size()), 0));
    BASSMOD_MusicPlay();
    BASSMOD_MusicSetSync(BASSMOD_SYNC_INSTRUMENT, 0xFFFF0001u, onEnd);
    // A sync on one note of instrument 1 (the tracker's middle C: 60 from C-0): the three C's,
    // counted through the user word the sync was set with.
    int middleC = 0;
    BASSMOD_MusicSetSync(
        BASSMOD_SYNC_INSTRUMENT, 0x003C0001u,
        [](std::uint32_t, std::uint32_t data, void *user) { *static_cast<int *>(user) += data == 60 ? 1 : 1000; },
        &middleC);
    EXPECT_EQ(BASSMOD_MusicSetSync(2, 0xFFFF0001u, onEnd), 0u); // other sync types are unknown
    ptc::Timer timer;
    timer.start();
    while (timer.time() < 2.0) {
    }
    BASSMOD_Free();
    EXPECT_EQ(middleC, 3);
    // Instrument 1's strikes, and only those: the module starts 16 bytes into the buffer.
    EXPECT_EQ(record.struck.size(), std::size_t(std::count_if(kExpected.begin(), kExpected.end(),
                                                              [](const Struck &s) { return s.instrument == 1; })));
    for (std::size_t i = 0; i < record.struck.size(); ++i)
        EXPECT_EQ(record.struck[i].instrument, 1);
}

// The heard clock, measured and read at chosen moments: 1000 frames a second, a slack of 20
// frames. Its answer is the position heard (the last measurement, run on by the time since, at
// most the slack), but never below zero nor below an earlier answer: before the first frames
// sound the position lies below zero, and a device that takes its audio in pieces smaller than
// the slack measures a step behind where the clock had run on to.
TEST(HeardClock, NeverBelowZeroNorBelowAnEarlierAnswer)
{
    using music::HeardClock;
    using music::SteadyClock;
    enum Kind { measures, reads };
    struct Event {
        Kind kind;
        int atMs;
        double value; // the frames measured, or the seconds a read answers
    };
    struct Case {
        const char *name;
        std::vector<Event> events;
    };
    const Case cases[] = {
        {"reads before any measure", {{reads, 0, 0.0}, {reads, 5, 0.0}, {reads, 20, 0.0}, {reads, 60, 0.0}}},
        {"a measure below zero, then the first frames",
         {{measures, 0, -10},
          {reads, 0, 0.0},
          {reads, 8, 0.0},
          {reads, 15, 0.005},
          {measures, 15, 0},
          {reads, 15, 0.005},
          {reads, 30, 0.015}}},
        {"a small step after the clamp",
         {{measures, 10, 0},
          {reads, 40, 0.020},
          {measures, 40, 5},
          {reads, 40, 0.020},
          {reads, 50, 0.020},
          {reads, 60, 0.025}}},
        {"steps of several sizes",
         {{measures, 0, 0},
          {reads, 5, 0.005},
          {measures, 10, 10},
          {reads, 10, 0.010},
          {reads, 25, 0.025},
          {measures, 40, 40},
          {reads, 40, 0.040},
          {reads, 70, 0.060},
          {measures, 70, 41},
          {reads, 70, 0.060},
          {reads, 80, 0.060},
          {measures, 90, 80},
          {reads, 90, 0.080},
          {measures, 100, 80},
          {reads, 100, 0.090},
          {measures, 100, 85},
          {reads, 100, 0.090},
          {reads, 110, 0.095}}},
    };
    const SteadyClock::time_point start{};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HeardClock clock(1000, 20, start);
        double previous = 0.0;
        for (const Event &e : c.events) {
            const SteadyClock::time_point at = start + std::chrono::milliseconds(e.atMs);
            if (e.kind == measures) {
                clock.measure(std::int64_t(e.value), at);
                continue;
            }
            const double answer = clock.seconds(at);
            EXPECT_NEAR(answer, e.value, 1e-9) << "read at " << e.atMs << " ms";
            EXPECT_GE(answer, 0.0) << "read at " << e.atMs << " ms";
            EXPECT_GE(answer, previous) << "read at " << e.atMs << " ms";
            previous = answer;
        }
    }
}

// The real-time outputs: device -2 (silence on the monotonic clock) and device -1 on SDL's dummy
// audio driver, which consumes samples at the real rate. The markers arrive in order, from the
// player's thread, when the strike is heard: never before, and from the silent output, which
// stands a device buffer (1024 frames) behind the clock like a sound card, not later than a few
// milliseconds after it.
TEST(MusicRealtime, MarkersArriveInOrderWhenTheyAreHeard)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::vector<std::uint8_t> module = makeModule();
    for (const int device : {-2, -1}) {
        SCOPED_TRACE("device " + std::to_string(device));
        resetRecord();
        ASSERT_TRUE(BASSMOD_Init(device, kRate, 0));
        ASSERT_TRUE(BASSMOD_MusicLoad(true, module.data(), 0, std::uint32_t(module.size()), 0));
        // Syncs first: on a busy machine this thread may sleep past the first strike.
        BASSMOD_MusicSetSync(BASSMOD_SYNC_INSTRUMENT, 0xFFFF0024u, onBeat);
        BASSMOD_MusicSetSync(BASSMOD_SYNC_INSTRUMENT, 0xFFFF0001u, onEnd);
        record.playedAt = std::chrono::steady_clock::now();
        ASSERT_TRUE(BASSMOD_MusicPlay());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(record.mutex);
                if (record.struck.size() >= kExpected.size())
                    break;
            }
            if (std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // nothing more comes
        BASSMOD_Free();
        std::lock_guard<std::mutex> lock(record.mutex);
        ASSERT_EQ(record.struck.size(), kExpected.size());
        std::vector<double> late;
        for (std::size_t i = 0; i < kExpected.size(); ++i) {
            EXPECT_EQ(record.struck[i].instrument, kExpected[i].instrument) << i;
            // The silent device is heard from its first frame on, 1024 frames after play; SDL's
            // device begins when it first takes a buffer, which may come at once.
            const double heard = double(kExpected[i].frame + (device == -2 ? 1024 : 0)) / kRate;
            EXPECT_GE(record.seconds[i], heard - 0.002) << i;
            late.push_back(record.seconds[i] - heard);
        }
        if (device == -2) {
            // A late wake-up of a busy machine may delay a marker, not the run of them.
            std::sort(late.begin(), late.end());
            EXPECT_LE(late[late.size() / 2], 0.005);
            EXPECT_LE(late.back(), 0.100);
        }
    }
}

// The console's timer follows the music as heard. The whole program is stopped for 0.7 s
// (SIGSTOP, then SIGCONT) while the song plays: the timer, read as each marker arrives, is
// never behind the marker's place in the song and, as a rule, within a frame of it (a marker
// heard while the program stood still, or by an output thread that woke late, arrives later),
// and the timer never leaps over the stop.
TEST(MusicRealtime, TheTimerFollowsTheMusicAcrossAStall)
{
    const std::vector<std::uint8_t> module = makeModule();
    for (const int device : {-2, -1}) {
        SCOPED_TRACE("device " + std::to_string(device));
        int ready[2], results[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(results), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The demo's order: the timer set to 0, then the music started.
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ptc::Timer timer;
            timer.start();
            resetRecord();
            record.timer = &timer;
            if (!BASSMOD_Init(device, kRate, 0) ||
                !BASSMOD_MusicLoad(true, module.data(), 0, std::uint32_t(module.size()), 0))
                ::_exit(3);
            BASSMOD_MusicSetSync(BASSMOD_SYNC_INSTRUMENT, 0xFFFF0024u, onBeat);
            BASSMOD_MusicSetSync(BASSMOD_SYNC_INSTRUMENT, 0xFFFF0001u, onEnd);
            timer.set(0.0);
            BASSMOD_MusicPlay();
            timer.follow(bassmod::heardClock());
            (void)!::write(ready[1], "p", 1);
            // Read as a scene would, every few milliseconds: the largest step between readings.
            double previous = timer.time(), largestStep = 0.0, backwards = 0.0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
                const double now = timer.time();
                largestStep = std::max(largestStep, now - previous);
                backwards = std::max(backwards, previous - now);
                previous = now;
                std::lock_guard<std::mutex> lock(record.mutex);
                if (record.struck.size() >= kExpected.size() || std::chrono::steady_clock::now() > deadline)
                    break;
            }
            BASSMOD_Free();
            std::vector<double> out{largestStep, backwards};
            out.insert(out.end(), record.timerAt.begin(), record.timerAt.end());
            (void)!::write(results[1], out.data(), out.size() * sizeof(double));
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(results[1]);
        char played = 0;
        ASSERT_EQ(::read(ready[0], &played, 1), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(child, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ::kill(child, SIGCONT);
        std::vector<double> got(2 + kExpected.size() + 1);
        std::size_t bytes = 0;
        for (ssize_t n; (n = ::read(results[0], reinterpret_cast<char *>(got.data()) + bytes,
                                    got.size() * sizeof(double) - bytes)) > 0;)
            bytes += std::size_t(n);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ready[0]);
        ::close(results[0]);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ASSERT_EQ(bytes, (2 + kExpected.size()) * sizeof(double));
        // Half the stop: a busy machine may stretch a step, never by the stop itself.
        EXPECT_LT(got[0], 0.35) << "the timer leapt";
        EXPECT_EQ(got[1], 0.0) << "the timer went backwards";
        std::vector<double> ahead;
        for (std::size_t i = 0; i < kExpected.size(); ++i) {
            const double songAt = double(kExpected[i].frame) / kRate;
            EXPECT_GE(got[2 + i], songAt) << i;
            EXPECT_LT(got[2 + i], songAt + 0.35) << i;
            ahead.push_back(got[2 + i] - songAt);
        }
        std::sort(ahead.begin(), ahead.end());
        EXPECT_LT(ahead[ahead.size() / 2], 1.0 / 60);
    }
}

TEST(MusicRealtime, NoSoundDeviceIsAQuietFalse)
{
    // ALSA, with no card to open, talks on standard error; none of it may show.
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::setenv("AUDIODEV", "hw:97", 1);
    testing::internal::CaptureStderr();
    const bool opened = BASSMOD_Init(-1, kRate, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    BASSMOD_Free();
    EXPECT_FALSE(opened);
    EXPECT_EQ(said, "");
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(BASSMOD_Init(-1, kRate, 0));
    EXPECT_TRUE(BASSMOD_Init(-2, kRate, 0));
    BASSMOD_Free();
}
