// The switch that makes the golden-image tests write their images instead of comparing them.
// Header-only: the renderer's tests use it too, in builds that have none of the other support.
#pragma once

#include <cstdlib>
#include <cstring>

// True when TARVINOX_REGENERATE_GOLDEN=1 is in the environment: each golden image is (re)written
// from what the test draws instead of compared with it.
inline bool regeneratingGolden()
{
    const char *value = std::getenv("TARVINOX_REGENERATE_GOLDEN");
    return value != nullptr && std::strcmp(value, "1") == 0;
}
