// Triangle fills: coverage, depth values, texel lookup, clamps, clipping and guard memory.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "common/config.h"
#include "render3d/fills_local.h"
#include "render3d/render3d.h"
#include "render3d/spans_local.h"

namespace {

constexpr int kGuard = 4096;
constexpr Depth8 kDepthGuard = 0x5A5A;
constexpr Pixel32 kScreenGuard = 0xA5A5A5A5u;

// A screen and a depth buffer inside guard memory, the depth cleared to -16000.
struct Target {
    std::vector<Depth8> depthMemory = std::vector<Depth8>(kScreenPixels + 2 * kGuard, kDepthGuard);
    std::vector<Pixel32> screenMemory = std::vector<Pixel32>(kScreenPixels + 2 * kGuard, kScreenGuard);
    Depth8 *depth = depthMemory.data() + kGuard;
    Pixel32 *screen = screenMemory.data() + kGuard;

    Target(Pixel32 background = 0)
    {
        std::fill(depth, depth + kScreenPixels, kDepthCleared);
        std::fill(screen, screen + kScreenPixels, background);
    }
    Depth8 depthAt(int x, int y) const { return depth[y * kScreenWidth + x]; }
    Pixel32 pixelAt(int x, int y) const { return screen[y * kScreenWidth + x]; }
    bool guardsIntact() const
    {
        const auto depthOk = [&](int i) { return depthMemory[i] == kDepthGuard; };
        const auto screenOk = [&](int i) { return screenMemory[i] == kScreenGuard; };
        for (int i = 0; i < kGuard; ++i)
            if (!depthOk(i) || !depthOk(kGuard + kScreenPixels + i) || !screenOk(i) ||
                !screenOk(kGuard + kScreenPixels + i))
                return false;
        return true;
    }
};

// Texel (u, v) of this texture is 0x00__VVUU: it names its own coordinates.
std::vector<Pixel32> coordinateTexture()
{
    std::vector<Pixel32> t(kTextureSize * kTextureSize);
    for (int v = 0; v < kTextureSize; ++v)
        for (int u = 0; u < kTextureSize; ++u)
            t[v * kTextureSize + u] = pack(0x40, v, u);
    return t;
}

// The 45-pixel triangle: rows 11 to 19, row y from column 10 to column 29 - y.
bool inSmallTriangle(int x, int y) { return y >= 11 && y <= 19 && x >= 10 && x <= 29 - y; }

TEST(FillDepthTriangle, CoversTheRowsBelowTheTopAndTheSpansUpToTheRightEnd)
{
    Target t;
    fillDepthTriangle(10, 10, 10, 20, 10, 10, 10, 20, 10, t.depth);
    int covered = 0;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const Depth8 expected = inSmallTriangle(x, y) ? 80 : kDepthCleared;
            ASSERT_EQ(t.depthAt(x, y), expected) << "pixel " << x << ", " << y;
            covered += inSmallTriangle(x, y);
        }
    EXPECT_EQ(covered, 45);

    // A second fill of the same triangle changes nothing; neither does a farther one.
    const std::vector<Depth8> before = t.depthMemory;
    fillDepthTriangle(10, 10, 10, 20, 10, 10, 10, 20, 10, t.depth);
    fillDepthTriangle(10, 10, 9, 20, 10, 9, 10, 20, 9, t.depth);
    EXPECT_EQ(t.depthMemory, before);
    // A nearer one replaces every pixel.
    fillDepthTriangle(10, 10, 11, 20, 10, 11, 10, 20, 11, t.depth);
    EXPECT_EQ(t.depthAt(10, 11), 88);
    EXPECT_EQ(t.depthAt(10, 19), 88);
}

TEST(FillDepthTriangle, SteppedDepthsFollowTheTruncatedSteps)
{
    // Corner 2 at a different depth: the edge step truncates toward zero, the table entry is
    // the accumulator shifted right arithmetically (rounding down), the span step truncates.
    struct Case {
        DepthUnit z2;
        int row11Step; // row 11, columns 10..18 hold k * step for k = 1..9
        Depth8 row19At10;
    };
    const Case cases[] = {{10, 8, 8}, {7, 5, 5}, {-7, -5, -6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "corner depth " << c.z2);
        Target t;
        fillDepthTriangle(10, 10, 0, 20, 10, c.z2, 10, 20, 0, t.depth);
        for (int k = 1; k <= 9; ++k)
            EXPECT_EQ(t.depthAt(9 + k, 11), k * c.row11Step) << "column " << 9 + k;
        EXPECT_EQ(t.depthAt(19, 11), kDepthCleared);
        EXPECT_EQ(t.depthAt(10, 19), c.row19At10);
        EXPECT_EQ(t.depthAt(11, 19), kDepthCleared);
    }
}

TEST(FillDepthTriangle, SpansCutAtTheScreenEdges)
{
    Target t;
    // Right: a corner at x = 400; rows reaching past the edge stop at column 318.
    fillDepthTriangle(300, 50, 0, 400, 50, 0, 300, 150, 0, t.depth);
    for (int y = 51; y <= 149; ++y) {
        const int rightEnd = std::min(400 - (y - 50), kScreenWidth - 1);
        for (int x = 290; x < kScreenWidth; ++x)
            ASSERT_EQ(t.depthAt(x, y), x >= 300 && x < rightEnd ? 0 : kDepthCleared) << x << ", " << y;
    }
    // Left: the left end moves to column 0 along the span's depth step.
    fillDepthTriangle(-100, 139, 0, 100, 139, 200, -100, 239, 0, t.depth);
    EXPECT_EQ(t.depthAt(0, 140), 808); // 0 - 8 * -100, then one step of 8
    EXPECT_EQ(t.depthAt(97, 140), 1584);
    EXPECT_EQ(t.depthAt(98, 140), kDepthCleared);
    for (int y = 0; y < kScreenHeight; ++y)
        EXPECT_EQ(t.depthAt(kScreenWidth - 1, y), kDepthCleared);
    EXPECT_TRUE(t.guardsIntact());
}

TEST(Fills, TrianglesOffTheScreenOrFlatWriteNothing)
{
    struct Tri {
        ScreenCoord x1, y1, x2, y2, x3, y3;
    };
    const Tri cases[] = {
        {10, 50, 200, 50, 300, 50},               // three corners on one row
        {10, -300, 200, -10, 300, -1},            // above
        {-32768, -32768, 32767, -32768, 0, -1},   // far above, the widest edges
        {-32768, -129, 32767, -128, 0, -128},     // a wide edge ending above the screen
        {10, 240, 200, 500, 300, 32767},          // below
        {-500, 10, -1, 100, -300, 239},           // left
        {320, 10, 400, 100, 32767, 239},          // right
        {319, -5, 319, 300, 319, 100},            // a vertical sliver in the last column
        {-32768, 100, 32767, 100, -32768, 32767}, // a flat top exactly along row 100, huge below
    };
    const std::vector<Pixel32> texture = coordinateTexture();
    for (const Tri &c : cases) {
        SCOPED_TRACE(testing::Message() << "corners " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " "
                                        << c.x3 << "," << c.y3);
        Target t;
        const std::vector<Depth8> depthBefore = t.depthMemory;
        fillDepthTriangle(c.x1, c.y1, -2000, c.x2, c.y2, -2000, c.x3, c.y3, -2000, t.depth);
        fillDepthTriangle(c.x1, c.y1, 100, c.x2, c.y2, 100, c.x3, c.y3, 100, t.depth);
        const bool reachesScreen = c.y1 == 100; // only the last one covers visible rows
        if (!reachesScreen) {
            EXPECT_EQ(t.depthMemory, depthBefore);
        }
        // Depth -2000 equals the cleared entries: the textured fills draw where it reaches.
        Target u;
        fillTexturedTriangle(c.x1, c.y1, -2000, c.x2, c.y2, -2000, c.x3, c.y3, -2000, 0, 0, 255, 0, 0, 255, u.depth,
                             texture.data(), u.screen);
        fillTexturedAddTriangle(c.x1, c.y1, -2000, c.x2, c.y2, -2000, c.x3, c.y3, -2000, 0, 0, 255, 0, 0, 255, u.depth,
                                texture.data(), u.screen);
        if (!reachesScreen) {
            EXPECT_EQ(std::count(u.screen, u.screen + kScreenPixels, 0u), kScreenPixels);
        }
        EXPECT_TRUE(t.guardsIntact());
        EXPECT_TRUE(u.guardsIntact());
        for (int y = 0; y < kScreenHeight; ++y) {
            EXPECT_EQ(t.depthAt(kScreenWidth - 1, y), kDepthCleared);
            EXPECT_EQ(u.pixelAt(kScreenWidth - 1, y), 0u);
        }
    }
}

TEST(FillTexturedTriangle, ReadsTheInterpolatedTexelWhereTheDepthMatches)
{
    const std::vector<Pixel32> texture = coordinateTexture();
    Target t;
    fillDepthTriangle(10, 10, 0, 20, 10, 0, 10, 20, 0, t.depth);
    fillTexturedTriangle(10, 10, 0, 20, 10, 0, 10, 20, 0, 0, 0, 255, 0, 0, 255, t.depth, texture.data(), t.screen);
    EXPECT_EQ(t.pixelAt(10, 11), pack(0x40, 25, 25));
    EXPECT_EQ(t.pixelAt(18, 11), pack(0x40, 25, 229));
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            ASSERT_EQ(t.pixelAt(x, y) != 0, inSmallTriangle(x, y)) << x << ", " << y;

    // Over a cleared buffer, only a surface at exactly -2000 (entry -16000) is drawn.
    Target cleared;
    fillTexturedTriangle(10, 10, 0, 20, 10, 0, 10, 20, 0, 0, 0, 255, 0, 0, 255, cleared.depth, texture.data(),
                         cleared.screen);
    EXPECT_EQ(std::count(cleared.screen, cleared.screen + kScreenPixels, 0u), kScreenPixels);
    fillTexturedTriangle(10, 10, -2000, 20, 10, -2000, 10, 20, -2000, 0, 0, 255, 0, 0, 255, cleared.depth,
                         texture.data(), cleared.screen);
    EXPECT_EQ(kScreenPixels - std::count(cleared.screen, cleared.screen + kScreenPixels, 0u), 45);
    EXPECT_TRUE(cleared.guardsIntact());
}

TEST(FillTexturedTriangle, RunningCoordinatesAreHeldAtTexel255)
{
    // Row 11 of the small triangle with u given at its corners; texel columns at columns 10..12.
    struct Case {
        TexelCoord u1, u2, u3;
        int expected[3];
    };
    const Case cases[] = {
        {0, 255, 0, {25, 51, 76}},
        {256, 256, 256, {255, 255, 255}}, // the far edge of the texture reads as texel 255
        {-1, -1, -1, {255, 255, 255}},    // read unsigned, a negative coordinate is held too
        // Clamping changes the running value: after 19629 is held at 16320, the next pixels
        // step down from there (248, 242) instead of staying above 16320.
        {313, 250, 313, {255, 248, 242}},
    };
    const std::vector<Pixel32> texture = coordinateTexture();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "u " << c.u1 << ", " << c.u2 << ", " << c.u3);
        Target t;
        fillDepthTriangle(10, 10, 0, 20, 10, 0, 10, 20, 0, t.depth);
        fillTexturedTriangle(10, 10, 0, 20, 10, 0, 10, 20, 0, c.u1, 0, c.u2, 0, c.u3, 0, t.depth, texture.data(),
                             t.screen);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(blue(t.pixelAt(10 + k, 11)), static_cast<std::uint32_t>(c.expected[k])) << "column " << 10 + k;
        // Every pixel of the triangle is drawn, from texture row 0: v stays at 0.
        for (int y = 11; y <= 19; ++y)
            for (int x = 10; x <= 29 - y; ++x)
                ASSERT_EQ(t.pixelAt(x, y) & 0xFFFF00u, pack(0x40, 0, 0)) << x << ", " << y;
    }
}

TEST(FillTexturedAddTriangle, AddsEachChannelSaturatingWithAZeroTopByte)
{
    const std::vector<Pixel32> texture(kTextureSize * kTextureSize, 0xFFC86400u); // (200, 100, 0), top byte set
    Target t(pack(100, 100, 100));
    fillDepthTriangle(10, 10, 0, 20, 10, 0, 10, 20, 0, t.depth);
    fillTexturedAddTriangle(10, 10, 0, 20, 10, 0, 10, 20, 0, 0, 0, 255, 0, 0, 255, t.depth, texture.data(), t.screen);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            ASSERT_EQ(t.pixelAt(x, y), inSmallTriangle(x, y) ? pack(255, 200, 100) : pack(100, 100, 100));
}

TEST(FillTexturedAddTriangle, LaneSumMatchesThePerChannelSum)
{
    const std::uint32_t edges[] = {0, 1, 0x7F, 0x80, 0x81, 0xFE, 0xFF};
    std::vector<Pixel32> pixels;
    for (std::uint32_t r : edges)
        for (std::uint32_t g : edges)
            for (std::uint32_t b : edges)
                pixels.push_back(pack(r, g, b) | (r == g ? 0xFF000000u : 0u));
    std::mt19937 random(6);
    for (int i = 0; i < 2000; ++i)
        pixels.push_back(random());
    for (Pixel32 a : pixels)
        for (Pixel32 b : pixels)
            ASSERT_EQ(render3d_detail::addSaturateSwar(a, b), addSaturate(a, b)) << std::hex << a << " + " << b;
}

// The fills walk each row's two edges directly; a walk of all three edges into a table of
// span ends per row must give the same bits: random small and large triangles, some reaching
// far past the screen's edges, some with corners anywhere in the 16-bit range or on column
// -16000 (where the fills take the table themselves), some starting just above the screen.
TEST(Fills, RowWalkDrawsWhatTheRowTableDraws)
{
    std::mt19937 random(23);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<Pixel32> texture(kTextureSize * kTextureSize);
    for (Pixel32 &t : texture)
        t = random();
    std::vector<render3d_detail::FillTriangle> triangles(3000);
    for (auto &t : triangles) {
        const int kind = pick(0, 9);
        const int size = kind < 5 ? 12 : kind < 8 ? 250 : 32767;
        const int cx = pick(-40, kScreenWidth + 40), cy = pick(-40, kScreenHeight + 40), cz = pick(-120, 120);
        const auto coord = [&](int centre) {
            return static_cast<std::int16_t>(std::clamp(centre + pick(-size, size), -32768, 32767));
        };
        for (render3d_detail::FillCorner &c : t.corner)
            c = {coord(cx), coord(cy), static_cast<DepthUnit>(cz + pick(-20, 20)),
                 static_cast<TexelCoord>(pick(-10, 266)), static_cast<TexelCoord>(pick(-10, 266))};
        // A corner just above the screen; an upright edge at column -16000, the table's mark
        // of a free slot.
        if (pick(0, 3) == 0)
            t.corner[pick(0, 2)].y = static_cast<ScreenCoord>(pick(-3, 1));
        if (pick(0, 7) == 0) {
            const int free = pick(0, 2);
            for (int k = 0; k < 3; ++k)
                if (k != free)
                    t.corner[k].x = -16000;
        }
    }
    // The row walk's textured fills draw only the rows its depth fill reached; the table's
    // draw every row. Both must give the same picture and report the same rows.
    const auto draw = [&](Target &target, bool table, std::vector<std::pair<int, int>> &reached) {
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            const render3d_detail::FillTriangle &t = triangles[i];
            const bool add = i % 2 == 1;
            FaceRows rows;
            if (table) {
                rows = render3d_detail::fillDepthThroughRowTable(t, target.depth);
                render3d_detail::fillTexturedThroughRowTable(t, target.depth, texture.data(), target.screen, add);
            } else {
                rows = render3d_detail::fillDepth(t, target.depth);
                if (add)
                    render3d_detail::fillTexturedAdd(t, target.depth, texture.data(), target.screen, rows);
                else
                    render3d_detail::fillTextured(t, target.depth, texture.data(), target.screen, rows);
            }
            reached.emplace_back(rows.top, rows.bottom);
        }
    };
    Target walked(0x00203040u), tabled(0x00203040u);
    std::vector<std::pair<int, int>> walkedRows, tabledRows;
    draw(walked, false, walkedRows);
    draw(tabled, true, tabledRows);
    EXPECT_EQ(walked.depthMemory, tabled.depthMemory);
    EXPECT_EQ(walked.screenMemory, tabled.screenMemory);
    EXPECT_EQ(walkedRows, tabledRows);
    EXPECT_TRUE(walked.guardsIntact());
}

// The rows a depth fill reports are those where the triangle's depth came out at least the
// stored entry at some pixel: raised or tied, never where an earlier triangle stays in front.
TEST(FillDepth, ReportsTheRowsWhereTheTriangleReachedTheBuffer)
{
    // A 45-pixel triangle (rows 11 to 19) drawn over a level wall at depth 10 that covers
    // rows 0 .. 14 from column 0 to column 99.
    const auto wall = [](Target &target) {
        for (int y = 0; y <= 14; ++y)
            std::fill_n(target.depth + y * kScreenWidth, 100, Depth8{80});
    };
    const auto triangle = [](DepthUnit z) {
        return render3d_detail::FillTriangle{{{10, 10, z, 0, 0}, {20, 10, z, 0, 0}, {10, 20, z, 0, 0}}};
    };
    struct Case {
        const char *what;
        DepthUnit z;
        int top, bottom;
    };
    const Case cases[] = {
        {"nearer than the wall: every row", 11, 11, 19},
        {"level with the wall: ties count", 10, 11, 19},
        {"behind the wall: only the rows below it", 9, 15, 19},
    };
    for (const Case &c : cases) {
        Target target;
        wall(target);
        const FaceRows rows = render3d_detail::fillDepth(triangle(c.z), target.depth);
        EXPECT_EQ(rows.top, c.top) << c.what;
        EXPECT_EQ(rows.bottom, c.bottom) << c.what;
    }

    // Hidden whole behind the wall, or beside the screen: no row.
    Target target;
    for (int y = 0; y < kScreenHeight; ++y)
        std::fill_n(target.depth + y * kScreenWidth, kScreenWidth, Depth8{80});
    const FaceRows hidden = render3d_detail::fillDepth(triangle(9), target.depth);
    EXPECT_GT(hidden.top, hidden.bottom);
    const FaceRows beside =
        render3d_detail::fillDepth({{{-30, 10, 5, 0, 0}, {-20, 10, 5, 0, 0}, {-30, 20, 5, 0, 0}}}, target.depth);
    EXPECT_GT(beside.top, beside.bottom);
}

// A triangle said to be hidden is one whose depth fill changes no entry and reports no row:
// random triangles, small ones most, some past the screen's edges, over a buffer with walls
// and earlier triangles in it. Enough of them must be found hidden for this to mean anything.
// Where no depth bound holds, none is: a corner on column -16000 (where the row table can read
// a free slot as an end at depth 0), or depths past 4095 (whose x 8 wraps in 16 bits).
TEST(FillDepth, ATriangleFoundHiddenIsOneItsDepthFillLeavesAlone)
{
    std::mt19937 random(29);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto triangleNear = [&](int size) {
        const int cx = pick(-30, kScreenWidth + 30), cy = pick(-30, kScreenHeight + 30), cz = pick(-120, 120);
        render3d_detail::FillTriangle t{};
        for (render3d_detail::FillCorner &c : t.corner)
            c = {static_cast<ScreenCoord>(cx + pick(-size, size)), static_cast<ScreenCoord>(cy + pick(-size, size)),
                 static_cast<DepthUnit>(cz + pick(-20, 20)), 0, 0};
        return t;
    };
    Target target;
    for (int i = 0; i < 400; ++i)
        render3d_detail::fillDepth(triangleNear(pick(0, 3) == 0 ? 120 : 20), target.depth);
    for (int y = 0; y < kScreenHeight; y += 2)
        std::fill_n(target.depth + y * kScreenWidth + 300, 20, Depth8{900});
    int hidden = 0;
    for (int i = 0; i < 4000; ++i) {
        const render3d_detail::FillTriangle t = triangleNear(pick(0, 4) == 0 ? 60 : 10);
        const bool found = render3d_detail::hiddenInDepth(t, target.depth);
        const std::vector<Depth8> before = target.depthMemory;
        const FaceRows rows = render3d_detail::fillDepth(t, target.depth);
        if (found) {
            ++hidden;
            ASSERT_EQ(target.depthMemory, before) << "triangle " << i;
            ASSERT_GT(rows.top, rows.bottom) << "triangle " << i;
        }
    }
    EXPECT_GT(hidden, 400);
    EXPECT_TRUE(target.guardsIntact());

    struct Case {
        const char *what;
        render3d_detail::FillTriangle triangle;
        Depth8 stored;
    };
    const Case unbounded[] = {
        {"an upright edge on column -16000",
         {{{-16000, 0, -100, 0, 0}, {-16000, 100, -100, 0, 0}, {100, 50, -100, 0, 0}}},
         -798},
        {"depths whose x 8 wraps", {{{10, 10, 4200, 0, 0}, {60, 10, 4200, 0, 0}, {10, 60, 0, 0, 0}}}, 100},
    };
    for (const Case &c : unbounded) {
        Target wall;
        std::fill_n(wall.depth, kScreenPixels, c.stored);
        EXPECT_FALSE(render3d_detail::hiddenInDepth(c.triangle, wall.depth)) << c.what;
        const FaceRows rows = render3d_detail::fillDepth(c.triangle, wall.depth);
        EXPECT_LE(rows.top, rows.bottom) << c.what << ": the fill reaches the buffer";
    }
}

} // namespace
