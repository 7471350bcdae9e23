// XM writer: serialises a Module into the FastTracker 2 version 0x0104 layout (little endian).
#include "xm_writer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace xm {

// A zero or negative size gives an empty cell vector, though rows and channels keep the values
// passed in. at() then throws for every cell, and writePattern refuses the pattern.
Pattern::Pattern(int rows_, int channels_)
    : rows(rows_), channels(channels_),
      cells(static_cast<std::size_t>(rows_ > 0 && channels_ > 0 ? rows_ * channels_ : 0))
{}

Cell &Pattern::at(int row, int channel)
{
    // Row and channel are tested separately because a wrong pair can still give a valid index:
    // with 4 channels, row 0 channel 4 would land on row 1 channel 0.
    if (row < 0 || row >= rows || channel < 0 || channel >= channels)
        throw std::out_of_range("xm::Pattern::at: cell outside the pattern");
    return cells[static_cast<std::size_t>(row * channels + channel)];
}

// Casting const away is harmless here, as the other overload only reads and hands back a
// reference, which this one returns as const.
const Cell &Pattern::at(int row, int channel) const { return const_cast<Pattern *>(this)->at(row, channel); }

// Splits the pitch offset into whole semitones and 128ths of one. A 44100 Hz sample rooted at
// middle C is 12 * log2(44100 / 8363) = 28.78 semitones up, stored as relative note 29 and
// finetune -28.
void Sample::tune(double sampleRate, double rootHz)
{
    // C-4 with relative note 0 and finetune 0 plays the sample at 8363 frames per second.
    const double middleC = 261.6255653005986;
    const double semitones = 12.0 * std::log2(middleC * sampleRate / (rootHz * 8363.0));
    long whole = std::lround(semitones);
    // The rounding above leaves at most half a semitone, so this lies within -64..64.
    long fine = std::lround((semitones - double(whole)) * 128.0);
    if (fine > 127) {
        fine -= 128;
        ++whole;
    }
    if (fine < -128) {
        fine += 128;
        --whole;
    }
    // Must come before the narrowing below, which would turn an out-of-range note into a different
    // pitch.
    if (whole < -128 || whole > 127)
        throw std::invalid_argument("xm::Sample::tune: pitch outside the relative-note range");
    relativeNote = static_cast<std::int8_t>(whole);
    finetune = static_cast<std::int8_t>(fine);
}

namespace {

// Grows the file in memory, low byte first. The patch methods overwrite bytes that were already
// appended, for sizes known only once the data behind them is written.
struct Writer {
    std::vector<std::uint8_t> out;

    // Keeps the low 8 bits only, so values have to be range-checked before they get here.
    void u8(unsigned v) { out.push_back(static_cast<std::uint8_t>(v)); }
    void u16(unsigned v)
    {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(std::uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // Fills exactly `width` bytes, with zeros after a short string. A longer one would be cut,
    // which is why the name lengths are checked beforehand.
    void text(const std::string &s, std::size_t width)
    {
        for (std::size_t i = 0; i < width; ++i)
            u8(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
    }
    void patch32(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    void patch16(std::size_t at, unsigned v)
    {
        out[at] = static_cast<std::uint8_t>(v);
        out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
};

[[noreturn]] void fail(const std::string &what) { throw std::invalid_argument("xm: " + what); }

void require(bool ok, const std::string &what)
{
    if (!ok)
        fail(what);
}

// An empty envelope passes as long as sustain and both loop ends are -1, the value for "not used".
void checkEnvelope(const Envelope &e, const std::string &where)
{
    require(e.points.size() <= 12, where + ": more than 12 envelope points");
    for (std::size_t i = 0; i < e.points.size(); ++i) {
        require(e.points[i].value <= 64, where + ": envelope value above 64");
        if (i == 0)
            require(e.points[i].frame == 0, where + ": first envelope point not at frame 0");
        else
            require(e.points[i].frame > e.points[i - 1].frame, where + ": envelope frames not increasing");
    }
    const int n = static_cast<int>(e.points.size());
    require(e.sustain == -1 || (e.sustain >= 0 && e.sustain < n), where + ": sustain point outside the envelope");
    require((e.loopStart == -1) == (e.loopEnd == -1), where + ": loop needs both ends");
    if (e.loopStart != -1)
        require(e.loopStart >= 0 && e.loopStart <= e.loopEnd && e.loopEnd < n,
                where + ": loop points outside the envelope");
}

// The format reserves 12 points of 4 bytes for each envelope, so unused slots are zeroed and the
// point count written later tells how many are real.
void writeEnvelopePoints(Writer &w, const Envelope &e)
{
    for (std::size_t i = 0; i < 12; ++i) {
        if (i < e.points.size()) {
            w.u16(e.points[i].frame);
            w.u16(e.points[i].value);
        } else {
            w.u16(0);
            w.u16(0);
        }
    }
}

// Bit 0 switches the envelope on, bit 1 the sustain point, bit 2 the loop: four points with a
// sustain give 3, four with a loop and no sustain give 5. Fewer than two points leave it off.
unsigned envelopeType(const Envelope &e)
{
    if (e.points.size() < 2)
        return 0;
    return 1u | (e.sustain >= 0 ? 2u : 0u) | (e.loopStart >= 0 ? 4u : 0u);
}

void writePattern(Writer &w, const Pattern &p, int channels, int index)
{
    const std::string where = "pattern " + std::to_string(index);
    require(p.rows >= 1 && p.rows <= 256, where + ": rows outside 1..256");
    require(p.channels == channels, where + ": channel count differs from the module's");
    require(p.cells.size() == static_cast<std::size_t>(p.rows * p.channels), where + ": cell count");

    // Counts 4 bytes for this field, 1 for packing, 2 for rows and 2 for the packed size.
    w.u32(9); // header length
    w.u8(0);  // packing type
    w.u16(static_cast<unsigned>(p.rows));
    const std::size_t sizeAt = w.out.size();
    w.u16(0);
    // Taken after the size field, so that the size covers the packed cells alone.
    const std::size_t start = w.out.size();
    for (const Cell &c : p.cells) {
        require(c.note <= kNoteOff, where + ": note above 97");
        require(c.effect <= 35, where + ": effect above 35");
        require(c.volume == 0 || c.volume >= 0x10, where + ": volume column value 0x01..0x0F");
        require(c.volume < 0x51 || c.volume >= 0x60, where + ": volume column value 0x51..0x5F");
        // Packed cell: a flag byte (bit 7 set) says which of the five fields follow.
        unsigned flags = 0x80;
        // A zero field is left out and read back as zero. A cell with just a note and an
        // instrument becomes 0x83 and two bytes; an empty cell is the single byte 0x80.
        if (c.note)
            flags |= 1;
        if (c.instrument)
            flags |= 2;
        if (c.volume)
            flags |= 4;
        if (c.effect)
            flags |= 8;
        if (c.param)
            flags |= 16;
        // Readers tell the forms apart by bit 7 of the first byte, which a note of at most 97
        // never sets.
        if (flags == 0x9F) { // all five present: the unpacked form is as short
            w.u8(c.note);
            w.u8(c.instrument);
            w.u8(c.volume);
            w.u8(c.effect);
            w.u8(c.param);
            continue;
        }
        // The fields must follow in the order of their flag bits, lowest first.
        w.u8(flags);
        if (c.note)
            w.u8(c.note);
        if (c.instrument)
            w.u8(c.instrument);
        if (c.volume)
            w.u8(c.volume);
        if (c.effect)
            w.u8(c.effect);
        if (c.param)
            w.u8(c.param);
    }
    // The largest pattern writeXm lets through, 256 rows of 32 channels at 5 bytes a cell, takes
    // 40960 bytes.
    const std::size_t size = w.out.size() - start;
    // A packed size of 0 would mean "empty 64-row pattern"; every cell takes at least one byte.
    require(size <= 0xFFFF, where + ": packed data larger than 65535 bytes");
    w.patch16(sizeAt, static_cast<unsigned>(size));
}

void writeInstrument(Writer &w, const Instrument &ins, int index)
{
    const std::string where = "instrument " + std::to_string(index);
    require(ins.name.size() <= 22, where + ": name longer than 22 characters");
    require(ins.samples.size() <= 16, where + ": more than 16 samples");
    require(ins.fadeout <= 0xFFF, where + ": fadeout above 0xFFF");
    checkEnvelope(ins.volumeEnvelope, where + " volume");
    checkEnvelope(ins.panningEnvelope, where + " panning");
    // With no samples the limit is still 1, so a keymap of zeros is accepted.
    for (std::uint8_t k : ins.keymap)
        require(k < std::max<std::size_t>(ins.samples.size(), 1), where + ": keymap names a missing sample");

    const std::size_t headerAt = w.out.size();
    w.u32(0); // header size, patched below
    w.text(ins.name, 22);
    w.u8(0); // type
    w.u16(static_cast<unsigned>(ins.samples.size()));
    // An instrument without samples ends here, with a header of 4 + 22 + 1 + 2 = 29 bytes.
    if (!ins.samples.empty()) {
        w.u32(40); // sample header size
        for (std::uint8_t k : ins.keymap)
            w.u8(k);
        writeEnvelopePoints(w, ins.volumeEnvelope);
        writeEnvelopePoints(w, ins.panningEnvelope);
        w.u8(static_cast<unsigned>(ins.volumeEnvelope.points.size()));
        w.u8(static_cast<unsigned>(ins.panningEnvelope.points.size()));
        // An unused -1 is stored as 0; the type bytes that follow tell a reader whether the point
        // counts.
        for (const Envelope *e : {&ins.volumeEnvelope, &ins.panningEnvelope}) {
            w.u8(static_cast<unsigned>(std::max(e->sustain, 0)));
            w.u8(static_cast<unsigned>(std::max(e->loopStart, 0)));
            w.u8(static_cast<unsigned>(std::max(e->loopEnd, 0)));
        }
        w.u8(envelopeType(ins.volumeEnvelope));
        w.u8(envelopeType(ins.panningEnvelope));
        w.u8(ins.vibratoType);
        w.u8(ins.vibratoSweep);
        w.u8(ins.vibratoDepth);
        w.u8(ins.vibratoRate);
        w.u16(ins.fadeout);
        for (int i = 0; i < 22; ++i)
            w.u8(0); // reserved
    }
    // Patched before the sample headers are added, since the size covers the instrument header
    // only.
    w.patch32(headerAt, static_cast<std::uint32_t>(w.out.size() - headerAt));

    for (std::size_t s = 0; s < ins.samples.size(); ++s) {
        const Sample &smp = ins.samples[s];
        const std::string sw = where + " sample " + std::to_string(s);
        require(smp.name.size() <= 22, sw + ": name longer than 22 characters");
        require(smp.volume <= 64, sw + ": volume above 64");
        // Keeps the byte length, twice the frame count, within 32 bits.
        require(smp.data.size() <= 0x3FFFFFFF, sw + ": too long");
        const std::uint32_t frames = static_cast<std::uint32_t>(smp.data.size());
        // loopStart is compared first so that the subtraction cannot wrap: of 100 frames, a loop
        // from 60 may be at most 40 long.
        if (smp.loop != Loop::none)
            require(smp.loopLength > 0 && smp.loopStart <= frames && smp.loopLength <= frames - smp.loopStart,
                    sw + ": loop outside the sample");
        const bool looped = smp.loop != Loop::none;
        w.u32(frames * 2); // lengths are in bytes
        w.u32(looped ? smp.loopStart * 2 : 0);
        w.u32(looped ? smp.loopLength * 2 : 0);
        w.u8(smp.volume);
        // Signed values are stored as two's complement, so -28 becomes 0xE4.
        w.u8(static_cast<std::uint8_t>(smp.finetune));
        // The enum's numeric value goes straight into the file, so its enumerators must match the
        // format's loop types.
        w.u8(static_cast<unsigned>(smp.loop) | 0x10); // bit 4: 16-bit data
        w.u8(smp.panning);
        w.u8(static_cast<std::uint8_t>(smp.relativeNote));
        w.u8(0);
        w.text(smp.name, 22);
    }
    // Sample data follows all the sample headers, each as 16-bit deltas (wrapping).
    for (const Sample &smp : ins.samples) {
        // Starts from zero for each sample, as a reader's running sum does. A step from 30000 to
        // -30000 is stored as 5536, and adding that modulo 65536 restores the value.
        std::uint16_t previous = 0;
        for (std::int16_t v : smp.data) {
            const std::uint16_t u = static_cast<std::uint16_t>(v);
            w.u16(static_cast<std::uint16_t>(u - previous));
            previous = u;
        }
    }
}

} // namespace

// Limits of the whole module are checked first, those of patterns and instruments as each is
// written. A failure throws, and the partly filled buffer is discarded.
std::vector<std::uint8_t> writeXm(const Module &m)
{
    require(m.name.size() <= 20, "module name longer than 20 characters");
    require(m.tracker.size() <= 20, "tracker name longer than 20 characters");
    require(m.channels >= 1 && m.channels <= 32, "channels outside 1..32");
    require(m.speed >= 1 && m.speed <= 31, "speed outside 1..31");
    require(m.bpm >= 32 && m.bpm <= 255, "BPM outside 32..255");
    require(!m.order.empty() && m.order.size() <= 256, "order length outside 1..256");
    require(!m.patterns.empty() && m.patterns.size() <= 256, "pattern count outside 1..256");
    require(m.instruments.size() <= 128, "more than 128 instruments");
    require(m.restart >= 0 && static_cast<std::size_t>(m.restart) < m.order.size(), "restart outside the order");
    for (std::uint8_t o : m.order)
        require(o < m.patterns.size(), "order names a missing pattern");

    Writer w;
    w.text("Extended Module: ", 17);
    w.text(m.name, 20);
    w.u8(0x1A);
    w.text(m.tracker, 20);
    w.u16(0x0104);
    // 4 bytes for this field, eight 16-bit fields and the 256-byte order table.
    w.u32(276); // header size from this field to the end of the order table
    w.u16(static_cast<unsigned>(m.order.size()));
    w.u16(static_cast<unsigned>(m.restart));
    w.u16(static_cast<unsigned>(m.channels));
    w.u16(static_cast<unsigned>(m.patterns.size()));
    w.u16(static_cast<unsigned>(m.instruments.size()));
    w.u16(m.linearFrequencies ? 1 : 0);
    w.u16(static_cast<unsigned>(m.speed));
    w.u16(static_cast<unsigned>(m.bpm));
    for (std::size_t i = 0; i < 256; ++i)
        w.u8(i < m.order.size() ? m.order[i] : 0);

    for (std::size_t p = 0; p < m.patterns.size(); ++p)
        writePattern(w, m.patterns[p], m.channels, static_cast<int>(p));
    // Numbered from 1 in error messages, as cells number them, where 0 means no instrument.
    for (std::size_t i = 0; i < m.instruments.size(); ++i)
        writeInstrument(w, m.instruments[i], static_cast<int>(i + 1));
    // A member is not moved implicitly on return, so without std::move the whole file would be
    // copied.
    return std::move(w.out);
}

} // namespace xm
