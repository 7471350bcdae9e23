// tarvinox-meshsheet: renders all 22 built-in meshes with the demo's renderer into one
// picture, six to a row, for looking at. Usage: tarvinox-meshsheet <out.png>
#include "common/config.h"
#include "common/pixel.h"
#include "image_files.h"
#include "mesh/catalogue.h"
#include "render3d/render3d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

enum class Look { EnvMapped, Textured };

// The mesh is pointed to, not owned. Drawing a pose changes the catalogue's own object, so a pose
// describes one use of a shared mesh, not a copy of it.
struct Pose {
    const MeshSet *set;
    float a, b, c; // turn, as rotateObject takes it
    Look look;
};

// A sphere map: sky above, a warm ground below, a bright spot where the surface faces us.
std::vector<Pixel32> environmentMap()
{
    std::vector<Pixel32> map(256 * 256);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) {
            // Texel 127 is the centre of the map, so both offsets run from about -0.99 to exactly
            // 1.0.
            const double dx = (u - 127) / 128.0, dy = (v - 127) / 128.0;
            const double spot = std::exp(-(dx * dx + dy * dy) * 6.0);
            // At most one of the two is above zero: sky in the rows above the centre, ground in
            // those below.
            const double sky = std::clamp(-dy, 0.0, 1.0), ground = std::clamp(dy, 0.0, 1.0);
            // The terms can add up past 255 just below the centre, hence the min. With dx 0 and dy
            // about 0.05, red comes to roughly 40 + 10 + 212 = 262.
            const int r = std::min(255, static_cast<int>(40 + 200 * ground + 215 * spot + 30 * sky));
            const int g = std::min(255, static_cast<int>(50 + 90 * ground + 205 * spot + 120 * sky));
            const int b = std::min(255, static_cast<int>(90 + 20 * ground + 165 * spot + 165 * sky));
            map[v * 256 + u] = pack(r, g, b);
        }
    return map;
}

// A colourful checker so texture coordinates show.
std::vector<Pixel32> checker()
{
    std::vector<Pixel32> map(256 * 256);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) {
            const bool dark = ((u / 16) + (v / 16)) % 2;
            // No clamp is needed, as u and v stop at 255: the largest light red is 120 + 127 = 247
            // and the smallest light blue 255 - 85 = 170.
            const int r = dark ? u / 3 : 120 + u / 2, g = dark ? 30 : 90 + v / 3, b = dark ? v / 3 + 40 : 255 - u / 3;
            map[v * 256 + u] = pack(r, g, b);
        }
    return map;
}

// Measures the vertices as they now stand, turning 16.16 fixed point into plain units. An object
// without vertices leaves lo above hi.
void bounds(const Object3D &o, double lo[3], double hi[3])
{
    for (int i = 0; i < 3; ++i)
        lo[i] = 1e9, hi[i] = -1e9;
    for (int v = 0; v < o.vertexCount; ++v) {
        const double p[3] = {o.vertices[v].x / 65536.0, o.vertices[v].y / 65536.0, o.vertices[v].z / 65536.0};
        for (int i = 0; i < 3; ++i)
            lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out.png>\n", argv[0]);
        return 2;
    }
    const Look E = Look::EnvMapped, T = Look::Textured;
    const Pose poses[] = {
        {&Mesh01, 0, 0, 60, E},  {&Mesh02, 0, 0, 60, E},  {&Mesh03, 0, 0, 60, E},  {&Mesh04, 0, 0, 60, E},
        {&Mesh05, 0, 0, 60, E},  {&Mesh06, 0, 0, 60, E},  {&Mesh07, 0, 0, 60, E},  {&Mesh08, 0, 0, 0, E},
        {&Mesh09, 0, 0, 157, T}, {&Mesh10, 0, 0, 157, T}, {&Mesh11, 0, 0, 157, T}, {&Mesh12, 0, 0, 157, T},
        {&Mesh13, 0, 0, 157, T}, {&Mesh14, 0, 0, 157, T}, {&Mesh15, 0, 0, 157, T}, {&Mesh16, 0, 0, 157, T},
        {&Mesh17, 0, 0, 157, T}, {&Mesh18, 0, 0, 157, T}, {&Mesh19, 0, 0, 30, T},  {&Mesh20, 0, 30, 20, T},
        {&Mesh21, 0, 0, 60, T},  {&Mesh22, 0, 0, 157, T},
    };
    const std::vector<Pixel32> env = environmentMap(), tex = checker();
    // Room for 24 tiles: the 22 poses leave the last two at 0, and a 25th pose would need another
    // row or the copy would run past the sheet.
    const int columns = 6, rows = 4;
    const int width = columns * kScreenWidth, height = rows * kScreenHeight;
    std::vector<Pixel32> sheet(static_cast<std::size_t>(width) * height, 0);
    std::vector<Pixel32> screen(kScreenPixels);
    std::vector<Depth8> depth(kScreenPixels);
    int tile = 0;
    for (const Pose &pose : poses) {
        const MeshSet &m = *pose.set;
        rotateObject(*m.object, *m.vertexNormals, *m.faceNormals, pose.a, pose.b, pose.c);
        double lo[3], hi[3];
        bounds(*m.object, lo, hi);
        // Height counts 4/3 so that a tall mesh fits the screen too: 90 wide by 120 high gives a
        // span of 160, not 120. The floor of 1.0 keeps the division below from meeting zero.
        const double span = std::max({hi[0] - lo[0], (hi[1] - lo[1]) * 4.0 / 3.0, 1.0});
        scaleObject(*m.object, static_cast<float>(330.0 / span));
        // The offsets must come from the scaled size, so the first measurement is no longer of
        // use.
        bounds(*m.object, lo, hi);
        placeObject(*m.object, static_cast<float>(-(lo[0] + hi[0]) / 2), static_cast<float>(-(lo[1] + hi[1]) / 2),
                    static_cast<float>(-hi[2] - 40));
        // Both buffers serve every tile; without clearing, the previous mesh would show through or
        // hide this one.
        std::fill(screen.begin(), screen.end(), pack(16, 16, 40));
        std::fill(depth.begin(), depth.end(), kDepthCleared);
        renderDepth(*m.faces, *m.object, *m.faceNormals, depth.data());
        if (pose.look == Look::EnvMapped)
            renderEnvMapped(*m.faces, *m.object, *m.faceNormals, *m.vertexNormals, depth.data(), env.data(),
                            screen.data());
        else
            renderTextured(*m.faces, *m.object, *m.uvs, *m.uvFaces, *m.faceNormals, depth.data(), tex.data(),
                           screen.data());
        // Tiles fill row by row: tile 8 lands in column 2 of row 1.
        const int ox = (tile % columns) * kScreenWidth, oy = (tile / columns) * kScreenHeight;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                sheet[static_cast<std::size_t>(oy + y) * width + ox + x] =
                    (x == 0 || y == 0) ? pack(90, 90, 110) : screen[y * kScreenWidth + x];
        ++tile;
    }
    // The loop turned, scaled and moved the shared meshes in place. The sheet already holds their
    // pixels, so resetting them here cannot alter the picture.
    resetMeshCatalogue();
    const std::vector<std::uint8_t> png = imagefiles::encodePng(sheet.data(), width, height);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
