// Measurements of a soundtrack: what its XM file holds (effects, instruments, patterns), how it
// is written (harmony, bass, melody, rhythm, read from the notes) and how its rendering sounds
// (stereo field, levels by section, the ending). tarvinox-soundcheck prints them and draws a
// piano roll; the asset tests hold the generated module to them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace soundcheck {

struct InstrumentFacts {
    std::string name;
    bool looped = false;      // its (first) sample loops
    bool autoVibrato = false; // vibrato depth and rate both above 0
    bool panningEnvelope = false;
    double loopSeconds = 0;    // loop length at C-4
    bool evolvingLoop = false; // a loop of a second or more whose level or brightness changes along it
    int attackTicks = 0;       // first envelope point at the peak value; 0 without an envelope
    int releaseTicks = 0;      // from the sustain point to the envelope's end; 0 without one
    int fadeout = 0;
    bool volumeEnvelope = false;
    bool moves() const { return autoVibrato || panningEnvelope || evolvingLoop; }
};

struct ModuleFacts {
    int channels = 0, speed = 0, bpm = 0;
    int orders = 0, patterns = 0;
    int noteEvents = 0;               // cells with a note 1..96
    int noteEventsWithEffect = 0;     // of which carry an effect or a volume-column effect
    int effectCells = 0;              // every cell with an effect, note or not
    int panningCells = 0;             // of which set or slide the panning (8, P, E8, volume column)
    std::map<std::string, int> kinds; // effect kind ("4 vibrato", "E9 retrigger", ...) -> cells
    std::vector<InstrumentFacts> instruments;
    int loopedSamples = 0, movingLoopedSamples = 0;
    int identicalPatternPairs = 0; // pairs of played patterns with the same cells
    int fewestDifferingCells = 0;  // between any two played patterns
    int rows = 0;                  // rows played, once through the order
    int vibratoCells = 0;          // cells with vibrato (4xy, 6xy or the volume column's)
    double seconds() const { return rows * 2.5 * speed / bpm; }
    double vibratoPer100Rows() const { return rows ? 100.0 * vibratoCells / rows : 0.0; }
};

// Reads an XM file. Throws std::runtime_error on a file it cannot read.
ModuleFacts analyseModule(const std::vector<std::uint8_t> &xm);

// How to read a module as music: the instrument whose strikes end the sections, and the
// channels (from 0) that carry the melodies and the harmony.
struct Roles {
    int marker = 1;
    std::vector<int> melody;
    std::vector<int> harmony;
    std::vector<int> pads;      // channels that hold the chords
    std::vector<int> unpitched; // instruments (from 1): the kit, the percussion, the markers
    int kick = -1, snare = -1;  // channels
};

constexpr int kBarRows = 16;

// One section, from a marker strike (or the song's start) to the next marker strike.
struct SectionWriting {
    int firstBar = 0, bars = 0;
    std::vector<int> bass;            // per bar: its lowest note (XM 1..96), 0 before any
    std::array<int, 4> main{};        // pitch classes (0 = C) of the most common 4-bar bass run
    int mainRuns = 0, runs = 0;       // how often the main run comes, of how many runs
    int channelBars = 0, rhythms = 0; // as below, within the section
    int strongMelodyNotes = 0, resolvingNonChordTones = 0;
};

// The writing, read from the notes. Bars are 16-row slices from the song's first row. A bar's
// bass is its lowest note among the pitched instruments (those that play four or more different
// notes in the song), or the bar before's where none strikes. A section's main progression is
// its most common run of four bar basses, taken at every fourth bar from its start (the first
// such run wins a tie). A channel-bar's rhythm is the set of its rows that strike a note; the
// variety is the number of different rhythms on each channel, summed.
struct WritingFacts {
    std::vector<int> pitchedInstruments; // 1-based
    std::vector<SectionWriting> sections;
    int distinctMains = 0; // different main progressions among the sections
    int channelBars = 0;   // channel-bars that strike anything
    int rhythms = 0;
    double rhythmsPer100() const { return channelBars ? 100.0 * rhythms / channelBars : 0.0; }
    // Melody notes struck on a bar's first or ninth row while the harmony channels sound; of
    // which are not in the harmony's pitch classes and go on by a step of one or two semitones
    // to a note that is, and of which are not in it and do not.
    int strongMelodyNotes = 0, resolvingNonChordTones = 0, otherNonChordTones = 0;
    double lastPitchedOnset = 0; // seconds, the last note struck by a pitched instrument
    // The melody channels' two-bar spans (from even bars) that strike four notes or more, and of
    // which those whose opening (the rows of the first four notes and the steps between them,
    // so in any key) opens another span as well.
    int openings = 0, recurringOpenings = 0;
    double recurringOpeningShare() const { return openings ? 100.0 * recurringOpenings / openings : 0.0; }
};

// Throws std::runtime_error on a file analyseModule cannot read.
WritingFacts analyseWriting(const std::vector<std::uint8_t> &xm, const Roles &roles);

// A piano roll, a band per section: notes over time (3 pixels a row), one colour per
// instrument; pitched instruments at their pitch (2 pixels a semitone), the others as ticks in
// lanes along the bottom of the band. Bar lines are faint, every fourth brighter.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, top row first
};
struct PianoRoll {
    Picture picture;
    std::vector<int> bandTops; // one per section, in pixels
    int bandHeight = 0;
    std::vector<int> sectionBars;       // bars in each section
    std::vector<int> instruments;       // 1-based, those drawn
    std::vector<std::uint32_t> colours; // of each of them
};
PianoRoll pianoRoll(const std::vector<std::uint8_t> &xm, const Roles &roles);

struct Section {
    std::string name;
    double from, to; // seconds
};

struct AudioFacts {
    double seconds = 0;
    double peak = 0;                  // largest sample magnitude, 1 = full scale
    double rmsDb = 0;                 // the whole piece, dBFS
    double sideToMidDb = 0;           // side RMS over mid RMS, whole piece
    double correlation = 0;           // left-right correlation, whole piece
    double monoLossDb = 0;            // mono sum's level against the stereo level
    std::vector<double> sectionRmsDb; // one per section given
    std::vector<double> windowRmsDb;  // one per window given
};

// The ending, in 20 ms windows of RMS level up to `stop` seconds (or the rendering's end, if
// sooner): the level of the last window, and how long the fall from the last window at -22 dB
// or more to the first one after it at -40 dB or less takes (-1 if it never gets there).
struct EndingFacts {
    double lastLoudWindow = 0; // seconds, the end of the last window at -22 dB or more
    double decaySeconds = -1;
    double levelAtStopDb = 0;
};
EndingFacts analyseEnding(const std::vector<float> &stereo, int rate, double stop);

// Stereo float frames, interleaved, at `rate`.
AudioFacts analyseAudio(const std::vector<float> &stereo, int rate, const std::vector<Section> &sections,
                        const std::vector<Section> &windows);

// Renders a module through libopenmpt to interleaved stereo floats.
std::vector<float> render(const std::vector<std::uint8_t> &module, int rate);

// ---- the mix ----

// EBU R128 loudness of interleaved stereo: integrated (400 ms blocks, gated at -70 LUFS and
// 10 LU under their mean), the loudness range (3 s windows, the 10th to the 95th percentile of
// those within 20 LU of their mean) and the true peak (4x oversampled), in dBTP.
struct Loudness {
    double integrated = -70, range = 0, truePeakDb = -200;
};
Loudness loudness(const std::vector<float> &stereo, int rate);
// The integrated loudness of a stretch, from `from` to `to` seconds.
double sectionLoudness(const std::vector<float> &stereo, int rate, double from, double to);
// The share (0..1) of the power of the mono sum from `lowHz` up to `highHz`, over 8192-frame
// spectra.
double bandShare(const std::vector<float> &stereo, int rate, double lowHz, double highHz);
// The sum of the squares of all samples.
double energy(const std::vector<float> &stereo);
// Renders a module with only the given channels (from 0) sounding, and only the given
// instruments (from 1); an empty list keeps all.
std::vector<float> renderOnly(const std::vector<std::uint8_t> &module, int rate, const std::vector<int> &channels,
                              const std::vector<int> &instruments);
// When a channel strikes notes between `from` and `to` seconds.
std::vector<double> strikeTimes(const std::vector<std::uint8_t> &xm, int channel, double from, double to);
// How far a part sits under the mix at its strikes: the median over the strikes of the mix's
// level over the part's, in the 60 ms from each, in dB.
double levelAtStrikes(const std::vector<float> &part, const std::vector<float> &mix, int rate,
                      const std::vector<double> &times);

// Debian's xmp (libxmp) rendering of a module file to 16-bit WAV: its largest sample magnitude
// (1 = full scale) and the samples at full scale. `ran` is false where xmp is missing or fails.
struct XmpFacts {
    bool ran = false;
    double peak = 0;
    int fullScale = 0;
};
XmpFacts xmpRendering(const std::string &modulePath);

} // namespace soundcheck
