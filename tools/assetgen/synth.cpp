// Synthesised instruments. Every generator is deterministic: noise comes from a fixed-seed
// xorshift generator and all maths is plain double arithmetic.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace gen {

namespace {

constexpr double kTau = 6.283185307179586;
using Wave = std::vector<double>;

// xorshift32 noise in -1..1, seeded per instrument so each sounds the same on every run.
struct Noise {
    explicit Noise(std::uint32_t seed) : s(seed ? seed : 1) {}
    double operator()() {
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
    double run(double in, double cutoff, double q, double rate, int mode) {
        const double f = 2.0 * std::sin(M_PI * std::min(cutoff, rate / 6.0) / rate);
        low += f * band;
        const double high = in - low - q * band;
        band += f * high;
        return mode == 0 ? low : (mode == 1 ? band : high);
    }
};

int frames(double seconds, double rate) { return static_cast<int>(std::lround(seconds * rate)); }

// Scales to a peak of 0.9 of full scale and converts to 16 bits.
std::vector<std::int16_t> toPcm(const Wave &w) {
    double peak = 1e-9;
    for (double v : w) peak = std::max(peak, std::fabs(v));
    std::vector<std::int16_t> out(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) out[i] = static_cast<std::int16_t>(std::lround(w[i] / peak * 29490.0));
    return out;
}

// Additive tone, one second long at `rate` so that every integer-Hz partial fits the loop exactly.
// Partial k of each oscillator (integer Hz in `oscillators`) gets amplitude shape(k, k * f);
// partials at or above 0.45 * rate are left out, so nothing aliases.
Wave additive(double rate, const std::vector<int> &oscillators, const std::function<double(int, double)> &shape) {
    const int n = static_cast<int>(rate);
    Wave w(static_cast<std::size_t>(n), 0.0);
    for (std::size_t o = 0; o < oscillators.size(); ++o) {
        const double f = oscillators[o];
        const double phase0 = 0.37 * double(o + 1);
        for (int k = 1; k * f < 0.45 * rate; ++k) {
            const double a = shape(k, k * f);
            if (std::fabs(a) < 1e-5) continue;
            const double step = kTau * k * f / rate, ph = phase0 * k;
            for (int i = 0; i < n; ++i) w[static_cast<std::size_t>(i)] += a * std::sin(ph + step * i);
        }
    }
    return w;
}

// Soft brightness roll-off above `corner` Hz.
double rolloff(double hz, double corner) { return 1.0 / (1.0 + std::pow(hz / corner, 2.0)); }

struct Spec {
    const char *name;
    Wave wave;
    double rate;
    double rootHz;          // pitch of the wave; kMiddleC for unpitched sounds at natural rate
    bool looped = false;    // loops the whole wave
    std::uint8_t panning = 128;
    std::uint8_t volume = 64;
};

xm::Instrument instrument(const Spec &s, xm::Envelope env = {}, std::uint16_t fadeout = 0) {
    xm::Instrument ins;
    ins.name = s.name;
    xm::Sample smp;
    smp.name = s.name;
    smp.data = toPcm(s.wave);
    if (s.looped) {
        smp.loop = xm::Loop::forward;
        smp.loopStart = 0;
        smp.loopLength = static_cast<std::uint32_t>(smp.data.size());
    }
    smp.volume = s.volume;
    smp.panning = s.panning;
    smp.tune(s.rate, s.rootHz);
    ins.samples.push_back(smp);
    ins.volumeEnvelope = std::move(env);
    ins.fadeout = fadeout;
    return ins;
}

// An envelope for sustained sounds: attack over `attack` ticks, settle to `sustain`, hold.
xm::Envelope held(int attack, int decay, int sustain) {
    xm::Envelope e;
    e.points = {{0, 0}, {static_cast<std::uint16_t>(std::max(1, attack)), 64},
                {static_cast<std::uint16_t>(std::max(1, attack) + std::max(1, decay)), static_cast<std::uint8_t>(sustain)}};
    e.sustain = 2;
    return e;
}

// ---- drums (44.1 kHz, played at C-4) ----

Wave crash(std::uint32_t seed, double seconds, double tone) {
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

Wave kick(double startHz, double endHz, double seconds, double clickAmount) {
    const double rate = 44100;
    Wave w(static_cast<std::size_t>(frames(seconds, rate)));
    double phase = 0;
    Noise noise(7);
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        const double hz = endHz + (startHz - endHz) * std::exp(-t * 28.0);
        phase += kTau * hz / rate;
        const double env = std::exp(-t * 7.5 / seconds) * std::min(1.0, t * 2000);
        w[i] = env * std::tanh(1.6 * std::sin(phase)) + clickAmount * noise() * std::exp(-t * 900);
    }
    return w;
}

Wave snare(std::uint32_t seed, double toneHz, double noiseAmount, double seconds) {
    const double rate = 44100;
    Wave w(static_cast<std::size_t>(frames(seconds, rate)));
    Noise noise(seed);
    Svf bp, hp;
    double phase = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        phase += kTau * toneHz * (1.0 + 0.5 * std::exp(-t * 60)) / rate;
        const double tone = std::sin(phase) * std::exp(-t * 30);
        const double n = 0.6 * bp.run(noise(), 3800, 0.6, rate, 1) + 0.6 * hp.run(noise(), 6000, 0.8, rate, 2);
        w[i] = (0.7 * tone + noiseAmount * n * std::exp(-t * 7.0 / seconds)) * std::min(1.0, t * 3000);
    }
    return w;
}

Wave clap() {
    const double rate = 44100;
    Wave w(static_cast<std::size_t>(frames(0.4, rate)));
    Noise noise(36);
    Svf bp;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        // Three quick bursts, then the room tail.
        double env = std::exp(-t * 12);
        for (double at : {0.0, 0.011, 0.023}) env += (t >= at) ? 1.6 * std::exp(-(t - at) * 180) : 0.0;
        w[i] = env * bp.run(noise(), 1300, 0.45, rate, 1);
    }
    return w;
}

Wave hat(std::uint32_t seed, double seconds, double cutoff) {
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
        w[i] = n * std::exp(-t * 5.0 / seconds) * std::min(1.0, t * 4000);
    }
    return w;
}

Wave tom(double hz, double seconds) {
    const double rate = 44100;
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

Wave conga(double hz) {
    const double rate = 44100;
    Wave w(static_cast<std::size_t>(frames(0.35, rate)));
    double phase = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        phase += kTau * hz * (1.0 + 0.15 * std::exp(-t * 40)) / rate;
        w[i] = std::exp(-t * 14) * (std::sin(phase) + 0.3 * std::sin(2.7 * phase) * std::exp(-t * 40));
    }
    return w;
}

// ---- effects (22.05 kHz) ----

Wave riser(double seconds, bool reverse, double fromHz, double toHz, std::uint32_t seed) {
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

Wave impact() {
    const double rate = 22050;
    Wave w(static_cast<std::size_t>(frames(2.5, rate)));
    Noise noise(29);
    Svf lp;
    double phase = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        phase += kTau * (38.0 + 60.0 * std::exp(-t * 6)) / rate;
        w[i] = std::exp(-t * 1.6) * (std::sin(phase) + 0.4 * lp.run(noise(), 400, 0.7, rate, 0));
    }
    return w;
}

Wave waterDrop() {
    const double rate = 22050;
    Wave w(static_cast<std::size_t>(frames(0.5, rate)));
    double phase = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        const double hz = 600.0 + 1100.0 * (1.0 - std::exp(-t * 22));  // a bubble glides upward
        phase += kTau * hz / rate;
        w[i] = std::sin(phase) * std::exp(-t * 11) * std::min(1.0, t * 800);
    }
    return w;
}

Wave zap() {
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

// ---- one-shot tones (22.05 kHz, root 262 Hz) ----

// FM: carrier ratio c, modulator ratio m, index decaying from i0 with rate id; amplitude decay ad.
Wave fm(double seconds, double hz, double c, double m, double i0, double id, double ad, double attack = 0.002) {
    const double rate = 22050;
    Wave w(static_cast<std::size_t>(frames(seconds, rate)));
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / rate;
        const double index = i0 * std::exp(-t * id);
        const double mod = index * std::sin(kTau * hz * m * t);
        w[i] = std::sin(kTau * hz * c * t + mod) * std::exp(-t * ad) * std::min(1.0, t / attack);
    }
    return w;
}

Wave pluck(double seconds, double hz, double brightness, double decay) {
    const double rate = 22050;
    Wave w(static_cast<std::size_t>(frames(seconds, rate)));
    for (int k = 1; k * hz < 0.45 * rate; ++k) {
        const double a = 1.0 / k * rolloff(k * hz, brightness);
        const double kd = decay * (1.0 + 0.25 * k);
        for (std::size_t i = 0; i < w.size(); ++i) {
            const double t = double(i) / rate;
            w[i] += a * std::sin(kTau * k * hz * t) * std::exp(-t * kd);
        }
    }
    for (std::size_t i = 0; i < w.size(); ++i) w[i] *= std::min(1.0, double(i) / 20.0);
    return w;
}

Wave windLoop() {
    // One second of filtered noise whose end is cross-faded into its start, so it loops softly.
    const double rate = 22050;
    const int n = static_cast<int>(rate), fade = 4000;
    Noise noise(31);
    Svf bp;
    Wave raw(static_cast<std::size_t>(n + fade));
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = bp.run(noise(), 700 + 500 * std::sin(kTau * double(i) / rate * 0.5), 0.3, rate, 1);
    Wave w(raw.begin(), raw.begin() + n);
    for (int i = 0; i < fade; ++i) {
        const double a = double(i) / fade;
        w[static_cast<std::size_t>(i)] = raw[static_cast<std::size_t>(i)] * a + raw[static_cast<std::size_t>(n + i)] * (1 - a);
    }
    return w;
}

// Saw-like partials 1/k, with a roll-off.
std::function<double(int, double)> saw(double corner) {
    return [corner](int k, double hz) { return 1.0 / k * rolloff(hz, corner); };
}
// Odd partials only (square-like).
std::function<double(int, double)> square(double corner) {
    return [corner](int k, double hz) { return (k % 2) ? 1.0 / k * rolloff(hz, corner) : 0.0; };
}

}  // namespace

std::vector<xm::Instrument> makeInstruments() {
    const double pad = 22050, root = 262;
    auto oneShot = [](const char *name, Wave w, double rate, double rootHz, std::uint8_t pan, std::uint8_t vol = 64) {
        return instrument(Spec{name, std::move(w), rate, rootHz, false, pan, vol});
    };
    auto sustained = [&](const char *name, Wave w, double rootHz, std::uint8_t pan, xm::Envelope env, std::uint16_t fade,
                         std::uint8_t vol = 64) {
        return instrument(Spec{name, std::move(w), pad, rootHz, true, pan, vol}, std::move(env), fade);
    };

    std::vector<xm::Instrument> ins;
    ins.push_back(oneShot("crash", crash(1, 2.6, 1.0), 44100, kMiddleC, 140));                       // 1
    ins.push_back(oneShot("kick", kick(170, 46, 0.45, 0.25), 44100, kMiddleC, 128));                 // 2
    ins.push_back(oneShot("snare", snare(3, 190, 0.9, 0.28), 44100, kMiddleC, 122));                 // 3
    ins.push_back(oneShot("closed hat", hat(4, 0.06, 7000), 44100, kMiddleC, 160, 40));              // 4
    ins.push_back(oneShot("open hat", hat(5, 0.45, 6500), 44100, kMiddleC, 170, 36));                // 5
    ins.push_back(oneShot("ride", crash(6, 0.8, 1.6), 44100, kMiddleC, 96, 30));                    // 6
    ins.push_back(oneShot("shaker", hat(7, 0.09, 9000), 44100, kMiddleC, 90, 30));                   // 7
    ins.push_back(oneShot("low tom", tom(95, 0.5), 44100, kMiddleC, 100));                           // 8
    ins.push_back(oneShot("high tom", tom(150, 0.4), 44100, kMiddleC, 156));                         // 9
    ins.push_back(sustained("bass", additive(pad, {131}, saw(900)), 131, 128, held(1, 12, 44), 0x300));        // 10
    ins.push_back(sustained("sub bass", additive(pad, {131}, [](int k, double) { return k == 1 ? 1.0 : (k == 2 ? 0.25 : 0.0); }), 131,
                            128, held(3, 10, 56), 0x200));                                                       // 11
    ins.push_back(oneShot("pluck bass", pluck(0.9, 131, 1200, 4.0), pad, 131, 128));                // 12
    ins.push_back(sustained("warm pad", additive(pad, {261, 262, 263}, saw(1100)), root, 128, held(40, 20, 52), 0x60, 52));  // 13
    ins.push_back(sustained("glass pad", additive(pad, {262, 264}, [](int k, double hz) {
                                return (k == 1 ? 1.0 : 0.0) + (k == 2 ? 0.5 : 0.0) + (k == 4 ? 0.3 : 0.0) + (k == 8 ? 0.15 : 0.0) * rolloff(hz, 3000);
                            }), 263, 110, held(60, 30, 44), 0x40, 48));                                     // 14
    ins.push_back(sustained("strings", additive(pad, {260, 262, 264, 265}, saw(2200)), root, 146, held(30, 10, 56), 0x80, 46));  // 15
    ins.push_back(sustained("choir", additive(pad, {261, 263}, [](int, double hz) {
                                // Vowel "ah": formants near 700 and 1200 Hz.
                                return 0.3 * rolloff(hz, 400) + std::exp(-std::pow((hz - 700) / 150, 2)) +
                                       0.6 * std::exp(-std::pow((hz - 1200) / 200, 2)) + 0.2 * std::exp(-std::pow((hz - 2600) / 300, 2));
                            }), 262, 100, held(40, 10, 56), 0x60, 50));                                    // 16
    xm::Instrument lead = sustained("lead saw", additive(pad, {262, 263}, saw(3000)), 262.5, 140, held(1, 16, 46), 0x200, 44);
    lead.vibratoType = 0, lead.vibratoSweep = 40, lead.vibratoDepth = 3, lead.vibratoRate = 14;
    ins.push_back(lead);                                                                                     // 17
    xm::Instrument sq = sustained("lead square", additive(pad, {262}, square(2500)), root, 116, held(1, 20, 40), 0x280, 44);
    sq.vibratoSweep = 30, sq.vibratoDepth = 2, sq.vibratoRate = 12;
    ins.push_back(sq);                                                                                       // 18
    ins.push_back(oneShot("arp pluck", pluck(0.6, 262, 2600, 6.0), pad, 262, 96, 44));               // 19
    ins.push_back(oneShot("bell", fm(2.5, 262, 1.0, 3.5, 3.0, 2.5, 1.6), pad, 262, 150, 44));        // 20
    ins.push_back(oneShot("e-piano", fm(2.0, 262, 1.0, 1.0, 1.8, 4.0, 1.8), pad, 262, 128, 52));    // 21
    ins.push_back(oneShot("mallet", fm(0.7, 262, 1.0, 4.0, 1.2, 20.0, 7.0), pad, 262, 100, 46));     // 22
    ins.push_back(oneShot("chime", fm(3.0, 262, 1.0, 5.19, 2.0, 1.5, 1.2), pad, 262, 176, 36));     // 23
    ins.push_back(sustained("organ", additive(pad, {262}, [](int k, double) {
                                return k == 1 ? 1.0 : k == 2 ? 0.6 : k == 3 ? 0.4 : k == 4 ? 0.3 : k == 6 ? 0.2 : k == 8 ? 0.15 : 0.0;
                            }), 262, 128, held(2, 4, 60), 0x300, 40));                                     // 24
    ins.push_back(oneShot("brass stab", [] {
                              Wave w = pluck(0.7, 262, 1800, 3.0);
                              for (std::size_t i = 0; i < w.size(); ++i) w[i] *= std::min(1.0, double(i) / 400.0);
                              return w;
                          }(), pad, 262, 128, 48));                                                         // 25
    ins.push_back(sustained("flute", additive(pad, {262}, [](int k, double) { return k == 1 ? 1.0 : k == 2 ? 0.2 : k == 3 ? 0.08 : 0.0; }),
                            262, 128, held(6, 10, 52), 0x180, 48));                                        // 26
    ins.push_back(oneShot("riser", riser(7.68, false, 300, 7000, 27), 22050, kMiddleC, 128, 40));   // 27
    ins.push_back(oneShot("reverse cymbal", riser(1.92, true, 3000, 9000, 28), 22050, kMiddleC, 128, 40));  // 28
    ins.push_back(oneShot("impact", impact(), 22050, kMiddleC, 128, 56));                        // 29
    ins.push_back(oneShot("water drop", waterDrop(), 22050, kMiddleC, 128, 40));                 // 30
    ins.push_back(sustained("wind", windLoop(), kMiddleC, 128, held(80, 10, 64), 0x20, 30));     // 31
    ins.push_back(oneShot("splash", crash(32, 1.4, 1.2), 44100, kMiddleC, 112, 40));                 // 32
    ins.push_back(oneShot("rim", snare(33, 420, 0.2, 0.08), 44100, kMiddleC, 80, 40));               // 33
    ins.push_back(oneShot("conga", conga(210), 44100, kMiddleC, 176, 44));                           // 34
    ins.push_back(oneShot("zap", zap(), 22050, kMiddleC, 128, 36));                              // 35
    ins.push_back(oneShot("clap", clap(), 44100, kMiddleC, 128, 56));                                // 36
    if (ins.size() != 36) throw std::logic_error("the soundtrack needs 36 instruments");
    return ins;
}

}  // namespace gen
