// The capture's command line, its timeline of held pictures and laid sound, the scaler with
// its bars and the WAV writer streaming into a FIFO.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "options.h"
#include "timeline.h"
#include "writers.h"

using namespace capture;

namespace {

Settings parse(std::vector<const char *> args) { return parseArguments(int(args.size()), args.data()); }

TEST(CaptureOptions, ReadsEveryOptionAndTellsTheFormatByTheName)
{
    const Settings d = parse({"out.mp4"});
    EXPECT_EQ(d.output, "out.mp4");
    EXPECT_EQ(d.kind, OutputKind::Mp4);
    EXPECT_EQ(d.fps, 60);
    EXPECT_EQ(d.scale, 3);
    EXPECT_EQ(d.from, 0.0);
    EXPECT_LT(d.to, 0.0);
    EXPECT_LT(d.keyAt, 0.0);
    EXPECT_EQ(d.dataDir, "data");

    const Settings s = parse({"--fps", "30", "--scale=4", "--from", "1:02.5", "--to", "90", "--key", "80", "--data",
                              "/d", "--progress", "-o", "x.MKV"});
    EXPECT_EQ(s.kind, OutputKind::Mkv);
    EXPECT_EQ(s.output, "x.MKV");
    EXPECT_EQ(s.fps, 30);
    EXPECT_EQ(s.scale, 4);
    EXPECT_DOUBLE_EQ(s.from, 62.5);
    EXPECT_DOUBLE_EQ(s.to, 90.0);
    EXPECT_DOUBLE_EQ(s.keyAt, 80.0);
    EXPECT_EQ(s.dataDir, "/d");
    EXPECT_TRUE(s.progress);

    EXPECT_EQ(parse({"frames/"}).kind, OutputKind::Png);
    EXPECT_EQ(parse({"music.wav"}).kind, OutputKind::Wav);
    EXPECT_EQ(parse({"--format", "png", "shots"}).kind, OutputKind::Png);
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_NE(usageText().find("--scale"), std::string::npos);
    EXPECT_NE(usageText().find("--size"), std::string::npos);

    // The frame: --scale's whole multiple by default, --size's frame with bars when given.
    struct SizeCase {
        std::vector<const char *> args;
        Framing framing;
    };
    for (const SizeCase &c : {SizeCase{{"a.mp4"}, {960, 720, 0, 0, 960, 720}},
                              SizeCase{{"--scale", "1", "a.mp4"}, {320, 240, 0, 0, 320, 240}},
                              SizeCase{{"--size", "1920x1080", "a.mp4"}, {1920, 1080, 240, 0, 1440, 1080}},
                              SizeCase{{"--size=1280x1024", "f/"}, {1280, 1024, 0, 32, 1280, 960}},
                              SizeCase{{"--size", "320x240", "a.mkv"}, {320, 240, 0, 0, 320, 240}}}) {
        const Framing f = parse(c.args).framing;
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ((std::vector<int>{f.width, f.height, f.left, f.top, f.pictureWidth, f.pictureHeight}),
                  (std::vector<int>{c.framing.width, c.framing.height, c.framing.left, c.framing.top,
                                    c.framing.pictureWidth, c.framing.pictureHeight}));
    }
}

TEST(CaptureOptions, RejectsBadCommandLines)
{
    const std::vector<std::vector<const char *>> cases = {
        {},          // no output
        {"out.avi"}, // unknown format
        {"--fps", "0", "a.mp4"},
        {"--fps", "241", "a.mp4"},
        {"--fps", "6x", "a.mp4"},
        {"--scale", "9", "a.mp4"},
        {"--scale", "-1", "a.mp4"},
        {"--from", "-3", "a.mp4"},
        {"--to", "1:75", "a.mp4"},
        {"--from", "5", "--to", "5", "a.mp4"},
        {"--key", "soon", "a.mp4"},
        {"--format", "gif", "a"},
        {"--fps"}, // value missing
        {"--progress=1", "a.mp4"},
        {"--bogus", "a.mp4"},
        {"a.mp4", "b.mp4"},
        {"--data", "", "a.mp4"},
        {"--size", "1920", "a.mp4"},
        {"--size", "1921x1080", "a.mp4"}, // odd: H.264 cannot take it
        {"--size", "318x240", "a.mp4"},   // smaller than the picture
        {"--size", "-1920x1080", "a.mp4"},
        {"--size", "1920x1080x2", "a.mp4"},
        {"--size", "8000x4320", "a.mp4"},
        {"--size", "1920x1080", "--scale", "2", "a.mp4"},
    };
    for (const auto &args : cases) {
        std::string line;
        for (const char *a : args)
            line += std::string(a) + " ";
        EXPECT_THROW(parse(args), UsageError) << line;
    }
}

// Frames are told apart by their first pixel.
struct Recorder : FrameSink, AudioSink {
    std::vector<std::uint32_t> frames;
    std::vector<std::int16_t> audio; // interleaved; silence written as zeros
    int silenceWrites = 0;
    void frame(const std::uint32_t *pixels) override { frames.push_back(pixels[0]); }
    void write(const std::int16_t *samples, std::size_t count) override
    {
        if (samples)
            audio.insert(audio.end(), samples, samples + count * 2);
        else {
            audio.insert(audio.end(), count * 2, 0);
            ++silenceWrites;
        }
    }
    void truncate(std::uint64_t count) override
    {
        if (count * 2 < audio.size())
            audio.resize(count * 2);
    }
};

std::vector<std::uint32_t> picture(std::uint32_t id)
{
    return std::vector<std::uint32_t>(std::size_t(kFrameWidth) * kFrameHeight, id);
}

TEST(CaptureTimeline, HoldsEachPictureUntilTheNextAndCutsTheRange)
{
    struct Case {
        std::int64_t first, end, finishTick;
        std::vector<std::uint32_t> expected;
    };
    // Presents: A ends tick 1, B ends tick 5 (ticks 1..3 pass without one), C ends tick 6.
    const std::vector<Case> cases = {
        {0, -1, 6, {0xA, 0xA, 0xA, 0xA, 0xB, 0xC}},
        {0, -1, 9, {0xA, 0xA, 0xA, 0xA, 0xB, 0xC, 0xC, 0xC, 0xC}}, // the last picture held to the end
        {2, 5, 6, {0xA, 0xA, 0xB}},
        {0, 3, 6, {0xA, 0xA, 0xA}},
        {5, -1, 6, {0xC}},
        {4, 100, 7, {0xB, 0xC, 0xC}}, // the run ends before the range
    };
    for (const Case &c : cases) {
        Recorder r;
        Timeline timeline(60, c.first, c.end, r, r);
        timeline.present(picture(0xA).data(), 1);
        timeline.present(picture(0xB).data(), 5);
        timeline.present(picture(0xC).data(), 6);
        timeline.finish(c.finishTick);
        EXPECT_EQ(r.frames, c.expected) << "range " << c.first << ".." << c.end;
        EXPECT_EQ(timeline.framesWritten(), std::int64_t(c.expected.size()));
        // The sound covers exactly the same frames.
        EXPECT_EQ(r.audio.size(), c.expected.size() * 735 * 2);
    }
}

TEST(CaptureTimeline, BlackBeforeTheFirstPictureAndPastEndOnceTheRangeIsFull)
{
    Recorder r;
    Timeline timeline(60, 0, 3, r, r);
    timeline.present(picture(0xA).data(), 2);
    EXPECT_FALSE(timeline.pastEnd());
    timeline.present(picture(0xB).data(), 3);
    EXPECT_TRUE(timeline.pastEnd());
    timeline.present(picture(0xC).data(), 4);
    timeline.finish(4);
    EXPECT_EQ(r.frames, (std::vector<std::uint32_t>{0, 0xA, 0xB}));
}

TEST(CaptureTimeline, MusicStartsOneTickBeforeItsFirstSoundWithSilenceBefore)
{
    // 60 frames a second: 735 sample pairs a frame. The music's first sound arrives as the
    // clock reaches tick 3, so it starts at tick 2, sample pair 1470.
    std::vector<std::int16_t> music(2 * 2000);
    for (std::size_t i = 0; i < music.size(); ++i)
        music[i] = std::int16_t(i / 2 + 1); // never zero: tells music from silence
    struct Case {
        std::int64_t first, end, finishTick;
        std::int64_t silent;    // leading silent pairs
        std::int64_t musicFrom; // first music pair written
        std::int64_t total;     // pairs written
    };
    const std::vector<Case> cases = {
        {0, -1, 4, 1470, 0, 4 * 735},                          // music cut where the video ends
        {1, -1, 4, 735, 0, 3 * 735},  {3, -1, 4, 0, 735, 735}, // the range starts inside the music
        {0, 2, 4, 1470, 0, 1470},                              // the range ends before the music
        {0, -1, 8, 1470, 0, 8 * 735},                          // padded with silence after the music
    };
    for (const Case &c : cases) {
        Recorder r;
        Timeline timeline(60, c.first, c.end, r, r);
        timeline.present(picture(1).data(), 1);
        timeline.music(music.data(), 700, 3); // split deliveries in one tick
        timeline.music(music.data() + 1400, 35, 3);
        timeline.music(music.data() + 1470, 1265, 4); // 2000 pairs in all
        timeline.finish(c.finishTick);
        const std::string where = "range " + std::to_string(c.first) + ".." + std::to_string(c.end);
        ASSERT_EQ(std::int64_t(r.audio.size()), c.total * 2) << where;
        for (std::int64_t i = 0; i < c.total; ++i) {
            const std::int64_t m = i - c.silent + c.musicFrom;
            const std::int16_t want = (i < c.silent || m >= 2000) ? 0 : std::int16_t(m + 1);
            ASSERT_EQ(r.audio[std::size_t(i * 2)], want) << where << " pair " << i;
            ASSERT_EQ(r.audio[std::size_t(i * 2 + 1)], want) << where << " pair " << i;
        }
    }
}

TEST(CaptureTimeline, SamplePositionsRoundToTheNearestPair)
{
    EXPECT_EQ(Timeline::sampleAt(1, 60), 735);
    EXPECT_EQ(Timeline::sampleAt(1, 24), 1838); // 1837.5
    EXPECT_EQ(Timeline::sampleAt(2, 24), 3675);
    EXPECT_EQ(Timeline::sampleAt(15660, 60), 15660 * 735);
    EXPECT_EQ(Timeline::sampleAt(7, 240), 1286); // 1286.25
}

// Every pixel of the frame is the source pixel its position maps to, or black in a bar; at
// 4.5x the source columns and rows alternate five and four pixels wide.
TEST(CaptureFraming, ScalesByNearestNeighbourBetweenBlackBars)
{
    std::vector<std::uint32_t> frame(std::size_t(kFrameWidth) * kFrameHeight);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = (std::uint32_t(i * 2654435761u) & 0xFFFFFFu) | 0x010101u; // never black
    for (const Framing &framing : {wholeMultiple(1), wholeMultiple(3), fitted(1920, 1080), fitted(1280, 1024)}) {
        SCOPED_TRACE(std::to_string(framing.width) + "x" + std::to_string(framing.height));
        std::vector<std::uint32_t> out(7, 0xABCDEFu); // old contents must not show through
        frameInto(frame.data(), framing, out);
        ASSERT_EQ(out.size(), std::size_t(framing.width) * std::size_t(framing.height));
        for (int y = 0; y < framing.height; ++y)
            for (int x = 0; x < framing.width; ++x) {
                const int px = x - framing.left, py = y - framing.top;
                const bool inside = px >= 0 && py >= 0 && px < framing.pictureWidth && py < framing.pictureHeight;
                const std::uint32_t expected =
                    inside ? frame[std::size_t(py * kFrameHeight / framing.pictureHeight * kFrameWidth +
                                               px * kFrameWidth / framing.pictureWidth)]
                           : 0u;
                ASSERT_EQ(out[std::size_t(y) * std::size_t(framing.width) + std::size_t(x)], expected)
                    << "at " << x << "," << y;
            }
    }

    // 1920x1080: source column 0 covers frame columns 240..244, column 1 covers 245..248.
    const Framing hd = fitted(1920, 1080);
    std::vector<std::uint32_t> out;
    frameInto(frame.data(), hd, out);
    for (int x = 239; x <= 249; ++x) {
        const std::uint32_t expected = x < 240 ? 0u : x < 245 ? frame[0] : x < 249 ? frame[1] : frame[2];
        EXPECT_EQ(out[std::size_t(x)], expected) << x;
    }
}

// Into a FIFO the header gives no sizes and the sound follows as written; the sound held back
// can still be cut, the sound already streamed cannot.
TEST(CaptureWav, StreamsIntoAFifoAndCutsOnlyWhatItHeldBack)
{
    char folder[] = "/tmp/capture-wav-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        if (std::FILE *in = std::fopen(fifo.c_str(), "rb")) {
            char buffer[4096];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
                received.append(buffer, n);
            std::fclose(in);
        }
    });
    const std::size_t total = 3 * WavWriter::kHeldBack;
    std::vector<std::int16_t> ramp(total * 2);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = std::int16_t(i);
    bool refused = false;
    {
        WavWriter wav(fifo);
        EXPECT_TRUE(wav.streamed());
        wav.write(ramp.data(), total);
        wav.truncate(total - 10); // held back: cut
        try {
            wav.truncate(total - WavWriter::kHeldBack - 10); // streamed already
        } catch (const WriteError &) {
            refused = true;
        }
        wav.write(nullptr, 2); // silence after the cut
        wav.close();
    }
    reader.join();
    std::remove(fifo.c_str());
    ::rmdir(folder);
    EXPECT_TRUE(refused);
    ASSERT_EQ(received.size(), 44 + (total - 10 + 2) * 4);
    EXPECT_EQ(received.substr(0, 4), "RIFF");
    EXPECT_EQ(received.substr(4, 4), std::string(4, '\xFF'));
    EXPECT_EQ(received.substr(40, 4), std::string(4, '\xFF'));
    std::vector<std::int16_t> expected(ramp.begin(), ramp.end() - 20);
    expected.insert(expected.end(), 4, 0);
    EXPECT_EQ(std::memcmp(received.data() + 44, expected.data(), expected.size() * 2), 0);
}

// The music reaches the capture as the offline player renders it, up to 4096 sample pairs at a
// time, and a range may end anywhere in the last of them: a stream must still be able to cut a
// whole such piece when the run ends.
TEST(CaptureWav, AStreamCanStillCutTheMusicsLastPiece)
{
    constexpr std::size_t kMusicPiece = 4096;
    const std::vector<std::int16_t> piece(kMusicPiece * 2, 1000);
    WavWriter wav("/dev/null");
    ASSERT_TRUE(wav.streamed());
    for (int i = 0; i < 5; ++i)
        wav.write(piece.data(), kMusicPiece);
    EXPECT_NO_THROW(wav.truncate(4 * kMusicPiece));
    EXPECT_EQ(wav.frames(), 4 * kMusicPiece);
    wav.close();
}

} // namespace
