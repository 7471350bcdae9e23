// The fills draw with the fastest span set the processor can run; TARVINOX_SPAN_SET (scalar,
// sse2, avx2 or avx512) makes these tests hold another one to the same expectations. ctest runs the
// tests once per span set; a set this processor cannot run ends the program with code 77,
// which ctest reports as skipped.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render3d/fills_local.h"

namespace {

using render3d_detail::SpanSetKind;

bool chooseSpanSet()
{
    const char *wanted = std::getenv("TARVINOX_SPAN_SET");
    if (wanted == nullptr || *wanted == '\0')
        return true;
    const struct {
        const char *name;
        SpanSetKind kind;
    } kSets[] = {{"scalar", SpanSetKind::Scalar},
                 {"sse2", SpanSetKind::Sse2},
                 {"avx2", SpanSetKind::Avx2},
                 {"avx512", SpanSetKind::Avx512}};
    for (const auto &set : kSets) {
        if (std::strcmp(wanted, set.name) != 0)
            continue;
        if (render3d_detail::useSpanSet(set.kind))
            return true;
        std::fprintf(stderr, "span set %s: not available in this build or on this processor\n", wanted);
        std::exit(77);
    }
    std::fprintf(stderr, "TARVINOX_SPAN_SET=%s: unknown span set\n", wanted);
    std::exit(2);
}

const bool kChosen = chooseSpanSet();

} // namespace
