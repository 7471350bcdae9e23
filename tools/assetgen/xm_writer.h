// XM (FastTracker 2 extended module) writer: patterns, instruments with 16-bit samples, song header.
//
// Build a Module in memory and serialise it with writeXm(). The output is a version 0x0104 XM
// file that FastTracker 2, libopenmpt and openmpt123 open. Every field is checked; a module that
// cannot be expressed in XM throws std::invalid_argument instead of writing a broken file.
//
// Conventions used here, as in XM itself:
//   note 1..96 is C-0..B-7 (49 is C-4), 97 is key off, 0 is "no note";
//   instrument 1..128, 0 is "none";
//   volume column 0 is empty, 0x10..0x50 sets volume 0..64, 0x60..0xFF are volume-column effects;
//   effect 0..35 is the effect letter (0..9, A = 10 .. Z = 35), param its byte (F = speed/BPM).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace xm {

constexpr std::uint8_t kNoteOff = 97;

// Effect numbers for the effect column.
enum Effect : std::uint8_t {
    kEffArpeggio = 0x0,
    kEffPortaUp = 0x1,
    kEffPortaDown = 0x2,
    kEffTonePorta = 0x3,
    kEffVibrato = 0x4,
    kEffVolSlide = 0xA,
    kEffJump = 0xB,
    kEffSetVolume = 0xC,
    kEffBreak = 0xD,
    kEffExtended = 0xE,      // param 0xDx is note delay by x ticks
    kEffSpeed = 0xF,         // param < 0x20 sets ticks per row, else BPM
    kEffGlobalVolume = 0x10, // G
};

// Returns the XM note number (1..96) of a note name octave pair: semitone 0 = C, 11 = B.
constexpr std::uint8_t note(int semitone, int octave) { return static_cast<std::uint8_t>(octave * 12 + semitone + 1); }

// Volume column value that sets volume v (0..64).
constexpr std::uint8_t setVolume(int v) { return static_cast<std::uint8_t>(0x10 + v); }

struct Cell {
    std::uint8_t note = 0;
    std::uint8_t instrument = 0;
    std::uint8_t volume = 0;
    std::uint8_t effect = 0;
    std::uint8_t param = 0;
};

struct Pattern {
    Pattern(int rows, int channels);
    Cell &at(int row, int channel);
    const Cell &at(int row, int channel) const;

    int rows;
    int channels;
    std::vector<Cell> cells; // row-major: cells[row * channels + channel]
};

struct EnvelopePoint {
    std::uint16_t frame; // ticks since the note started; strictly increasing, first is 0
    std::uint8_t value;  // 0..64
};

struct Envelope {
    std::vector<EnvelopePoint> points; // at most 12; the envelope is on when there are 2 or more
    int sustain = -1;                  // index of the sustain point, -1 for none
    int loopStart = -1;                // loop between two point indices, -1 for none
    int loopEnd = -1;
};

enum class Loop : std::uint8_t { none = 0, forward = 1, pingPong = 2 };

struct Sample {
    std::string name;               // at most 22 characters
    std::vector<std::int16_t> data; // 16-bit mono frames
    Loop loop = Loop::none;
    std::uint32_t loopStart = 0;  // in frames
    std::uint32_t loopLength = 0; // in frames; > 0 when looped, loopStart + loopLength <= size
    std::uint8_t volume = 64;     // 0..64
    std::int8_t finetune = 0;     // 1/128 semitone
    std::uint8_t panning = 128;   // 0 = left, 255 = right
    std::int8_t relativeNote = 0; // semitones added to every note

    // Sets relativeNote and finetune so that XM note C-4 (49) sounds at middle C (261.63 Hz)
    // when data holds a tone of rootHz recorded at sampleRate frames per second.
    void tune(double sampleRate, double rootHz);
};

struct Instrument {
    std::string name;                      // at most 22 characters
    std::vector<Sample> samples;           // at most 16
    std::array<std::uint8_t, 96> keymap{}; // sample index for each note, all 0 by default
    Envelope volumeEnvelope;
    Envelope panningEnvelope;
    std::uint16_t fadeout = 0; // volume fade per tick after key off, 0..0xFFF
    std::uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
};

struct Module {
    std::string name;                          // at most 20 characters
    std::string tracker = "Tarvinox assetgen"; // at most 20 characters
    int channels = 8;                          // 1..32
    int speed = 6;                             // ticks per row, 1..31
    int bpm = 125;                             // 32..255
    int restart = 0;                           // order index to restart from
    bool linearFrequencies = true;
    std::vector<std::uint8_t> order;     // 1..256 entries, each < patterns.size()
    std::vector<Pattern> patterns;       // at most 256, each with `channels` channels
    std::vector<Instrument> instruments; // at most 128; instrument n is instruments[n - 1]
};

// Serialises the module. Throws std::invalid_argument naming the first field out of range.
std::vector<std::uint8_t> writeXm(const Module &module);

} // namespace xm
