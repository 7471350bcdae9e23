// Synthesised instruments. Every generator is deterministic: noise comes from a fixed-seed
// xorshift generator and all maths is plain double arithmetic.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace gen {

namespace {

// Builds the sampled instruments of a tracker module from formulas alone. Generator functions
// compute a wave as doubles at a fixed sample rate, and instrument() normalises it to 16 bits and
// attaches tuning, loop, volume, panning and envelope. One-shot sounds decay inside the wave
// itself, while sustained ones loop the whole wave and leave attack and release to a volume
// envelope. Looped waves therefore have to end where they begin, which is why their oscillators
// are whole hertz or their ends are cross-faded. makeInstruments() runs the recipes in a fixed
// order and checks the count at the end.
constexpr double kTau = 6.283185307179586;
using Wave = std::vector<double>;

// xorshift32 noise in -1..1, seeded per instrument so each sounds the same on every run.
struct Noise {
    explicit Noise(std::uint32_t seed) : s(seed ? seed : 1) {}
    double operator()()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return double(s) / 2147483648.0 - 1.0;
    }
    std::uint32_t s;
};

// Chamberlin state-variable filter; returns the low-, band- or high-pass output.
struct Svf {
    double low = 0, band = 0;
    double run(double in, double cutoff, double q, double rate, int mode)
    {
        const double f = 2.0 * std::sin(M_PI * std::min(cutoff, rate / 6.0) / rate);
        low += f * band;
        const double high = in - low - q * band;
        band += f * high;
        return mode == 0 ? low : (mode == 1 ? band : high);
    }
};

// Rounds to the nearest frame, so a product that lands a hair below a whole number does not lose
// one: 0.45 s at 44100 Hz gives 19845.
int frames(double seconds, double rate) { return static_cast<int>(std::lround(seconds * rate)); }

// Scales to a peak of `level` times 0.98 of full scale and converts to 16 bits.
std::vector<std::int16_t> toPcm(const Wave &w, double level)
{
    double peak = 1e-9;
    for (double v : w)
        peak = std::max(peak, std::fabs(v));
    std::vector<std::int16_t> out(w.size());
    for (std::size_t i = 0; i < w.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(w[i] / peak * 32100.0 * level));
    return out;
}

// Soft brightness roll-off above `corner` Hz.
double rolloff(double hz, double corner) { return 1.0 / (1.0 + std::pow(hz / corner, 2.0)); }

// Additive tone whose brightness breathes once per loop of `seconds`: partial k is scaled by
// exp(-depth * (k - 1) * (1 - cos(2 pi t)) / 2), a low-pass sweep that closes and opens along the
// loop. Every oscillator's frequency is a whole number of cycles per loop, so the loop is
// seamless; a `length` longer than the loop goes on periodically (an attack that leads into it).
Wave sweptAdditive(double rate, const std::vector<double> &oscillators, const std::function<double(int, double)> &shape,
                   double depth, int seconds = 1, int length = 0)
{
    const int loop = static_cast<int>(rate) * seconds, n = length > 0 ? length : loop;
    Wave w(static_cast<std::size_t>(n), 0.0), open(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        open[static_cast<std::size_t>(i)] = 0.5 * (1.0 - std::cos(kTau * i / rate / seconds));
    for (std::size_t o = 0; o < oscillators.size(); ++o) {
        const double f = oscillators[o];
        const double phase0 = 0.37 * double(o + 1);
        for (int k = 1; k * f < 0.45 * rate; ++k) {
            const double a = shape(k, k * f);
            if (std::fabs(a) < 1e-5)
                continue;
            const double step = kTau * k * f / rate, ph = phase0 * k, fall = depth * (k - 1);
            for (int i = 0; i < n; ++i) {
                const double gain = fall == 0.0 ? a : a * std::exp(-fall * open[static_cast<std::size_t>(i)]);
                w[static_cast<std::size_t>(i)] += gain * std::sin(ph + step * i);
            }
        }
    }
    return w;
}

// A sustained tone with an attack: `attack` seconds of its own periodic wave with a burst laid
// over it (a pluck of upper partials and a breath of noise, both gone by the loop's start), then
// the loop. Returns the wave and the frame where the loop begins.
struct Attacked {
    Wave wave;
    int loopStart;
};
Attacked withAttack(double rate, const std::vector<double> &oscillators,
                    const std::function<double(int, double)> &shape, double depth, int seconds, double attack,
                    double bite, double breath, std::uint32_t seed)
{
    const int pre = frames(attack, rate), loop = static_cast<int>(rate) * seconds;
    // The wave is periodic: the loop from the attack's end on is one whole period.
    Wave w = sweptAdditive(rate, oscillators, shape, depth, seconds, loop + pre);
    Wave bright = sweptAdditive(
        rate, oscillators, [&](int k, double hz) { return k >= 3 ? shape(k, hz) : 0.0; }, 0.0, seconds, pre);
    Noise noise(seed);
    Svf bp;
    double level = 1e-9;
    for (int i = 0; i < loop; ++i)
        level = std::max(level, std::fabs(w[static_cast<std::size_t>(pre + i)]));
    for (int i = 0; i < pre; ++i) {
        const double t = double(i) / rate, fade = 0.5 * (1.0 + std::cos(M_PI * i / pre));
        // White noise spreads over a band as wide as the rate: scaled so that its density per
        // hertz, and so the breath's loudness, is the same at every rate.
        const double n = std::sqrt(rate / 22050.0) * bp.run(noise(), 2500, 0.5, rate, 1);
        w[static_cast<std::size_t>(i)] += fade * (bite * bright[static_cast<std::size_t>(i)] * std::exp(-t * 40.0) +
                                                  breath * level * n * std::exp(-t * 25.0));
    }
    return {w, pre};
}

// A pulse whose width moves from 50 % to `narrowest` and back once per second (pulse-width
// modulation): partial k has amplitude sin(pi k d) / k for the width d of the moment.
Wave pulseWidthModulated(double rate, int hz, double narrowest, double corner)
{
    const int n = static_cast<int>(rate);
    Wave w(static_cast<std::size_t>(n), 0.0);
    for (int k = 1; k * hz < 0.45 * rate; ++k) {
        const double step = kTau * k * hz / rate, a = rolloff(k * hz, corner) / k;
        for (int i = 0; i < n; ++i) {
            const double d = 0.5 - (0.5 - narrowest) * 0.5 * (1.0 - std::cos(kTau * i / rate));
            w[static_cast<std::size_t>(i)] += a * std::sin(M_PI * k * d) * std::sin(step * i);
        }
    }
    return w;
}

// Rounds off a wave's tallest peaks (where detuned layers fall into step) with a tanh curve
// driven by `drive`. Returns the gain, below 1, that keeps its RMS level, against the peak that
// toPcm scales it to, what it was: the sound keeps its place in the mix and takes less headroom.
double soften(Wave &w, double drive)
{
    auto crest = [](const Wave &x) {
        double peak = 1e-12, sum = 0;
        for (double v : x)
            peak = std::max(peak, std::fabs(v)), sum += v * v;
        return peak / std::sqrt(sum / double(std::max<std::size_t>(x.size(), 1)));
    };
    const double before = crest(w);
    double peak = 1e-12;
    for (double v : w)
        peak = std::max(peak, std::fabs(v));
    for (double &v : w)
        v = std::tanh(drive * v / peak);
    return crest(w) / before;
}

struct Spec {
    const char *name;
    Wave wave;
    double rate;
    double rootHz;       // pitch of the wave; kMiddleC for unpitched sounds at natural rate
    bool looped = false; // loops the wave from loopStart to its end
    int loopStart = 0;
    std::uint8_t panning = 128;
    std::uint8_t volume = 64;
    double level = 1.0;  // the sample's peak, of 0.98 of full scale: sets its place in the mix
    double drive = 0;    // rounds off the wave's peaks (soften), 0 for none
    bool louder = false; // lets the rounded wave come up to the peak: denser, not just softer
};

xm::Instrument instrument(const Spec &s, xm::Envelope env = {}, std::uint16_t fadeout = 0)
{
    xm::Instrument ins;
    ins.name = s.name;
    xm::Sample smp;
    smp.name = s.name;
    Wave wave = s.wave;
    double level = s.level;
    if (s.drive > 0) {
        const double keep = soften(wave, s.drive);
        if (!s.louder)
            level *= keep;
    }
    smp.data = toPcm(wave, level);
    if (s.looped) {
        smp.loop = xm::Loop::forward;
        smp.loopStart = static_cast<std::uint32_t>(s.loopStart);
        smp.loopLength = static_cast<std::uint32_t>(smp.data.size()) - smp.loopStart;
    }
    smp.volume = s.volume;
    smp.panning = s.panning;
    smp.tune(s.rate, s.rootHz);
    ins.samples.push_back(smp);
    ins.volumeEnvelope = std::move(env);
    ins.fadeout = fadeout;
    return ins;
}

// An envelope for sustained sounds: attack over `attack` ticks, settle to `sustain` and hold
// while the key is down; after key off, fall to silence over `release` ticks.
xm::Envelope held(int attack, int decay, int sustain, int release)
{
    const int a = std::max(1, attack), d = a + std::max(1, decay), r = d + std::max(1, release);
    xm::Envelope e;
    e.points = {{0, 0},
                {static_cast<std::uint16_t>(a), 64},
                {static_cast<std::uint16_t>(d), static_cast<std::uint8_t>(sustain)},
                {static_cast<std::uint16_t>(r), 0}};
    e.sustain = 2;
    return e;
}

// A panning envelope that swings between `left` and `right` (0..64, 32 = centre) and back
// every `period` ticks, looping for as long as the note sounds.
xm::Envelope swing(int left, int right, int period)
{
    xm::Envelope e;
    const auto h = static_cast<std::uint16_t>(period / 2), p = static_cast<std::uint16_t>(period);
    e.points = {{0, 32},
                {static_cast<std::uint16_t>(period / 4), static_cast<std::uint8_t>(left)},
                {static_cast<std::uint16_t>(period / 4 + h), static_cast<std::uint8_t>(right)},
                {static_cast<std::uint16_t>(period / 4 + p), static_cast<std::uint8_t>(left)}};
    e.loopStart = 1;
    e.loopEnd = 3;
    return e;
}

// ---- drums (44.1 kHz, the toms and the conga 11.025 kHz, played at C-4) ----

Wave crash(std::uint32_t seed, double seconds, double tone)
{
    const double rate = 44100;
    Noise noise(seed);
    Svf hp, bp;
    Wave w(static_cast<std::size_t>(frames(seconds, rate)));
    double metal[6] = {0};
    const double partials[6] = {3300 * tone, 4170 * tone, 5230 * tone, 6810 * tone, 7450 * tone, 9120 * tone};
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        double m = 0;
        for (int k = 0; k < 6; ++k) {
            metal[k] += kTau * partials[k] / rate;
            m += std::sin(metal[k] + 2.0 * std::sin(metal[k] * 1.41));
        }
        const double n = hp.run(noise(), 5000 * tone, 0.7, rate, 2);
        const double body = bp.run(noise(), 2500 * tone, 0.5, rate, 1);
        const double env = std::exp(-t * 2.2 / seconds * 2.0) * (1 - std::exp(-t * 400));
        w[i] = env * (0.8 * n + 0.3 * body + 0.08 * m);
    }
    return w;
}

// A kick: a body whose pitch drops from `startHz` to `endHz` within a few tens of milliseconds,
// driven a little into saturation so it keeps its weight, and a click of filtered noise and a
// short high blip for the beater.
Wave kick(double startHz, double endHz, double seconds, double clickAmount)
{
    const double rate = 44100;
    Wave w(static_cast<std::size_t>(frames(seconds, rate)));
    double phase = 0, blip = 0;
    Noise noise(7);
    Svf hp;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        const double hz = endHz + (startHz - endHz) * std::exp(-t * 30.0);
        phase += kTau * hz / rate;
        blip += kTau * 1400.0 / rate;
        const double env = std::exp(-t * 5.0 / seconds) * std::min(1.0, t * 3000);
        const double click =
            hp.run(noise(), 2500, 0.7, rate, 2) * std::exp(-t * 1200) + 0.6 * std::sin(blip) * std::exp(-t * 1500);
        w[i] = env * std::tanh(3.0 * std::sin(phase)) + clickAmount * click;
    }
    return w;
}

// A snare: two drum-head modes that drop a little in pitch, the wires' noise (a band and a
// bright top) with a longer tail, and the stick's crack; saturated so the hit is dense.
Wave snare(std::uint32_t seed, double toneHz, double noiseAmount, double seconds)
{
    const double rate = 44100;
    Wave w(static_cast<std::size_t>(frames(seconds, rate)));
    Noise noise(seed);
    Svf bp, hp, crack;
    double low = 0, high = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        const double bend = 1.0 + 0.4 * std::exp(-t * 60);
        low += kTau * toneHz * bend / rate;
        high += kTau * toneHz * 1.78 * bend / rate;
        const double body = (std::sin(low) + 0.45 * std::sin(high)) * std::exp(-t * 22);
        const double n = 0.7 * bp.run(noise(), 3200, 0.7, rate, 1) + 0.5 * hp.run(noise(), 6500, 0.8, rate, 2);
        const double stick = crack.run(noise(), 1800, 0.4, rate, 1) * std::exp(-t * 300);
        const double mix = 0.8 * body + noiseAmount * n * std::exp(-t * 5.5 / seconds) + 0.8 * stick;
        w[i] = std::tanh(2.5 * mix) * std::min(1.0, t * 3000);
    }
    return w;
}

Wave clap()
{
    const double rate = 44100;
    Wave w(static_cast<std::size_t>(frames(0.4, rate)));
    Noise noise(36);
    Svf bp;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        // Three quick bursts, then the room tail.
        double env = std::exp(-t * 12);
        for (double at : {0.0, 0.011, 0.023})
            env += (t >= at) ? 1.6 * std::exp(-(t - at) * 180) : 0.0;
        w[i] = env * bp.run(noise(), 1300, 0.45, rate, 1);
    }
    return w;
}

Wave hat(std::uint32_t seed, double seconds, double cutoff)
{
    const double rate = 44100;
    Wave w(static_cast<std::size_t>(frames(seconds, rate)));
    Noise noise(seed);
    Svf hp;
    double metal[4] = {0};
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        double m = 0;
        for (int k = 0; k < 4; ++k) {
            metal[k] += kTau * (5400.0 + 1730.0 * k) / rate;
            m += (std::sin(metal[k]) > 0 ? 1.0 : -1.0);
        }
        const double n = hp.run(0.7 * noise() + 0.1 * m, cutoff, 0.6, rate, 2);
        // Driven a little into saturation, so that a few tall spikes do not set its level.
        w[i] = std::tanh(2.0 * n) * std::exp(-t * 5.0 / seconds) * std::min(1.0, t * 4000);
    }
    return w;
}

Wave tom(double hz, double seconds, double rate)
{
    Wave w(static_cast<std::size_t>(frames(seconds, rate)));
    double phase = 0;
    Noise noise(81);
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        phase += kTau * hz * (1.0 + 0.6 * std::exp(-t * 20)) / rate;
        w[i] = std::exp(-t * 5.0 / seconds) * (std::sin(phase) + 0.05 * noise() * std::exp(-t * 200));
    }
    return w;
}

Wave conga(double hz, double rate)
{
    Wave w(static_cast<std::size_t>(frames(0.35, rate)));
    double phase = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        phase += kTau * hz * (1.0 + 0.15 * std::exp(-t * 40)) / rate;
        w[i] = std::exp(-t * 14) * (std::sin(phase) + 0.3 * std::sin(2.7 * phase) * std::exp(-t * 40));
    }
    return w;
}

// ---- effects (22.05 kHz, the impact 5.5 kHz, the water drop and the wind 11.025 kHz) ----

Wave riser(double seconds, bool reverse, double fromHz, double toHz, std::uint32_t seed)
{
    const double rate = 22050;
    Wave w(static_cast<std::size_t>(frames(seconds, rate)));
    Noise noise(seed);
    Svf bp;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double p = double(i) / double(w.size());
        const double q = reverse ? p : p;
        const double cutoff = fromHz * std::pow(toHz / fromHz, q);
        const double env = reverse ? std::pow(p, 3.0) : p * p * (1.0 - std::pow(p, 40.0));
        w[i] = env * bp.run(noise(), cutoff, 0.25, rate, 1);
    }
    return w;
}

Wave impact(double rate)
{
    Wave w(static_cast<std::size_t>(frames(2.5, rate)));
    Noise noise(29);
    Svf lp;
    double phase = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        phase += kTau * (38.0 + 60.0 * std::exp(-t * 6)) / rate;
        // The noise's density per hertz is the same at every rate.
        const double rumble = 0.4 * std::sqrt(rate / 22050.0) * lp.run(noise(), 400, 0.7, rate, 0);
        w[i] = std::exp(-t * 1.6) * (std::sin(phase) + rumble);
    }
    return w;
}

Wave waterDrop(double rate)
{
    Wave w(static_cast<std::size_t>(frames(0.5, rate)));
    double phase = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        const double hz = 600.0 + 1100.0 * (1.0 - std::exp(-t * 22)); // a bubble glides upward
        phase += kTau * hz / rate;
        w[i] = std::sin(phase) * std::exp(-t * 11) * std::min(1.0, t * 800);
    }
    return w;
}

Wave zap()
{
    const double rate = 22050;
    Wave w(static_cast<std::size_t>(frames(0.6, rate)));
    double phase = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        phase += kTau * (90.0 + 1800.0 * std::exp(-t * 9)) / rate;
        w[i] = std::exp(-t * 6) * std::tanh(2.0 * std::sin(phase));
    }
    return w;
}

// ---- one-shot tones (at the rate the caller gives, root 262 Hz) ----

// FM: carrier ratio c, modulator ratio m, index decaying from i0 with rate id; amplitude decay ad.
Wave fm(double rate, double seconds, double hz, double c, double m, double i0, double id, double ad,
        double attack = 0.002)
{
    Wave w(static_cast<std::size_t>(frames(seconds, rate)));
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        const double index = i0 * std::exp(-t * id);
        const double mod = index * std::sin(kTau * hz * m * t);
        w[i] = std::sin(kTau * hz * c * t + mod) * std::exp(-t * ad) * std::min(1.0, t / attack);
    }
    return w;
}

Wave pluck(double rate, double seconds, double hz, double brightness, double decay)
{
    Wave w(static_cast<std::size_t>(frames(seconds, rate)));
    for (int k = 1; k * hz < 0.45 * rate; ++k) {
        const double a = 1.0 / k * rolloff(k * hz, brightness);
        const double kd = decay * (1.0 + 0.25 * k);
        for (std::size_t i = 0; i < w.size(); ++i) {
            const double t = double(i) / rate;
            w[i] += a * std::sin(kTau * k * hz * t) * std::exp(-t * kd);
        }
    }
    const double rise = 20.0 * rate / 22050.0; // 0.9 ms
    for (std::size_t i = 0; i < w.size(); ++i)
        w[i] *= std::min(1.0, double(i) / rise);
    return w;
}

Wave windLoop(double rate)
{
    // One second of filtered noise whose end is cross-faded into its start, so it loops softly.
    const int n = static_cast<int>(rate), fade = frames(0.18, rate);
    Noise noise(31);
    Svf bp;
    Wave raw(static_cast<std::size_t>(n + fade));
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = bp.run(noise(), 700 + 500 * std::sin(kTau * double(i) / rate * 0.5), 0.3, rate, 1);
    Wave w(raw.begin(), raw.begin() + n);
    for (int i = 0; i < fade; ++i) {
        const double a = double(i) / fade;
        w[static_cast<std::size_t>(i)] =
            raw[static_cast<std::size_t>(i)] * a + raw[static_cast<std::size_t>(n + i)] * (1 - a);
    }
    return w;
}

// Saw-like partials 1/k, with a roll-off.
std::function<double(int, double)> saw(double corner)
{
    return [corner](int k, double hz) { return 1.0 / k * rolloff(hz, corner); };
}

} // namespace

std::vector<xm::Instrument> makeInstruments()
{
    const double pad = 22050, root = 262, low = 65;
    // Sounds with little above a few kHz are stored at a lower rate (the tuning keeps their
    // pitch): the module stays small enough for the browser without a loss the ear can find.
    // Each rate leaves the highest partial a sound makes below 0.45 of it.
    const double mid = 11025, dull = 5512, sub = 2756;
    auto oneShot = [](const char *name, Wave w, double rate, double rootHz, std::uint8_t pan, std::uint8_t vol = 64,
                      double level = 1.0) {
        return instrument(Spec{.name = name,
                               .wave = std::move(w),
                               .rate = rate,
                               .rootHz = rootHz,
                               .panning = pan,
                               .volume = vol,
                               .level = level,
                               .drive = 1.6});
    };
    // The kick and the snare are clipped the way a producer clips them: rounder and louder.
    auto clipped = [](const char *name, Wave w, std::uint8_t pan, double drive, double level) {
        return instrument(Spec{.name = name,
                               .wave = std::move(w),
                               .rate = 44100,
                               .rootHz = kMiddleC,
                               .panning = pan,
                               .level = level,
                               .drive = drive,
                               .louder = true});
    };
    // Sustained sounds have their tallest peaks rounded off: several play at once.
    auto sustained = [&](const char *name, Wave w, double rootHz, std::uint8_t pan, xm::Envelope env,
                         std::uint16_t fade, std::uint8_t vol = 64, int loopStart = 0, double rate = 22050) {
        return instrument(Spec{.name = name,
                               .wave = std::move(w),
                               .rate = rate,
                               .rootHz = rootHz,
                               .looped = true,
                               .loopStart = loopStart,
                               .panning = pan,
                               .volume = vol,
                               .drive = 1.6},
                          std::move(env), fade);
    };
    auto attacked = [&](const char *name, Attacked a, double rootHz, std::uint8_t pan, xm::Envelope env,
                        std::uint16_t fade, std::uint8_t vol, double rate) {
        return sustained(name, std::move(a.wave), rootHz, pan, std::move(env), fade, vol, a.loopStart, rate);
    };
    // The chords leave the low end to the bass: the pads' fundamentals are thinned.
    auto thin = [](std::function<double(int, double)> shape, double keep) {
        return [shape, keep](int k, double hz) { return (k == 1 ? keep : 1.0) * shape(k, hz); };
    };

    // Sustained sounds move from the sample itself: detuned layers that beat, brightness or pulse
    // width that sweeps along a loop of two seconds, or a panning envelope; the leads and the bass
    // begin with an attack of their own before the loop. Every volume envelope has an attack and
    // a release after key off. Vibrato is left to the melodies' long notes.
    // Partial shapes of the tones that are not saws.
    auto subShape = [](int k, double) { return k == 1 ? 1.0 : k == 2 ? 0.45 : k == 3 ? 0.15 : 0.0; };
    auto glassShape = [](int k, double hz) {
        return (k == 1 ? 0.55 : 0.0) + (k == 2 ? 0.5 : 0.0) + (k == 4 ? 0.3 : 0.0) +
               (k == 8 ? 0.15 : 0.0) * rolloff(hz, 3000);
    };
    auto choirShape = [](int, double hz) { // the vowel "ah": formants near 700 and 1200 Hz
        return 0.3 * rolloff(hz, 400) + std::exp(-std::pow((hz - 700) / 150, 2)) +
               0.6 * std::exp(-std::pow((hz - 1200) / 200, 2)) + 0.2 * std::exp(-std::pow((hz - 2600) / 300, 2));
    };
    auto organShape = [](int k, double) {
        return k == 1 ? 1.0 : k == 2 ? 0.6 : k == 3 ? 0.4 : k == 4 ? 0.3 : k == 6 ? 0.2 : k == 8 ? 0.15 : 0.0;
    };
    auto fluteShape = [](int k, double) { return k == 1 ? 1.0 : k == 2 ? 0.2 : k == 3 ? 0.08 : 0.0; };

    std::vector<xm::Instrument> ins;
    ins.push_back(oneShot("crash", crash(1, 2.6, 1.0), 44100, kMiddleC, 150));               // 1
    ins.push_back(clipped("kick", kick(150, 50, 0.5, 0.3), 128, 2.0, 0.85));                 // 2
    ins.push_back(clipped("snare", snare(3, 185, 0.9, 0.3), 120, 2.0, 0.85));                // 3
    ins.push_back(oneShot("closed hat", hat(4, 0.06, 7000), 44100, kMiddleC, 200, 40, 0.4)); // 4
    ins.push_back(oneShot("open hat", hat(5, 0.45, 6500), 44100, kMiddleC, 210, 36, 0.5));   // 5
    ins.push_back(oneShot("ride", crash(6, 0.8, 1.6), 44100, kMiddleC, 60, 30));             // 6
    ins.push_back(oneShot("shaker", hat(7, 0.09, 9000), 44100, kMiddleC, 48, 30, 0.5));      // 7
    ins.push_back(oneShot("low tom", tom(95, 0.5, mid), mid, kMiddleC, 70, 64, 0.7));        // 8
    ins.push_back(oneShot("high tom", tom(150, 0.4, mid), mid, kMiddleC, 186, 64, 0.7));     // 9
    Attacked bass = withAttack(dull, {low, low + 0.5}, thin(saw(1000), 0.45), 0.6, 4, 0.03, 0.9, 0.0, 10);
    ins.push_back(attacked("bass", std::move(bass), low + 0.25, 128, held(1, 12, 44, 4), 0x300, 44, dull)); // 10
    ins.push_back(sustained("sub bass", sweptAdditive(sub, {low}, subShape, 1.2, 4), low, 128, held(3, 10, 56, 8),
                            0x200, 44, 0, sub));                                                     // 11
    ins.push_back(oneShot("pluck bass", pluck(dull, 0.9, low, 1300, 3.0), dull, low, 128, 42, 0.7)); // 12
    xm::Instrument warm = sustained("warm pad", sweptAdditive(mid, {261, 262, 263.5}, thin(saw(1100), 0.45), 0.25, 2),
                                    262.17, 128, held(40, 20, 52, 30), 0x60, 60, 0, mid);
    warm.panningEnvelope = swing(14, 50, 200);
    ins.push_back(warm); // 13
    xm::Instrument glass = sustained("glass pad", sweptAdditive(mid, {262, 264}, glassShape, 0.3, 2), 263, 110,
                                     held(60, 30, 44, 40), 0x40, 58, 0, mid);
    glass.panningEnvelope = swing(52, 12, 150);
    ins.push_back(glass); // 14
    ins.push_back(sustained("strings", sweptAdditive(mid, {260, 262, 264, 265.5}, thin(saw(2200), 0.5), 0.18, 2), 262.9,
                            146, held(30, 10, 56, 24), 0x80, 56, 0, mid)); // 15
    ins.push_back(sustained("choir", sweptAdditive(mid, {261, 263}, choirShape, 0.12, 2), 262, 100,
                            held(40, 10, 56, 30), 0x60, 60, 0, mid)); // 16
    ins.push_back(attacked("lead saw", withAttack(pad, {261.5, 262, 263}, saw(3200), 0.2, 2, 0.04, 1.0, 0.25, 17),
                           262.17, 112, held(1, 16, 46, 6), 0x200, 52, pad)); // 17
    ins.push_back(sustained("lead square", pulseWidthModulated(16000, 262, 0.18, 2500), root, 150, held(1, 20, 40, 5),
                            0x280, 48, 0, 16000));                                                          // 18
    ins.push_back(oneShot("arp pluck", pluck(pad, 0.6, 262, 2600, 6.0), pad, 262, 96, 52, 0.8));            // 19
    ins.push_back(oneShot("bell", fm(16000, 2.5, 262, 1.0, 3.5, 3.0, 2.5, 1.6), 16000, 262, 176, 50, 0.8)); // 20
    ins.push_back(oneShot("e-piano", fm(dull, 2.0, 262, 1.0, 1.0, 1.8, 4.0, 1.8), dull, 262, 100, 60));     // 21
    ins.push_back(oneShot("mallet", fm(mid, 0.7, 262, 1.0, 4.0, 1.2, 20.0, 7.0), mid, 262, 80, 54));        // 22
    ins.push_back(oneShot("chime", fm(16000, 3.0, 262, 1.0, 5.19, 2.0, 1.5, 1.2), 16000, 262, 208, 42));    // 23
    // The organ turns like a rotary speaker: its partials breathe and it swirls across the field.
    xm::Instrument organ =
        sustained("organ", sweptAdditive(mid, {262}, organShape, 0.15), 262, 128, held(2, 4, 60, 6), 0x300, 48, 0, mid);
    organ.panningEnvelope = swing(16, 48, 48);
    ins.push_back(organ); // 24
    Wave brass = pluck(mid, 0.7, 262, 1800, 3.0);
    for (std::size_t i = 0; i < brass.size(); ++i)
        brass[i] *= std::min(1.0, double(i) / (0.018 * mid));
    ins.push_back(oneShot("brass stab", std::move(brass), mid, 262, 150, 56)); // 25
    // The flute breathes: its level swells and eases once along the loop.
    Attacked breath = withAttack(mid, {262}, fluteShape, 0.8, 2, 0.06, 0.3, 0.5, 26);
    const std::size_t from = static_cast<std::size_t>(breath.loopStart);
    for (std::size_t i = from; i < breath.wave.size(); ++i)
        breath.wave[i] *= 1.0 + 0.15 * std::cos(kTau * double(i - from) / (2 * mid));
    ins.push_back(attacked("flute", std::move(breath), 262, 96, held(6, 10, 52, 10), 0x180, 56, mid));     // 26
    ins.push_back(oneShot("riser", riser(7.68, false, 300, 7000, 27), 22050, kMiddleC, 128, 40));          // 27
    ins.push_back(oneShot("reverse cymbal", riser(1.92, true, 3000, 9000, 28), 22050, kMiddleC, 128, 40)); // 28
    ins.push_back(oneShot("impact", impact(dull), dull, kMiddleC, 128, 56));                               // 29
    ins.push_back(oneShot("water drop", waterDrop(mid), mid, kMiddleC, 128, 40));                          // 30
    xm::Instrument wind = sustained("wind", windLoop(pad), kMiddleC, 128, held(80, 10, 64, 60), 0x20, 36);
    wind.panningEnvelope = swing(8, 56, 400);
    ins.push_back(wind);                                                                    // 31
    ins.push_back(oneShot("splash", crash(32, 1.4, 1.2), 44100, kMiddleC, 90, 40));         // 32
    ins.push_back(oneShot("rim", snare(33, 420, 0.2, 0.08), 44100, kMiddleC, 64, 40, 0.7)); // 33
    ins.push_back(oneShot("conga", conga(210, mid), mid, kMiddleC, 196, 44, 0.7));          // 34
    ins.push_back(oneShot("zap", zap(), 22050, kMiddleC, 128, 36));                         // 35
    ins.push_back(oneShot("clap", clap(), 44100, kMiddleC, 136, 56));                       // 36
    if (ins.size() != 36)
        throw std::logic_error("the soundtrack needs 36 instruments");
    return ins;
}

} // namespace gen
