// Span sets: each faster set draws the same bits as the plain one, on random spans that
// cover long and short runs, partial depth matches, clamped and wrapping coordinates and
// spans that end at the last drawable column, and answers the same on hidden boxes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/config.h"
#include "render3d/fills_local.h"
#include "render3d/fills_simd_local.h"
#include "render3d/render3d.h"
#include "render3d/spans_local.h"
#include "render3d/spans_scalar_local.h"

namespace {

using namespace render3d_detail;

// One row of depth entries and one row of pixels, with a guard row on either side.
struct Rows {
    std::vector<Depth8> depth = std::vector<Depth8>(3 * kScreenWidth);
    std::vector<Pixel32> screen = std::vector<Pixel32>(3 * kScreenWidth);
    Depth8 *depthRow() { return depth.data() + kScreenWidth; }
    Pixel32 *screenRow() { return screen.data() + kScreenWidth; }
};

class RandomSpans {
public:
    explicit RandomSpans(unsigned seed) : random_(seed) {}

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    std::int16_t any16() { return static_cast<std::int16_t>(pick(-32768, 32767)); }

    // Columns: mostly short spans, some long, some ending at column 318.
    void columns(int &start, int &count)
    {
        count = pick(0, 3) == 0 ? pick(1, kScreenWidth - 1) : pick(1, 20);
        const int lastStart = kScreenWidth - 1 - count;
        start = pick(0, 4) == 0 ? lastStart : pick(0, lastStart);
    }

    // A step: small, large, or anything at all.
    std::int16_t step(int small)
    {
        switch (pick(0, 3)) {
        case 0:
            return static_cast<std::int16_t>(pick(-small, small));
        case 1:
            return 0;
        case 2:
            return static_cast<std::int16_t>(pick(-20 * small, 20 * small));
        default:
            return any16();
        }
    }

    // A coordinate start: mostly on the texture, sometimes near or past its far edge.
    std::uint16_t coordinate()
    {
        switch (pick(0, 3)) {
        case 0:
            return static_cast<std::uint16_t>(pick(0, kTexelMax64));
        case 1:
            return static_cast<std::uint16_t>(pick(kTexelMax64 - 300, kTexelMax64 + 300));
        case 2:
            return static_cast<std::uint16_t>(pick(0, 300));
        default:
            return static_cast<std::uint16_t>(any16());
        }
    }

    // Row entries around the span's depths: matched, nearer, farther or unrelated, in
    // stretches so that whole blocks of eight pass or fail together.
    void fillDepthRow(Rows &rows, int start, int count, Depth8 z, Depth8 zStep)
    {
        for (int i = 0; i < 3 * kScreenWidth; ++i)
            rows.depth[i] = any16();
        int mode = 0;
        for (int k = 0; k < count; ++k) {
            if (pick(0, 9) == 0)
                mode = pick(0, 3);
            const auto spanDepth = static_cast<Depth8>(z + zStep * (k + 1));
            const Depth8 entries[] = {spanDepth, static_cast<Depth8>(spanDepth + 1), static_cast<Depth8>(spanDepth - 1),
                                      any16()};
            rows.depthRow()[start + k] = entries[mode];
        }
        // Often the entry just past the span holds the depth the span would reach there, so
        // that a span drawn one pixel long shows.
        if (pick(0, 1) == 0)
            rows.depthRow()[start + count] = static_cast<Depth8>(z + zStep * (count + 1));
    }

    TexturedSpan textured(Rows &rows, const Pixel32 *texture)
    {
        int start, count;
        columns(start, count);
        const Depth8 z = any16(), zStep = step(64);
        fillDepthRow(rows, start, count, z, zStep);
        for (Pixel32 &p : rows.screen)
            p = random_();
        return {rows.depthRow(), rows.screenRow(), start,     count,     z,      zStep,
                coordinate(),    coordinate(),     step(200), step(200), texture};
    }

    DepthSpan depth(Rows &rows)
    {
        int start, count;
        columns(start, count);
        const Depth8 z = any16(), zStep = step(64);
        fillDepthRow(rows, start, count, z, zStep);
        return {rows.depthRow(), start, count, z, zStep};
    }

    std::mt19937 &engine() { return random_; }

private:
    std::mt19937 random_;
};

// Draws the same random spans with the plain set and with a vector one, and compares both
// rows whole, guards included, and what each span answered.
void expectSameAsScalar(const SpanRoutines &set, unsigned seed)
{
    RandomSpans random(seed);
    std::vector<Pixel32> texture(kTextureSize * kTextureSize);
    for (Pixel32 &t : texture)
        t = random.engine()();
    int shortSpans = 0;
    for (int i = 0; i < 6000; ++i) {
        Rows plain, fast;
        const DepthSpan d = random.depth(plain);
        fast = plain;
        const bool plainReached = ScalarSpans::depth({plain.depthRow(), d.start, d.count, d.z, d.zStep});
        const bool fastReached = set.depth({fast.depthRow(), d.start, d.count, d.z, d.zStep});
        ASSERT_EQ(plain.depth, fast.depth) << "depth span " << i << ": start " << d.start << ", count " << d.count
                                           << ", z " << d.z << ", step " << d.zStep;
        ASSERT_EQ(plainReached, fastReached) << "depth span " << i << ": start " << d.start << ", count " << d.count
                                             << ", z " << d.z << ", step " << d.zStep;

        for (TexelOp op : {TexelOp::Copy, TexelOp::Add}) {
            Rows plainT, fastT;
            TexturedSpan s = random.textured(plainT, texture.data());
            fastT = plainT;
            const Rows before = plainT;
            TexturedSpan f = s;
            f.depthRow = fastT.depthRow();
            f.screenRow = fastT.screenRow();
            const bool copy = op == TexelOp::Copy;
            const bool plainMatched = copy ? ScalarSpans::textured(s) : ScalarSpans::texturedAdd(s);
            const bool fastMatched = copy ? set.textured(f) : set.texturedAdd(f);
            ASSERT_EQ(plainT.screen, fastT.screen)
                << (copy ? "textured" : "additive") << " span " << i << ": start " << s.start << ", count " << s.count
                << ", u " << s.u << " step " << s.uStep << ", v " << s.v << " step " << s.vStep;
            ASSERT_EQ(plainMatched, fastMatched) << (copy ? "textured" : "additive") << " span " << i;
            // A set's own way with short spans that stay on the texture, as the fills take it.
            if (shortOnTexture(s)) {
                Rows shortT = before;
                f.depthRow = shortT.depthRow();
                f.screenRow = shortT.screenRow();
                const bool shortMatched = copy ? set.shortTextured(f) : set.shortTexturedAdd(f);
                ASSERT_EQ(plainT.screen, shortT.screen)
                    << "short span " << i << ": start " << s.start << ", count " << s.count;
                ASSERT_EQ(plainMatched, shortMatched) << "short span " << i;
                ++shortSpans;
            }
        }
    }
    EXPECT_GT(shortSpans, 200); // enough of them were drawn both ways
}

// Gives the same answers as the plain set on whether a box lies behind the depth: random boxes
// (up to the last drawable column, wider than a block of the set's or not) over entries level
// with their nearest depth plus one, and one entry at or below that depth put just inside or
// just outside the box, or nowhere.
void expectSameBoxAnswersAsScalar(const SpanRoutines &set, unsigned seed)
{
    std::mt19937 random(seed);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<Depth8> depth(kScreenPixels);
    int hidden = 0;
    for (int i = 0; i < 20000; ++i) {
        const int left = pick(0, kScreenWidth - 2), top = pick(0, kScreenHeight - 1);
        const DepthBox box{depth.data(),
                           left,
                           std::min(left + pick(-1, 40), kScreenWidth - 2),
                           top,
                           std::min(top + pick(-1, 12), kScreenHeight - 1),
                           static_cast<Depth8>(pick(-2000, 2000))};
        std::fill(depth.begin(), depth.end(), static_cast<Depth8>(box.nearest + 1));
        if (pick(0, 3) != 0) {
            const int x = std::clamp(pick(box.left - 2, box.right + 2), 0, kScreenWidth - 1);
            const int y = std::clamp(pick(box.top - 1, box.bottom + 1), 0, kScreenHeight - 1);
            depth[static_cast<std::size_t>(y * kScreenWidth + x)] = static_cast<Depth8>(box.nearest - pick(0, 1));
        }
        const bool plain = ScalarSpans::behind(box);
        ASSERT_EQ(set.behind(box), plain) << "box " << i << ": columns " << box.left << " .. " << box.right << ", rows "
                                          << box.top << " .. " << box.bottom;
        hidden += plain ? 1 : 0;
    }
    EXPECT_GT(hidden, 5000);
    EXPECT_LT(hidden, 15000);
}

// Every routine of each vector span set this build compiled and this processor runs (each
// Highway target in turn) against the plain ones.
TEST(Spans, EveryVectorSpanSetDrawsTheSameBitsAsThePlainSpans)
{
    const std::vector<SimdTarget> targets = simdTargets();
    if (targets.empty())
        GTEST_SKIP() << "no vector span set in this build or on this processor";
    for (const SimdTarget &target : targets) {
        SCOPED_TRACE("span set " + simdTargetName(target.target));
        expectSameAsScalar(*target.spans, 15);
        expectSameBoxAnswersAsScalar(*target.spans, 16);
    }
}

// Whole triangles through the fills with each span set the build and the processor can run,
// against the fills over the plain spans: random triangles, small ones most, some reaching
// past the screen's edges, each drawn over the depths its own depth fill left (so that its
// textured fills pass wherever it won) on a depth buffer with earlier triangles in it.
TEST(Spans, EverySpanSetFillsTheSameTrianglesAsThePlainSpans)
{
    const std::string inUse = spanSetInUse();
    std::mt19937 random(17);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<Pixel32> texture(kTextureSize * kTextureSize);
    for (Pixel32 &t : texture)
        t = random();
    struct Corner {
        int x, y, z, u, v;
    };
    std::vector<std::array<Corner, 3>> triangles(1500);
    for (auto &t : triangles) {
        const int size = pick(0, 3) == 0 ? 200 : 12;
        const int cx = pick(-30, kScreenWidth + 30), cy = pick(-30, kScreenHeight + 30), cz = pick(-120, 120);
        for (Corner &c : t)
            c = {cx + pick(-size, size), cy + pick(-size, size), cz + pick(-20, 20), pick(-10, 266), pick(-10, 266)};
    }
    const auto draw = [&](std::vector<Depth8> &depth, std::vector<Pixel32> &screen) {
        std::fill(depth.begin(), depth.end(), kDepthCleared);
        std::fill(screen.begin(), screen.end(), 0x00203040u);
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            const auto &t = triangles[i];
            const auto s16 = [](int value) { return static_cast<std::int16_t>(value); };
            fillDepthTriangle(s16(t[0].x), s16(t[0].y), s16(t[0].z), s16(t[1].x), s16(t[1].y), s16(t[1].z), s16(t[2].x),
                              s16(t[2].y), s16(t[2].z), depth.data());
            const auto fill = i % 2 == 0 ? fillTexturedTriangle : fillTexturedAddTriangle;
            fill(s16(t[0].x), s16(t[0].y), s16(t[0].z), s16(t[1].x), s16(t[1].y), s16(t[1].z), s16(t[2].x), s16(t[2].y),
                 s16(t[2].z), s16(t[0].u), s16(t[0].v), s16(t[1].u), s16(t[1].v), s16(t[2].u), s16(t[2].v),
                 depth.data(), texture.data(), screen.data());
        }
    };
    std::vector<Depth8> plainDepth(kScreenPixels), depth(kScreenPixels);
    std::vector<Pixel32> plainScreen(kScreenPixels), screen(kScreenPixels);
    ASSERT_TRUE(useSpanSet("plain"));
    draw(plainDepth, plainScreen);
    int compared = 0;
    for (const std::string &name : spanSets()) {
        if (name == "plain")
            continue;
        ASSERT_TRUE(useSpanSet(name));
        draw(depth, screen);
        EXPECT_EQ(depth, plainDepth) << "span set " << name;
        EXPECT_EQ(screen, plainScreen) << "span set " << name;
        ++compared;
    }
    ASSERT_TRUE(useSpanSet(inUse));
    if (compared == 0)
        GTEST_SKIP() << "no span set but the plain one in this build";
}

} // namespace
