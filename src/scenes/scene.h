// What the sequencer hands a scene, and the table entry each scene provides. A scene sees plain
// views only: pixel pointers with their sizes, the depth buffer, the water fields, the frame's
// clock reading, the marker flags and its own state record; never a surface or a timer.
#pragma once

#include <any>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "common/image_table.h"
#include "common/pixel.h"
#include "fx/fx.h"
#include "render3d/render3d.h"

// One clock reading of a scene frame: t in seconds since the music started and dt since the
// previous reading's t, both 32-bit floats.
struct SceneClock {
    float t;
    float dt;
};

using OneByteFlag = std::atomic<std::uint8_t>;

// The two marker flags, each 0 or 1: the music player's syncs set them from its own thread;
// scenes read and clear beat, the sequencer tests and clears sceneEnd. No lock is taken:
// setting, testing and clearing, in relaxed order, are the only operations on them.
struct MarkerFlags {
    OneByteFlag beat{0};
    OneByteFlag sceneEnd{0};
};

// A locked image: width x height pixels, rows top first, pitch equal to the width.
struct ImageView {
    const Pixel32 *pixels = nullptr;
    int width = 0;
    int height = 0;
};

struct SceneContext {
    // The locked back buffer (320 x 240), during the setup, the frame step and the end-of-frame
    // step; null in between, while the sequencer copies it to the console.
    Pixel32 *screen = nullptr;
    // The images the scene names in its table entry, by slot, locked from before its setup
    // until after its last frame; the others are empty views.
    std::array<ImageView, kImageCount + 1> images{};
    // The blank 256 x 256 surface, writable, when the scene names kBlankSurface; else null.
    Pixel32 *blank = nullptr;
    Depth8 *depth = nullptr;                    // the DepthBuffer, scenes 2 to 9
    WaterHeight *water[2] = {nullptr, nullptr}; // scene 6's two WaterFields, fresh before its setup
    SceneClock clock{0.0f, 0.0f};               // this frame's one reading, set before the frame step
    // Reads the running timer, for a setup that reads it for its own use; the scene clock's
    // previous reading is left as it is.
    std::function<double()> readTimer;
    MarkerFlags *markers = nullptr;
    // What the depth passes of a frame leave for the colour passes of the same meshes
    // (render3d.h): one record per mesh (or per copy of a mesh) whose depth pass comes before
    // its colour passes, up to the 75 copies of scene 4; made as the scenes first ask for them
    // (scene_util.h) and kept from frame to frame for their storage only.
    std::vector<DepthPassRecord> depthPasses;
    // The scene's own state between frames: made by its setup, dropped when the scene ends.
    std::any state;
};

// Where a scene's setup stands to the clearing of the end flag before its first frame.
enum class EndFlag {
    clearedAfterSetup,  // a marker that came during the setup is forgotten
    clearedBeforeSetup, // a marker that came during the setup ends the scene before its first frame
    kept,               // never cleared: a marker that came before its first frame ends it at once
};

// A scene's entry, written with designated initializers; what is left out takes the defaults.
struct Scene {
    const char *name = nullptr;
    // The images the scene reads (and kBlankSurface when it writes the blank surface).
    std::span<const ImageSlot> images;
    void (*setup)(SceneContext &) = nullptr;      // null when the scene has none
    void (*frame)(SceneContext &) = nullptr;      // runs with the back buffer locked
    void (*endOfFrame)(SceneContext &) = nullptr; // runs after the present; null when the scene has none
    EndFlag endFlag = EndFlag::clearedAfterSetup;
    // Once the end flag is set, the end-of-frame step is skipped, so the frame just drawn stays
    // in the back buffer for the transition that follows.
    bool keepsLastFrameAtEnd = false;
    // The frame's clock reading is taken before the back buffer is locked, not after.
    bool clockBeforeLock = false;

    // Whether the end-of-frame step runs after a frame, with the marker flags as they are now.
    bool runsEndOfFrame(const MarkerFlags &markers) const
    {
        return endOfFrame && !(keepsLastFrameAtEnd && markers.sceneEnd.load(std::memory_order_relaxed));
    }
};

// The nine scenes, in the order the sequencer runs them.
extern const Scene kScene1, kScene2, kScene3, kScene4, kScene5, kScene6, kScene7, kScene8, kScene9;
