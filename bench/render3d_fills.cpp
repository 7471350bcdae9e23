// Speed of the object renderer: fill rate of the three triangle fills, and each renderer and
// transform on a 1000-face torus.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "common/config.h"
#include "render3d/render3d.h"

namespace {

// A right triangle with legs of `leg` pixels at the screen centre, sloped in depth and texture.
struct BenchTriangle {
    // The members are initialised in this declared order, whatever order the constructor's list
    // uses. y2 copies y1 and x3 copies x1, so both of those must stay declared ahead of their
    // copies.
    ScreenCoord x1, y1, x2, y2, x3, y3;
    // Three different depths give the fill a depth slope along both legs, so it cannot be measured
    // on a flat triangle by accident.
    DepthUnit z1 = 10, z2 = 40, z3 = -30;
    TexelCoord u1 = 0, v1 = 0, u2 = 255, v2 = 30, u3 = 20, v3 = 255;

    // Half the leg is rounded down on one side and up on the other, so odd legs keep their full
    // length: leg 5 runs from x = 158 to 163, and leg 141 from 90 to 231.
    explicit BenchTriangle(int leg)
        : x1(static_cast<ScreenCoord>(160 - leg / 2)), y1(static_cast<ScreenCoord>(120 - leg / 2)),
          x2(static_cast<ScreenCoord>(160 + (leg + 1) / 2)), y2(y1), x3(x1),
          y3(static_cast<ScreenCoord>(120 + (leg + 1) / 2))
    {}
};

// Legs giving about 10, 100 and 10 000 pixels.
int legFor(std::int64_t pixels) { return pixels <= 10 ? 5 : pixels <= 100 ? 14 : 141; }

// Owns the memory that the fills and renderers reach through bare pointers, so it has to outlive
// the loop that draws into it.
struct FillBuffers {
    // The round brackets matter here and below: they ask for a count and a fill value, where
    // braces could be taken as a list of elements. coveredPixels relies on each entry starting as
    // kDepthCleared.
    std::vector<Depth8> depth = std::vector<Depth8>(kScreenPixels, kDepthCleared);
    std::vector<Pixel32> screen = std::vector<Pixel32>(kScreenPixels, 0x00102030u);
    std::vector<Pixel32> texture = std::vector<Pixel32>(kTextureSize * kTextureSize);
    FillBuffers()
    {
        // The product scatters neighbouring texels over unlike colours, the same on each run, and
        // the mask keeps the top byte zero. Texel 0 is 0 and texel 1 is 0x3779B1.
        for (std::size_t i = 0; i < texture.size(); ++i)
            texture[i] = static_cast<Pixel32>((i * 2654435761u) & 0x00FFFFFFu);
    }
    // Tells drawn pixels from untouched ones by the cleared value alone, so it means something
    // only after a depth pass on fresh buffers. It scans the whole screen, which is why the
    // callers keep it out of their timed loops.
    int coveredPixels() const
    {
        return static_cast<int>(std::count_if(depth.begin(), depth.end(), [](Depth8 d) { return d != kDepthCleared; }));
    }
};

void fillDepth(const BenchTriangle &t, FillBuffers &b)
{
    fillDepthTriangle(t.x1, t.y1, t.z1, t.x2, t.y2, t.z2, t.x3, t.y3, t.z3, b.depth.data());
}

void BM_FillDepthTriangle(benchmark::State &state)
{
    const BenchTriangle t(legFor(state.range(0)));
    FillBuffers b;
    fillDepth(t, b);
    // Counted from a real fill, not worked out from the leg: leg 5 has an area of 12.5, and the
    // whole number of pixels depends on how the fill treats its edges.
    const int pixels = b.coveredPixels();
    for (auto _ : state) {
        // The depth is raised by one unit each time so that every pixel is stored again.
        fillDepthTriangle(t.x1, t.y1, t.z1, t.x2, t.y2, t.z2, t.x3, t.y3, t.z3, b.depth.data());
        benchmark::DoNotOptimize(b.depth.data());
        benchmark::ClobberMemory();
    }
    // With pixels as the items, the reported items per second is the fill rate, comparable between
    // triangle sizes.
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["pixels"] = pixels;
}

// One body serves both textured fills. The choice hangs on a template constant, and the two
// functions must keep the same signature for the conditional expression to compile.
template <bool kAdd>
void BM_FillTextured(benchmark::State &state)
{
    const BenchTriangle t(legFor(state.range(0)));
    FillBuffers b;
    // The depth pass uses the same corners as the textured fill, so the depths tested in the loop
    // are those of this very triangle.
    fillDepth(t, b);
    const int pixels = b.coveredPixels();
    for (auto _ : state) {
        (kAdd ? fillTexturedAddTriangle : fillTexturedTriangle)(t.x1, t.y1, t.z1, t.x2, t.y2, t.z2, t.x3, t.y3, t.z3,
                                                                t.u1, t.v1, t.u2, t.v2, t.u3, t.v3, b.depth.data(),
                                                                b.texture.data(), b.screen.data());
        benchmark::DoNotOptimize(b.screen.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["pixels"] = pixels;
}

// BENCHMARK names a benchmark after the function it is given, so these plain wrappers give each
// template instance a readable name of its own.
void BM_FillTexturedTriangle(benchmark::State &state) { BM_FillTextured<false>(state); }
void BM_FillTexturedAddTriangle(benchmark::State &state) { BM_FillTextured<true>(state); }

// The argument reaches legFor through state.range(0): 10 gives leg 5, 100 gives leg 14 and 10000
// gives leg 141. Another value falls into one of these three steps.
BENCHMARK(BM_FillDepthTriangle)->Arg(10)->Arg(100)->Arg(10000);
BENCHMARK(BM_FillTexturedTriangle)->Arg(10)->Arg(100)->Arg(10000);
BENCHMARK(BM_FillTexturedAddTriangle)->Arg(10)->Arg(100)->Arg(10000);

// A 25 x 20 torus: 500 vertices, 1000 faces, about 60 units across, at depth -40.
struct BenchMesh {
    std::vector<Vertex3> vertices;
    std::vector<Triangle16> faces, uvFaces;
    std::vector<UvPair> uvs;
    std::vector<Normal3> faceNormals, vertexNormals;
    // The object and the lists below hold pointers into the vectors above. Growing a vector after
    // construction could leave them dangling, and a copy of the struct would still point at the
    // first one's data.
    Object3D object{};
    FaceList faceList{};
    UvList uvList{};
    UvFaceList uvFaceList{};
    NormalList faceNormalList{}, vertexNormalList{};

    BenchMesh()
    {
        const int n = 25, m = 20;
        const double pi = std::acos(-1.0), R = 30, r = 12;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j) {
                // a goes round the ring and b round the tube. The vector n is the unit normal, and
                // the vertex is the ring's centre line plus r times it.
                const double a = 2 * pi * i / n, b = 2 * pi * j / m;
                const double nx = std::cos(b) * std::cos(a), ny = std::cos(b) * std::sin(a), nz = std::sin(b);
                // Positions carry 16 fraction bits: the first vertex has x = 42, stored as
                // 2752512. Normals carry 14, so 1.0 is 16384.
                vertices.push_back({static_cast<Fixed16>((R * std::cos(a) + r * nx) * 65536),
                                    static_cast<Fixed16>((R * std::sin(a) + r * ny) * 65536),
                                    static_cast<Fixed16>(r * nz * 65536)});
                vertexNormals.push_back({static_cast<Normal14>(nx * 16384), static_cast<Normal14>(ny * 16384),
                                         static_cast<Normal14>(nz * 16384)});
                // Multiplying before the integer division keeps the steps even and below 256: i =
                // 24 gives 245 and j = 19 gives 243.
                uvs.push_back({static_cast<TexelCoord>(256 * i / n), static_cast<TexelCoord>(256 * j / m)});
            }
        // Wrapping both indices closes the ring and the tube without duplicate vertices: at(24,
        // 20) is 480 and at(25, 20) is 0.
        const auto at = [&](int i, int j) { return static_cast<Index16>((i % n) * m + j % m); };
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j) {
                // Each cell is cut along its diagonal, the first into (0, 20, 21) and (0, 21, 1).
                // One normal is pushed per face, keeping both tables the same length and order.
                faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
                // All faces share one direction instead of their geometric normals, so a test on
                // the face normal alone treats the 1000 faces alike.
                faceNormals.push_back({0, 0, 16384});
                faceNormals.push_back({0, 0, 16384});
            }
        // Texture coordinates were pushed once per vertex in the same order, so the vertex indices
        // serve for them too.
        uvFaces = faces;
        // Pointers are taken only now that the tables are full, because push_back may move a
        // vector's storage.
        object.vertexCount = static_cast<std::int32_t>(vertices.size());
        object.vertices = vertices.data();
        faceList = {static_cast<Index16>(faces.size()), faces.data()};
        uvList = {static_cast<Index16>(uvs.size()), uvs.data()};
        uvFaceList = {static_cast<Index16>(uvFaces.size()), uvFaces.data()};
        faceNormalList = {static_cast<Index16>(faceNormals.size()), faceNormals.data()};
        vertexNormalList = {static_cast<Index16>(vertexNormals.size()), vertexNormals.data()};
        rotateObject(object, vertexNormalList, faceNormalList, 40, 70, 110);
        placeObject(object, 0, 0, -40);
    }
};

// The clear belongs inside the loop: without it, each pass after the first would meet the depths
// it had stored itself.
void BM_RenderDepth(benchmark::State &state)
{
    BenchMesh mesh;
    FillBuffers b;
    for (auto _ : state) {
        // Includes clearing the depth buffer, as every frame does.
        std::fill(b.depth.begin(), b.depth.end(), kDepthCleared);
        renderDepth(mesh.faceList, mesh.object, mesh.faceNormalList, b.depth.data());
        benchmark::DoNotOptimize(b.depth.data());
        benchmark::ClobberMemory();
    }
}

enum class Colour { Textured, TexturedAdd, EnvMapped, EnvMappedAdd };

// The renderer is picked at compile time, so the loop holds one call and no branch. The textured
// pair takes texture coordinates, the environment-mapped pair vertex normals.
template <Colour kColour>
void BM_RenderColour(benchmark::State &state)
{
    BenchMesh mesh;
    FillBuffers b;
    // Laid once outside the loop, so the time is that of the colour pass alone.
    renderDepth(mesh.faceList, mesh.object, mesh.faceNormalList, b.depth.data());
    for (auto _ : state) {
        if constexpr (kColour == Colour::Textured)
            renderTextured(mesh.faceList, mesh.object, mesh.uvList, mesh.uvFaceList, mesh.faceNormalList,
                           b.depth.data(), b.texture.data(), b.screen.data());
        else if constexpr (kColour == Colour::TexturedAdd)
            renderTexturedAdd(mesh.faceList, mesh.object, mesh.uvList, mesh.uvFaceList, mesh.faceNormalList,
                              b.depth.data(), b.texture.data(), b.screen.data());
        else if constexpr (kColour == Colour::EnvMapped)
            renderEnvMapped(mesh.faceList, mesh.object, mesh.faceNormalList, mesh.vertexNormalList, b.depth.data(),
                            b.texture.data(), b.screen.data());
        else
            renderEnvMappedAdd(mesh.faceList, mesh.object, mesh.faceNormalList, mesh.vertexNormalList, b.depth.data(),
                               b.texture.data(), b.screen.data());
        benchmark::DoNotOptimize(b.screen.data());
        benchmark::ClobberMemory();
    }
    // Entries set in the depth buffer, a plain total and not a rate.
    state.counters["pixels"] = b.coveredPixels();
}

void BM_RenderTextured(benchmark::State &state) { BM_RenderColour<Colour::Textured>(state); }
void BM_RenderTexturedAdd(benchmark::State &state) { BM_RenderColour<Colour::TexturedAdd>(state); }
void BM_RenderEnvMapped(benchmark::State &state) { BM_RenderColour<Colour::EnvMapped>(state); }
void BM_RenderEnvMappedAdd(benchmark::State &state) { BM_RenderColour<Colour::EnvMappedAdd>(state); }

void BM_RenderDots(benchmark::State &state)
{
    BenchMesh mesh;
    FillBuffers b;
    for (auto _ : state) {
        renderDots(mesh.object, b.screen.data());
        benchmark::DoNotOptimize(b.screen.data());
        benchmark::ClobberMemory();
    }
}

void BM_RenderWireframe(benchmark::State &state)
{
    BenchMesh mesh;
    FillBuffers b;
    for (auto _ : state) {
        renderWireframe(mesh.faceList, mesh.object, 40, 80, 120, b.screen.data());
        benchmark::DoNotOptimize(b.screen.data());
        benchmark::ClobberMemory();
    }
}

// Each call turns the result of the one before, 2000 vectors in all: 500 vertices, 500 vertex
// normals and 1000 face normals.
void BM_RotateObject(benchmark::State &state)
{
    BenchMesh mesh;
    for (auto _ : state) {
        rotateObject(mesh.object, mesh.vertexNormalList, mesh.faceNormalList, 0.5f, 0.3f, 0.2f);
        benchmark::DoNotOptimize(mesh.vertices.data());
        benchmark::ClobberMemory();
    }
}

void BM_RenderParticles(benchmark::State &state)
{
    // The periods 37, 23 and 41 share no factor, so no two of the 1000 particles coincide. x spans
    // -110 to 106, y -90 to 86 and z -80 to 80.
    std::vector<Particle3> cloud;
    for (int i = 0; i < 1000; ++i)
        cloud.push_back({static_cast<float>(i % 37 * 6 - 110), static_cast<float>(i % 23 * 8 - 90),
                         static_cast<float>(i % 41 * 4 - 80)});
    ParticleSet set{1000.0f, {0, 0, 0}, {0, 0, 0}, cloud.data()};
    std::vector<Pixel32> sprite(400 * 400, 0x00030201u);
    FillBuffers b;
    for (auto _ : state) {
        renderParticles(set, b.screen.data(), sprite.data());
        benchmark::DoNotOptimize(b.screen.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_RenderDepth);
BENCHMARK(BM_RenderTextured);
BENCHMARK(BM_RenderTexturedAdd);
BENCHMARK(BM_RenderEnvMapped);
BENCHMARK(BM_RenderEnvMappedAdd);
BENCHMARK(BM_RenderDots);
BENCHMARK(BM_RenderWireframe);
BENCHMARK(BM_RenderParticles);
BENCHMARK(BM_RotateObject);

} // namespace
