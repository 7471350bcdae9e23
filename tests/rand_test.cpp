// The generator compiled into the Windows and browser builds gives the GNU C library's values:
// scene 1's beat noise, drawn from rand(), is then the same picture on every system.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct SeedCase {
    unsigned seed;
    int first[3];          // the first three values after srand(seed)
    int hundredThousandth; // the 100 000th
};

// Printed by the GNU C library (glibc 2.36) itself. Seed 0 acts as 1; seeds above 2^31 - 1
// exercise the signed arithmetic of the seeding.
constexpr SeedCase kCases[] = {
    {0u, {1804289383, 846930886, 1681692777}, 660658275},
    {1u, {1804289383, 846930886, 1681692777}, 660658275},
    {2u, {1505335290, 1738766719, 190686788}, 834811707},
    {12345u, {383100999, 858300821, 357768173}, 101586848},
    {2147483647u, {1065668062, 2142264300, 1066566375}, 910617080},
    {2147483648u, {1336741213, 1210407648, 1447044896}, 1214836719},
    {4294967295u, {254925627, 1205188300, 366127624}, 2125453799},
};

// The demo never seeds the generator. Defined first, so it runs before any test seeds it.
TEST(GnuRand, UnseededStartsAsSeedOne)
{
    EXPECT_EQ(std::rand(), 1804289383);
    EXPECT_EQ(std::rand(), 846930886);
}

TEST(GnuRand, MatchesTheGnuCLibraryForEachSeed)
{
    for (const SeedCase &c : kCases) {
        SCOPED_TRACE(c.seed);
        std::srand(c.seed);
        for (int expected : c.first)
            EXPECT_EQ(std::rand(), expected);
        for (int i = 3; i < 99999; ++i)
            std::rand();
        EXPECT_EQ(std::rand(), c.hundredThousandth);
    }
}

} // namespace
