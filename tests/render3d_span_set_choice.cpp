// The fills draw with the fastest span set the processor can run; TARVINOX_SPAN_SET ("plain",
// or a Highway target: ssse3, sse4, avx2, avx3, neon, wasm) makes these tests hold another one
// to the same expectations. ctest runs the tests once per span set; a set this build or this
// processor cannot run ends the program with code 77, which ctest reports as skipped.
#include <cstdio>
#include <cstdlib>

#include "render3d/fills_local.h"

namespace {

bool chooseSpanSet()
{
    const char *wanted = std::getenv("TARVINOX_SPAN_SET");
    if (wanted == nullptr || *wanted == '\0')
        return true;
    if (render3d_detail::useSpanSet(wanted))
        return true;
    std::fprintf(stderr, "span set %s: not available in this build or on this processor\n", wanted);
    std::exit(77);
}

const bool kChosen = chooseSpanSet();

} // namespace
