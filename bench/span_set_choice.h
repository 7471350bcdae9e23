// Benchmarks of whole frames draw with the fills' fastest span set; the environment variable
// TARVINOX_SPAN_SET (scalar, sse2, avx2 or avx512) picks another one, to weigh the span sets against
// each other in whole scenes. The program stops if the named set cannot run here.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render3d/fills_local.h"

namespace bench_spans {

inline const char *spanSetName(render3d_detail::SpanSetKind kind)
{
    using render3d_detail::SpanSetKind;
    switch (kind) {
    case SpanSetKind::Avx512: return "avx512";
    case SpanSetKind::Avx2: return "avx2";
    case SpanSetKind::Sse2: return "sse2";
    default: return "scalar";
    }
}

// Applies TARVINOX_SPAN_SET, if set; returns the name of the span set the fills draw with.
inline const char *chooseSpanSet()
{
    using render3d_detail::SpanSetKind;
    const char *wanted = std::getenv("TARVINOX_SPAN_SET");
    if (wanted == nullptr || *wanted == '\0')
        return spanSetName(render3d_detail::fastestSpanSet());
    for (SpanSetKind kind : {SpanSetKind::Scalar, SpanSetKind::Sse2, SpanSetKind::Avx2, SpanSetKind::Avx512}) {
        if (std::strcmp(wanted, spanSetName(kind)) == 0) {
            if (!render3d_detail::useSpanSet(kind))
                break;
            return spanSetName(kind);
        }
    }
    std::fprintf(stderr, "TARVINOX_SPAN_SET=%s: not a span set this build and processor can run\n", wanted);
    std::exit(2);
}

} // namespace bench_spans
