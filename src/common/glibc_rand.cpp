// rand() and srand() as the GNU C library computes them, linked into every build in place of
// the C library's own: other C libraries have other generators (WebAssembly's musl, Windows'
// msvcrt, whose results stop at 32767, macOS's). Scene 1's beat noise comes from the standard
// rand(), never seeded by the demo; drawn with another generator it would differ from the
// Linux build's pixels.
//
// The GNU generator (its TYPE_3): an additive feedback generator of 31 words, x[i] =
// x[i-3] + x[i-31] (mod 2^32), each result the new word shifted right by one. srand(seed)
// fills the words from seed by 16807 * x mod (2^31 - 1) and throws away the first 310
// results; an unseeded generator is seeded with 1.
#include <cstdint>

namespace {

class GnuRandom {
public:
    GnuRandom() { seed(1); }

    void seed(std::uint32_t value)
    {
        // Schrage's method: 16807 * word mod (2^31 - 1), as a signed 32-bit word.
        std::int32_t word = value == 0 ? 1 : std::int32_t(value);
        words_[0] = std::uint32_t(word);
        for (int i = 1; i < kDegree; ++i) {
            const std::int32_t hi = word / 127773;
            const std::int32_t lo = word % 127773;
            word = 16807 * lo - 2836 * hi;
            if (word < 0)
                word += 2147483647;
            words_[i] = std::uint32_t(word);
        }
        front_ = kSeparation;
        rear_ = 0;
        for (int i = 0; i < kDegree * 10; ++i)
            next();
    }

    int next()
    {
        words_[front_] += words_[rear_];
        const int result = int(words_[front_] >> 1);
        if (++front_ == kDegree) {
            front_ = 0;
            ++rear_;
        } else if (++rear_ == kDegree) {
            rear_ = 0;
        }
        return result;
    }

private:
    static constexpr int kDegree = 31;
    static constexpr int kSeparation = 3;
    std::uint32_t words_[kDegree];
    int front_ = kSeparation;
    int rear_ = 0;
};

GnuRandom &generator()
{
    static GnuRandom random;
    return random;
}

} // namespace

extern "C" {

int rand(void) { return generator().next(); }

void srand(unsigned seed) { generator().seed(seed); }
}
