// Private to the triangle fills: what the vector span set (fills_simd.cpp, on Highway) gives
// the rest of the renderer and the tests, without Highway's headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render3d/fills_local.h"
#include "render3d/spans_local.h"

namespace render3d_detail {

// A span set's routines one by one (spans_local.h), for the tests that hold them to the plain
// ones; shortTextured and shortTexturedAdd take only spans for which shortOnTexture holds.
struct SpanRoutines {
    bool (*depth)(const DepthSpan &);
    bool (*behind)(const DepthBox &);
    bool (*textured)(const TexturedSpan &);
    bool (*texturedAdd)(const TexturedSpan &);
    bool (*shortTextured)(const TexturedSpan &);
    bool (*shortTexturedAdd)(const TexturedSpan &);
};

// One Highway target this build compiled that this processor runs.
struct SimdTarget {
    std::int64_t target;       // Highway's bit for it
    const FillSet *fills;      // its eight-row fills
    const SpanRoutines *spans; // its span set
};

// The fills of the best target this processor runs; null where that is Highway's emulation
// (or the build has no vector code): the plain fills serve there.
const FillSet *simdFills();

// Every target this build compiled and this processor runs, best first (none in a build
// without vector code).
std::vector<SimdTarget> simdTargets();

// A target's name as TARVINOX_SPAN_SET gives it: Highway's own, in lower case ("avx3",
// "avx2", "sse4", "ssse3", "neon", "wasm").
std::string simdTargetName(std::int64_t target);

} // namespace render3d_detail
