// Benchmarks of whole frames draw with the fills' fastest span set; the environment variable
// TARVINOX_SPAN_SET ("plain", or a Highway target: ssse3, sse4, avx2, avx3, neon, wasm) picks
// another one, to weigh the span sets against each other in whole scenes. The program stops
// if the named set cannot run here.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "render3d/fills_local.h"

namespace bench_spans {

// Applies TARVINOX_SPAN_SET, if set; returns the name of the span set the fills draw with.
inline std::string chooseSpanSet()
{
    const char *wanted = std::getenv("TARVINOX_SPAN_SET");
    if (wanted == nullptr || *wanted == '\0')
        return render3d_detail::spanSetInUse();
    if (render3d_detail::useSpanSet(wanted))
        return wanted;
    std::fprintf(stderr, "TARVINOX_SPAN_SET=%s: not a span set this build and processor can run\n", wanted);
    std::exit(2);
}

} // namespace bench_spans
