// The capture program's command line.
#include "options.h"
#include "timeline.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/data_files.h"

namespace capture {

namespace {

// Turns the argument list into one Settings value, or throws UsageError with a one-line message.
// The loop in parseArguments() converts each option's text through the small parsers here and
// notes which choices were given explicitly. Choices that depend on several options wait until the
// loop is over: the format taken from the output's ending, the framing, and the check of the
// range. usageText() builds the help separately and shares no state with the parsing.
double parseSeconds(std::string_view option, const std::string &text)
{
    // Seconds as a decimal number, or m:ss(.s) for readability.
    double minutes = 0.0;
    // Without a colon the whole text is the seconds. With one, only what follows the first colon
    // is: 1:02.5 leaves minutes at 1 and rest at 02.5, giving 62.5. A second colon stays in rest
    // and stops strtod early, so 1:2:3 is refused.
    std::string rest = text;
    if (const auto colon = text.find(':'); colon != std::string::npos) {
        char *end = nullptr;
        const std::string head = text.substr(0, colon);
        minutes = std::strtod(head.c_str(), &end);
        // An empty head needs its own test, because strtod reads an empty string as 0 and leaves
        // end on the terminator, which would let :30 through. The negated comparison also refuses
        // NaN, and the floor test refuses 1.5:00.
        if (head.empty() || *end != '\0' || !(minutes >= 0.0) || minutes != std::floor(minutes))
            throw UsageError(std::string(option) + " expects seconds or m:ss, not '" + text + "'");
        rest = text.substr(colon + 1);
    }
    char *end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure here.
    errno = 0;
    const double seconds = std::strtod(rest.c_str(), &end);
    // strtod accepts inf and nan as numbers, hence isfinite. Seconds are held below 60 only beside
    // a minute count: 90 is a valid time, 1:75 is not.
    if (rest.empty() || *end != '\0' || errno != 0 || !std::isfinite(seconds) || seconds < 0.0 ||
        (minutes > 0.0 && seconds >= 60.0))
        throw UsageError(std::string(option) + " expects seconds or m:ss, not '" + text + "'");
    return minutes * 60.0 + seconds;
}

// Both bounds are inclusive. The option's name is used only in the error message.
int parseWhole(std::string_view option, const std::string &text, int lowest, int highest)
{
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The range is checked while the value is still a long, so the cast to int below cannot lose
    // anything. The empty text is tested by itself because strtol gives 0 for it without an error.
    if (text.empty() || *end != '\0' || errno != 0 || value < lowest || value > highest)
        throw UsageError(std::string(option) + " expects a whole number from " + std::to_string(lowest) + " to " +
                         std::to_string(highest) + ", not '" + text + "'");
    return int(value);
}

// WxH, each side even (H.264 needs it) and at least the demo's own size.
Framing parseSize(const std::string &text)
{
    // The fourth conversion exists only to fail: 1920x1080 fills three fields, while anything left
    // over fills extra and makes the count 4. The width limit of five keeps each number within an
    // int; a sixth digit lands in x, which is then not the letter x.
    int width = 0, height = 0;
    char x = 0, extra = 0;
    const bool read = std::sscanf(text.c_str(), "%5d%c%5d%c", &width, &x, &height, &extra) == 3 && x == 'x';
    // %d also takes leading spaces and signs, so the character test is what refuses a text such as
    // +640x480.
    if (!read || text.find_first_not_of("0123456789x") != std::string::npos || width < kFrameWidth ||
        height < kFrameHeight || width > 7680 || height > 4320 || width % 2 != 0 || height % 2 != 0)
        throw UsageError("--size expects WIDTHxHEIGHT, even, from 320x240 to 7680x4320, not '" + text + "'");
    return fitted(width, height);
}

// The match is exact and in lower case, unlike the endings of an output name, which endsWith()
// compares without regard to case.
OutputKind parseKind(const std::string &text)
{
    if (text == "mp4")
        return OutputKind::Mp4;
    if (text == "mkv")
        return OutputKind::Mkv;
    if (text == "png")
        return OutputKind::Png;
    if (text == "wav")
        return OutputKind::Wav;
    throw UsageError("--format expects mp4, mkv, png or wav, not '" + text + "'");
}

// Only text is folded to lower case, so tail must be passed in lower case already: OUT.MP4 ends
// with .mp4. The folding covers ASCII letters alone and does not depend on the locale.
bool endsWith(const std::string &text, std::string_view tail)
{
    if (text.size() < tail.size())
        return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = text[text.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != tail[i])
            return false;
    }
    return true;
}

} // namespace

Settings parseArguments(int argc, const char *const *argv)
{
    Settings s;
    // These flags record that an option was given at all, which the value cannot show: --scale 3
    // equals the default but still conflicts with --size.
    bool kindGiven = false;
    bool scaleGiven = false;
    bool sizeGiven = false;
    ArgumentReader args(argc, argv);
    while (args.next()) {
        const std::string &arg = args.arg();
        const std::string &name = args.name();

        if (name == "-h" || name == "--help") {
            args.noValue();
            // The loop goes on after this, so a bad option elsewhere on the line is still reported
            // instead of the help.
            s.help = true;
        } else if (name == "-o" || name == "--output") {
            s.output = args.value();
        } else if (name == "--format") {
            s.kind = parseKind(args.value());
            kindGiven = true;
        } else if (name == "--fps") {
            s.fps = parseWhole(name, args.value(), 1, 240);
        } else if (name == "--scale") {
            s.scale = parseWhole(name, args.value(), 1, 8);
            scaleGiven = true;
        } else if (name == "--size") {
            s.framing = parseSize(args.value());
            sizeGiven = true;
        } else if (name == "--from") {
            s.from = parseSeconds(name, args.value());
        } else if (name == "--to") {
            s.to = parseSeconds(name, args.value());
        } else if (name == "--key") {
            s.keyAt = parseSeconds(name, args.value());
        } else if (name == "--data") {
            s.dataDir = args.value();
            // An empty folder name is refused here, so dataDir is non-empty in whatever Settings
            // this function returns.
            if (s.dataDir.empty())
                throw UsageError("--data needs a folder");
        } else if (name == "--progress") {
            args.noValue();
            s.progress = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            // A lone - is let through as an output name, meaning standard output.
            throw UsageError("unknown option '" + arg + "' (see --help)");
        } else if (s.output.empty()) {
            // An empty output stands for none given yet, so an empty argument does not count as an
            // output either.
            s.output = arg;
        } else {
            throw UsageError("more than one output given: '" + s.output + "' and '" + arg + "'");
        }
    }
    // Help returns before the checks below, so --help works without an output.
    if (s.help)
        return s;
    if (s.output.empty())
        throw UsageError("no output given (see --help)");
    // An output of - has no ending to go by and therefore needs --format. An explicit --format
    // skips the endings altogether, so a PNG folder then needs no trailing slash.
    if (!kindGiven) {
        if (endsWith(s.output, ".mp4"))
            s.kind = OutputKind::Mp4;
        else if (endsWith(s.output, ".mkv"))
            s.kind = OutputKind::Mkv;
        else if (endsWith(s.output, ".wav"))
            s.kind = OutputKind::Wav;
        else if (endsWith(s.output, "/"))
            s.kind = OutputKind::Png;
        else
            throw UsageError("cannot tell the format of '" + s.output +
                             "': end it in .mp4, .mkv or .wav, or / for PNG frames, or give --format");
    }
    if (scaleGiven && sizeGiven)
        throw UsageError("--scale and --size cannot be given together");
    // This waits for the end of the loop because only then is the scale final. With the default of
    // 3 the frame becomes 960x720.
    if (!sizeGiven)
        s.framing = wholeMultiple(s.scale);
    // A negative value means no end was given, and parseSeconds() refuses negative input, so the
    // two cannot be confused. Equal times are refused as well, since an exclusive end would leave
    // no frames.
    if (s.to >= 0.0 && s.to <= s.from)
        throw UsageError("--to must come after --from");
    return s;
}

std::string usageText()
{
    // The names come from the same function and count as the data files themselves, so the help
    // follows if either changes. The text is split into two raw strings to let them in.
    const std::string files = dataFileName(1) + " ... " + dataFileName(kDataFileCount);
    return R"(Usage: tarvinox-capture [options] OUTPUT

Plays the Tarvinox demo offline, at a fixed frame rate and faster than real time, and writes
it to OUTPUT. What is written follows OUTPUT's ending (or --format):
  NAME.mp4   H.264 video with the soundtrack as AAC (needs the ffmpeg program)
  NAME.mkv   lossless: FFV1 video with the soundtrack as FLAC (needs ffmpeg)
  NAME.wav   the soundtrack alone, 16-bit stereo at 44100 Hz
  FOLDER/    PNG frames frame_000000.png, ... and soundtrack.wav in a new folder
WAV and MKV can also be written into a FIFO or a device, or to standard output as -
(with --format); such an output is written into, never replaced, and never a terminal.
WAV is streamed as the run goes; MKV is made at the end of the run and only then written
into it (a reader of the FIFO gets nothing until then).

The video timeline starts when the program starts: image 1 is shown for the seven seconds
of loading, then the music and the first scene begin. Sound and picture cover the same
span, in step to the frame.

Options:
  -o, --output PATH  the output (instead of the OUTPUT argument)
  --format KIND      mp4, mkv, png or wav, whatever OUTPUT ends in
  --fps N            video frames per second, 1 to 240 (default 60); the demo runs on a
                     clock advancing 1/N second per frame
  --scale N          nearest-neighbour upscale, 1 to 8 (default 3: 960x720; 4: 1280x960)
  --size WxH         frames of W by H pixels (even, at least 320x240): the picture scaled
                     by nearest neighbour to the largest 4:3 size that fits, centred
                     between black bars (1920x1080: 1440x1080, 4.5x, bars 240 wide)
  --from T           start the capture at T on the video timeline (default 0)
  --to T             end the capture at T, exclusive (default: the end of the demo); the
                     run stops soon after T
  --key T            press a key at T: the demo ends as if the viewer had pressed one
  --data DIR         the folder holding )" +
           files + R"(, or the folder holding
                     data/ (default: ./data)
  --progress         draw the progress bar even when standard error is not a terminal
  -h, --help         show this text
Times T are seconds (12.5) or minutes and seconds (1:02.5).

On an error the program writes one line to standard error, exits with a non-zero status
and leaves no output behind. The output appears only once it is complete. A demo whose
music has run out without ending its scene would wait for a key for ever: without --to or
--key, the capture then stops with that error.

Examples:
  tarvinox-capture tarvinox.mp4
  tarvinox-capture --scale 4 --from 0:30 --to 1:00 part.mp4
  tarvinox-capture --size 1920x1080 tarvinox-1080p.mp4
  tarvinox-capture --scale 1 --from 7 --to 9 frames/
  tarvinox-capture --data build/data soundtrack.wav
)";
}

} // namespace capture
