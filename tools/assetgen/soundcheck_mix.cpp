// The mix of a soundtrack, measured from renderings: EBU R128 loudness (K-weighted, gated), the
// loudness range and the true peak, how the power spreads over the spectrum, and the share of
// the power that a group of channels or instruments carries when they sound alone.
#include "soundcheck.h"
#include "soundcheck_local.h"

#include <libopenmpt/libopenmpt_ext.hpp>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace soundcheck {

namespace {

// Works on interleaved stereo samples, two floats a frame, and keeps no state between calls.
// Loudness runs in one chain: each channel passes through the two K-weighting stages, the squares
// become block means, and those are gated in LUFS. The spectrum and the energy are read from the
// raw samples instead. To judge one part against the whole, a module is rendered with the rest
// muted, the strike times are read from its grid, and both renderings are compared just after
// those times.
constexpr double kPi = 3.141592653589793;

// Holds its own history, so every channel and every stage needs a separate copy. The coefficients
// are already divided by a0, which is why run() has no a0.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The comma operator works left to right, so each older value is saved before the newer
        // one overwrites it.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// The two stages of the K-weighting filter at any rate: a high shelf of +4 dB above 1.7 kHz and
// a high-pass at 38 Hz.
std::array<Biquad, 2> kWeighting(int rate)
{
    const double shelfHz = 1681.974450955533, gainDb = 3.999843853973347, shelfQ = 0.7071752369554196;
    // The tangent prewarps the corner for the bilinear transform, so it stays at the same
    // frequency whatever the rate.
    double k = std::tan(kPi * shelfHz / rate);
    const double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / shelfQ + k * k;
    const Biquad shelf{(vh + vb * k / shelfQ + k * k) / a0, 2.0 * (k * k - vh) / a0,
                       (vh - vb * k / shelfQ + k * k) / a0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / shelfQ + k * k) / a0};
    const double highHz = 38.13547087602444, highQ = 0.5003270373238773;
    k = std::tan(kPi * highHz / rate);
    a0 = 1.0 + k / highQ + k * k;
    const Biquad high{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / highQ + k * k) / a0};
    return {shelf, high};
}

// Mean square of the K-weighted signal (both channels summed) in blocks of `block` frames
// starting every `hop` frames.
std::vector<double> weightedBlocks(const std::vector<float> &s, int rate, std::size_t first, std::size_t last,
                                   std::size_t block, std::size_t hop)
{
    // The filters start from silence at `first`, so a section is measured without any trace of the
    // audio before it.
    std::array<std::array<Biquad, 2>, 2> filters = {kWeighting(rate), kWeighting(rate)};
    std::vector<double> squares;
    squares.reserve(last - first);
    for (std::size_t i = first; i < last; ++i) {
        double sum = 0;
        for (std::size_t c = 0; c < 2; ++c) {
            const double y = filters[c][1].run(filters[c][0].run(s[2 * i + c]));
            sum += y * y;
        }
        squares.push_back(sum);
    }
    // With running sums a block's mean takes one subtraction. The 3 s windows start every 0.1 s,
    // so adding each one afresh would visit most samples about thirty times.
    std::vector<double> prefix(squares.size() + 1, 0.0);
    for (std::size_t i = 0; i < squares.size(); ++i)
        prefix[i + 1] = prefix[i] + squares[i];
    std::vector<double> blocks;
    // Only whole blocks count: a stretch shorter than `block` gives an empty list. `hop` must be
    // above zero or the loop would not advance.
    for (std::size_t from = 0; from + block <= squares.size(); from += hop)
        blocks.push_back((prefix[from + block] - prefix[from]) / double(block));
    return blocks;
}

// The floor keeps silence finite: a mean square of 0 gives about -200.7, and 1.0 gives -0.691.
double lufs(double meanSquare) { return -0.691 + 10.0 * std::log10(std::max(meanSquare, 1e-20)); }

// Gated integrated loudness of 400 ms blocks: the blocks above -70 LUFS, then those within
// 10 LU of their mean.
double gated(const std::vector<double> &blocks)
{
    // Averages power, not decibels, over the blocks above the gate. It returns 0.0 when no block
    // passes, which the caller tests for.
    auto mean = [&](double gate) {
        double sum = 0;
        int n = 0;
        for (double b : blocks)
            if (lufs(b) > gate)
                sum += b, ++n;
        return n ? sum / n : 0.0;
    };
    const double absolute = mean(-70.0);
    if (absolute <= 0.0)
        return -70.0;
    // This second mean always has a block to work on, since the loudest one is never below the
    // average. A first mean of -23 LUFS sets the gate at -33.
    return lufs(mean(lufs(absolute) - 10.0));
}

double truePeak(const std::vector<float> &s)
{
    // 4x oversampling through a windowed-sinc interpolator of 12 taps a phase.
    constexpr int kTaps = 12, kFactor = 4;
    std::array<std::array<double, kTaps>, kFactor> phase{};
    for (int p = 0; p < kFactor; ++p)
        for (int t = 0; t < kTaps; ++t) {
            // The distance in samples from tap t to the point being interpolated. In phase 0 it is
            // 0 at t = 5 and a whole number elsewhere, so that phase returns the sample itself;
            // phases 1 to 3 fall a quarter, a half and three quarters of the way between samples.
            // It stays within -6 to 6, where the window reaches zero.
            const double x = (t - kTaps / 2 + 1) - double(p) / kFactor;
            const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(kPi * x) / (kPi * x);
            const double window = 0.5 * (1.0 + std::cos(kPi * x / (kTaps / 2)));
            phase[static_cast<std::size_t>(p)][static_cast<std::size_t>(t)] = sinc * window;
        }
    const std::size_t frames = s.size() / 2;
    double peak = 0;
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i + kTaps < frames; ++i)
            for (const auto &taps : phase) {
                double v = 0;
                for (std::size_t t = 0; t < kTaps; ++t)
                    v += taps[t] * s[2 * (i + kTaps - 1 - t) + c];
                peak = std::max(peak, std::fabs(v));
            }
    return 20.0 * std::log10(std::max(peak, 1e-10));
}

// Radix-2 transform in place and without scaling. The length must be a power of two.
void fft(std::vector<std::complex<double>> &a)
{
    const std::size_t n = a.size();
    // Puts the elements in bit-reversed order, with j counting up from the top bit: for n = 8, i =
    // 1, 2, 3 gives j = 4, 2, 6. Swapping only when i < j keeps a pair from being swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * kPi / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> z = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k, z *= w) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * z;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

} // namespace

Loudness loudness(const std::vector<float> &s, int rate)
{
    Loudness l;
    const std::size_t frames = s.size() / 2, r = static_cast<std::size_t>(rate);
    // At 48000 Hz these are blocks of 19200 frames, one every 4800.
    l.integrated = gated(weightedBlocks(s, rate, 0, frames, r * 4 / 10, r / 10));
    // The range: 3 s windows every 0.1 s, above -70 LUFS and within 20 LU of their mean; the
    // spread from the 10th to the 95th percentile.
    const std::vector<double> windows = weightedBlocks(s, rate, 0, frames, 3 * r, r / 10);
    double sum = 0;
    int n = 0;
    for (double w : windows)
        if (lufs(w) > -70.0)
            sum += w, ++n;
    std::vector<double> kept;
    for (double w : windows)
        if (n && lufs(w) > -70.0 && lufs(w) > lufs(sum / n) - 20.0)
            kept.push_back(lufs(w));
    std::sort(kept.begin(), kept.end());
    if (!kept.empty()) {
        // Nearest rank: with 101 windows kept, the percentiles are elements 95 and 10 of the
        // sorted list.
        auto at = [&](double q) { return kept[static_cast<std::size_t>(std::lround(q * double(kept.size() - 1)))]; };
        l.range = at(0.95) - at(0.10);
    }
    l.truePeakDb = truePeak(s);
    return l;
}

// Times are in seconds and clamped to the rendering. An empty section gives -70, as does one too
// short for a single 400 ms block.
double sectionLoudness(const std::vector<float> &s, int rate, double from, double to)
{
    const std::size_t frames = s.size() / 2, r = static_cast<std::size_t>(rate);
    const std::size_t a = std::min(frames, static_cast<std::size_t>(std::max(0.0, from * rate)));
    const std::size_t b = std::min(frames, static_cast<std::size_t>(std::max(0.0, to * rate)));
    return b > a ? gated(weightedBlocks(s, rate, a, b, r * 4 / 10, r / 10)) : -70.0;
}

double bandShare(const std::vector<float> &s, int rate, double lowHz, double highHz)
{
    constexpr std::size_t kSize = 8192;
    std::vector<double> window(kSize);
    for (std::size_t i = 0; i < kSize; ++i)
        window[i] = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / kSize);
    double inBand = 0, all = 0;
    std::vector<std::complex<double>> a(kSize);
    for (std::size_t from = 0; from + kSize <= s.size() / 2; from += kSize / 2) {
        // The channels are mixed to mono first, so whatever is in opposite phase between them
        // cancels and is not counted.
        for (std::size_t i = 0; i < kSize; ++i)
            a[i] = window[i] * 0.5 * (s[2 * (from + i)] + s[2 * (from + i) + 1]);
        fft(a);
        // Bin 0 is left out so that a constant offset adds no power, and the upper half only
        // mirrors the lower for real input. At 48000 Hz the bins lie about 5.9 Hz apart.
        for (std::size_t k = 1; k < kSize / 2; ++k) {
            const double hz = double(k) * rate / kSize, p = std::norm(a[k]);
            all += p;
            // The upper edge is excluded, so adjoining bands never count a bin twice.
            if (hz >= lowHz && hz < highHz)
                inBand += p;
        }
    }
    return all > 0 ? inBand / all : 0.0;
}

double energy(const std::vector<float> &s)
{
    double e = 0;
    for (float v : s)
        e += double(v) * v;
    return e;
}

// An empty list mutes nothing. With both lists given, a note must be on a listed channel and a
// listed instrument to be heard. Channels count from 0, instruments from 1, hence the i + 1 below.
std::vector<float> renderOnly(const std::vector<std::uint8_t> &module, int rate, const std::vector<int> &channels,
                              const std::vector<int> &instruments)
{
    openmpt::module_ext mod(module);
    auto *live = static_cast<openmpt::ext::interactive *>(mod.get_interface(openmpt::ext::interactive_id));
    if (!live)
        throw std::runtime_error("libopenmpt cannot mute channels");
    if (!channels.empty())
        for (int c = 0; c < mod.get_num_channels(); ++c)
            live->set_channel_mute_status(c, std::find(channels.begin(), channels.end(), c) == channels.end());
    if (!instruments.empty())
        for (int i = 0; i < mod.get_num_instruments(); ++i)
            live->set_instrument_mute_status(i, std::find(instruments.begin(), instruments.end(), i + 1) ==
                                                    instruments.end());
    return renderToEnd(mod, rate);
}

std::vector<double> strikeTimes(const std::vector<std::uint8_t> &xm, int channel, double from, double to)
{
    const Grid g = playedGrid(xm);
    std::vector<double> out;
    for (int row = 0; row < g.rows; ++row) {
        const double t = row * g.rowSeconds;
        if (t >= from && t < to && channel < g.channels && g.at(row, channel).strikes())
            out.push_back(t);
    }
    return out;
}

// How many dB the mix lies above the part just after each strike, as a median, so a few odd
// strikes do not move it. Both renderings must start together and share the rate.
double levelAtStrikes(const std::vector<float> &part, const std::vector<float> &mix, int rate,
                      const std::vector<double> &times)
{
    const std::size_t window = static_cast<std::size_t>(rate) * 6 / 100;
    std::vector<double> under;
    for (double t : times) {
        const std::size_t from = static_cast<std::size_t>(t * rate);
        if (2 * (from + window) > std::min(part.size(), mix.size()))
            continue;
        double p = 0, m = 0;
        for (std::size_t i = 2 * from; i < 2 * (from + window); ++i)
            p += double(part[i]) * part[i], m += double(mix[i]) * mix[i];
        // A window silent in either rendering is dropped, as its ratio has no finite logarithm.
        if (p > 0 && m > 0)
            under.push_back(10.0 * std::log10(m / p));
    }
    if (under.empty())
        return 0.0;
    std::sort(under.begin(), under.end());
    // With an even count this takes the upper of the two middle values.
    return under[under.size() / 2];
}

XmpFacts xmpRendering(const std::string &modulePath)
{
    XmpFacts f;
    // The process id keeps two runs at the same time from writing to one file.
    const std::filesystem::path wav =
        std::filesystem::temp_directory_path() / ("tarvinox-xmp-" + std::to_string(::getpid()) + ".wav");
    const std::string command = "xmp -q -o '" + wav.string() + "' '" + modulePath + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        std::filesystem::remove(wav);
        return f;
    }
    std::ifstream in(wav, std::ios::binary);
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(wav);
    // The data chunk, after the RIFF header and whatever chunks come before it.
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        // The size is little-endian. The top byte is widened before the shift so it cannot land in
        // the sign bit of an int.
        const std::size_t size = b[at + 4] | (b[at + 5] << 8) | (b[at + 6] << 16) | (std::size_t(b[at + 7]) << 24);
        if (b[at] == 'd' && b[at + 1] == 'a' && b[at + 2] == 't' && b[at + 3] == 'a') {
            int largest = 0;
            // Stops at the end of the chunk or of the file, whichever comes first, so a size
            // larger than the file does no harm.
            for (std::size_t i = at + 8; i + 1 < std::min(b.size(), at + 8 + size); i += 2) {
                const int v = static_cast<std::int16_t>(b[i] | (b[i + 1] << 8));
                largest = std::max(largest, std::abs(v));
                if (v >= 32767 || v <= -32768)
                    ++f.fullScale;
            }
            f.ran = true;
            f.peak = largest / 32768.0;
            return f;
        }
        // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return f;
}

} // namespace soundcheck
