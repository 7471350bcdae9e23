// Measurements of a soundtrack: what its XM file holds (effects, instruments, patterns) and how
// its rendering sounds (stereo field, levels by section, the ending). tarvinox-soundcheck prints
// them; the asset tests hold the generated module to them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace soundcheck {

struct InstrumentFacts {
    std::string name;
    bool looped = false;         // its (first) sample loops
    bool autoVibrato = false;    // vibrato depth and rate both above 0
    bool panningEnvelope = false;
    double loopSeconds = 0;      // loop length at C-4
    bool evolvingLoop = false;   // a loop of a second or more whose level or brightness changes along it
    int attackTicks = 0;         // first envelope point at the peak value; 0 without an envelope
    int releaseTicks = 0;        // from the sustain point to the envelope's end; 0 without one
    int fadeout = 0;
    bool volumeEnvelope = false;
    bool moves() const { return autoVibrato || panningEnvelope || evolvingLoop; }
};

struct ModuleFacts {
    int channels = 0, speed = 0, bpm = 0;
    int orders = 0, patterns = 0;
    int noteEvents = 0;             // cells with a note 1..96
    int noteEventsWithEffect = 0;   // of which carry an effect or a volume-column effect
    int effectCells = 0;            // every cell with an effect, note or not
    std::map<std::string, int> kinds;  // effect kind ("4 vibrato", "E9 retrigger", ...) -> cells
    std::vector<InstrumentFacts> instruments;
    int loopedSamples = 0, movingLoopedSamples = 0;
    int identicalPatternPairs = 0;  // pairs of played patterns with the same cells
    int fewestDifferingCells = 0;   // between any two played patterns
    int rows = 0;                   // rows played, once through the order
    double seconds() const { return rows * 2.5 * speed / bpm; }
};

// Reads an XM file. Throws std::runtime_error on a file it cannot read.
ModuleFacts analyseModule(const std::vector<std::uint8_t> &xm);

struct Section {
    std::string name;
    double from, to;  // seconds
};

struct AudioFacts {
    double seconds = 0;
    double peak = 0;                 // largest sample magnitude, 1 = full scale
    double rmsDb = 0;                // the whole piece, dBFS
    double sideToMidDb = 0;          // side RMS over mid RMS, whole piece
    double correlation = 0;          // left-right correlation, whole piece
    double monoLossDb = 0;           // mono sum's level against the stereo level
    std::vector<double> sectionRmsDb;  // one per section given
    std::vector<double> windowRmsDb;   // one per window given
};

// Stereo float frames, interleaved, at `rate`.
AudioFacts analyseAudio(const std::vector<float> &stereo, int rate, const std::vector<Section> &sections,
                        const std::vector<Section> &windows);

// Renders a module through libopenmpt to interleaved stereo floats.
std::vector<float> render(const std::vector<std::uint8_t> &module, int rate);

}  // namespace soundcheck
