// Runs one scene's setup and frames outside the sequencer, at chosen clock readings, with
// deterministic test images, and compares frames with golden images under tests/data/.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/image_table.h"
#include "common/pixel.h"
#include "platform/ptc/ptc.h"
#include "scenes/scene.h"

// A deterministic, recognisable picture for image slot `slot` at its fixed size: smooth
// gradients with a slot-dependent tint and a grid, so frames show where texels come from.
std::vector<Pixel32> makeTestImage(int slot, int width, int height);

// A copy of all the pixels of a surface.
std::vector<Pixel32> pixelsOf(ptc::Surface &surface);

class SceneHarness {
public:
    // Fills images 1..28 with makeTestImage (or, when dataDir is given, loads data/dataN.dat
    // from it with the demo's loader), creates the back buffer, the blank surface, the depth
    // buffer and the water fields, and hands the context views of all of them, as the sequencer
    // does for a scene.
    explicit SceneHarness(const std::string &dataDir = "");
    ~SceneHarness();

    // The setup with the back buffer locked, as the sequencer runs it.
    void setup(const Scene &scene);
    // One frame as the sequencer runs it: lock, frame step with the clock reading (t, dt),
    // unlock; returns the presented picture; then the end-of-frame step, unless the record skips
    // it once the end flag is set.
    std::vector<Pixel32> frame(const Scene &scene, float t, float dt);
    // The same frame without keeping the picture, for the benchmarks; returns the pixel at the
    // centre of the presented picture, so the work cannot be optimised away.
    Pixel32 step(const Scene &scene, float t, float dt);

    SceneContext &context() { return ctx_; }
    ptc::Surface &backBuffer() { return *back_; }
    ptc::Surface &image(int slot) { return *images_[std::size_t(slot)]; }
    // Puts an image of another size in a slot (its view follows).
    void replaceImage(int slot, int width, int height, const std::vector<Pixel32> &pixels);
    // The timer a setup reads through the context.
    ptc::Timer &timer() { return *timer_; }
    MarkerFlags markers;

private:
    ptc::Format format_;
    std::unique_ptr<ptc::Surface> back_;
    std::array<std::unique_ptr<ptc::Surface>, kImageCount + 1> images_; // images_[kBlankSurface]: the blank surface
    std::unique_ptr<ptc::Timer> timer_;
    std::vector<Depth8> depth_;
    std::vector<WaterHeight> water_[2];
    SceneContext ctx_;
};

// A scene and a clock reading well inside its run: the benchmarks' fixed frames, on the desktop
// and in the browser. Scene starts in a 60-frames-a-second run: 0, 30.7, 53.9, 77.0, 100.0,
// 146.1, 184.5, 207.5, 230.4.
struct SceneBenchCase {
    const Scene *scene;
    float t; // seconds since the music started
};
extern const std::array<SceneBenchCase, kSceneCount> kSceneBenchCases;

// Compares a 320x240 frame with tests/data/<name>.ppm. With TARVINOX_REGENERATE_GOLDEN=1 in
// the environment the file is (re)written instead. Returns an empty string on a match, or a
// description of the first difference.
std::string compareGolden(const std::vector<Pixel32> &frame, const std::string &name, int width = 320,
                          int height = 240);

// Writes a frame as binary PPM (for goldens) and, when `png` is true, a PNG beside it via
// ImageMagick's convert (for looking).
void writePpm(const std::vector<Pixel32> &frame, int width, int height, const std::string &path);
std::vector<Pixel32> readPpm(const std::string &path, int &width, int &height);
