// Speed of rotateObject on the knotted tube Mesh02 (640 vertices and vertex normals, 1280 face
// normals): the plain turn, the vector turn (Highway), and rotateObject with its own choice between them.
#include <benchmark/benchmark.h>

#include "mesh/catalogue.h"
#include "render3d/render3d.h"
#include "render3d/transforms_local.h"

namespace {

using render3d_detail::RotateFunction;

// Turns the mesh back and forth by a scene-sized step, so that it keeps its size however long
// the benchmark runs (the cost does not depend on the coordinates).
void turnMesh02(benchmark::State &state, RotateFunction turn)
{
    if (turn == nullptr) {
        state.SkipWithError("no vector turn in this build or on this processor");
        return;
    }
    resetMeshCatalogue();
    const MeshSet &mesh = Mesh02;
    float sign = 1.0f;
    for (auto _ : state) {
        turn(*mesh.object, *mesh.vertexNormals, *mesh.faceNormals, 1.9f * sign, -1.3f * sign, 0.7f * sign);
        sign = -sign;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (2 * mesh.object->vertexCount + mesh.faceNormals->count));
    resetMeshCatalogue();
}

void BM_RotateMesh02Plain(benchmark::State &state) { turnMesh02(state, render3d_detail::rotateObjectScalar); }
void BM_RotateMesh02Vector(benchmark::State &state) { turnMesh02(state, render3d_detail::simdRotate()); }
void BM_RotateMesh02(benchmark::State &state) { turnMesh02(state, rotateObject); }

} // namespace

BENCHMARK(BM_RotateMesh02Plain);
BENCHMARK(BM_RotateMesh02Vector);
BENCHMARK(BM_RotateMesh02);
