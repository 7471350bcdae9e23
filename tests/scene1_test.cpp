// Scene 1: golden frames at chosen clock readings, the beat noise, the background switch.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/config.h"
#include "scene_harness.h"

namespace {

// A first frame puts image 2 into the back buffer, as the loading screen's successor would.
void primeWithImage2(SceneHarness &harness) { harness.frame(kScene1, 0.0f, 0.0f); }

TEST(Scene1, GoldenFrames)
{
    struct Case {
        const char *name;
        float t;
        bool beat;
    };
    // 0.5: the blur wanders left of centre; 6.2832: sin(t/4) > 5/6 caps the zoom factor at 1;
    // 3.2: 50 cos t is about -49.9 and truncates to -49; 2.0 with a beat: noise over the picture.
    const Case cases[] = {
        {"scenes/scene1_t0_5", 0.5f, false},
        {"scenes/scene1_t6_2832_capped", 6.2832f, false},
        {"scenes/scene1_t3_2", 3.2f, false},
        {"scenes/scene1_t2_beat", 2.0f, true},
    };
    for (const Case &c : cases) {
        SceneHarness harness;
        primeWithImage2(harness);
        std::srand(1); // the generator is never seeded by the demo: its state is srand(1)'s
        harness.markers.beat.store(c.beat ? 1 : 0);
        const auto frame = harness.frame(kScene1, c.t, 0.016f);
        EXPECT_EQ(compareGolden(frame, c.name), "") << c.name;
        EXPECT_EQ(harness.markers.beat.load(), 0) << c.name;
    }
}

TEST(Scene1, BeatNoiseIsGreyColumnMajorAndAddedAfterTheFade)
{
    // At t = 6 pi the brightness factor is 0: without the noise the frame would be black.
    SceneHarness harness;
    primeWithImage2(harness);
    std::srand(1);
    harness.markers.beat.store(1);
    const auto frame = harness.frame(kScene1, 18.849556f, 0.016f);

    std::srand(1);
    for (int x = 0; x < kScreenWidth; ++x) {
        for (int y = 0; y < kScreenHeight; ++y) {
            const std::uint32_t n = std::uint32_t(std::rand() % 20);
            const Pixel32 p = frame[std::size_t(y * kScreenWidth + x)];
            ASSERT_EQ(p, pack(n, n, n)) << "x " << x << " y " << y;
        }
    }
}

TEST(Scene1, BackgroundSwitchesAtEighteenSeconds)
{
    SceneHarness harness;
    harness.frame(kScene1, 17.999998f, 0.016f);
    EXPECT_EQ(pixelsOf(harness.backBuffer()), pixelsOf(harness.image(2)));
    harness.frame(kScene1, 18.0f, 0.016f);
    EXPECT_EQ(pixelsOf(harness.backBuffer()), pixelsOf(harness.image(3)));
}

TEST(Scene1, NoBeatLeavesTheGeneratorAlone)
{
    SceneHarness harness;
    primeWithImage2(harness);
    std::srand(1);
    harness.frame(kScene1, 1.0f, 0.016f);
    const int next = std::rand();
    std::srand(1);
    EXPECT_EQ(next, std::rand());
}

} // namespace
