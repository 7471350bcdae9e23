// The demo's image slots: images 1 to 28 with their fixed sizes and roles, and the blank surface.
// One table for the loader, the scenes and the asset generator that draws the data files.
#pragma once

#include <array>

// Image slots by role; slot N is filled from data/dataN.dat. Slot 0 is the blank 256 x 256
// surface, loaded from no file, into which scene 6 renders its live water texture.
enum ImageSlot : int {
    kBlankSurface = 0,
    kLoadingScreen = 1,
    kScene1Background = 2,
    kScene1LateBackground = 3, // scene 1's background from t = 18 s
    kScene2Background = 4,
    kScene2Banner = 5,
    kScene2BeatStrip = 6,
    kScene2Sprite = 7,
    kChromeEnvMap = 8,
    kWarmMetalEnvMap = 9,
    kColourTexture = 10,
    kScene3Banner = 11,
    kScene3Beat = 12,
    kScene3Background = 13,
    kScene4Banner = 14,
    kScene4Beat = 15,
    kBlueChromeEnvMap = 16,
    kScene4Background = 17,
    kSpaceBackground = 18, // scenes 5 and 9
    kPoolSetting = 19,
    kPoolFloor = 20,
    kPoolOverlay = 21,
    kStencilRing = 22,
    kStencilStar = 23,
    kStencilWord = 24,
    kScene7Banner = 25,
    kScene7Strip = 26,
    kScrollingBands = 27, // 256 x 512: scene 8 draws through two moving windows into it
    kScene7Background = 28,
};

constexpr int kImageCount = 28;

struct ImageInfo {
    int width, height;
    const char *role; // a short caption, as on the asset generator's contact sheet
};

// kImageTable[slot] for slots 0..28. The sizes are fixed here: the data files' own headers are
// never consulted.
constexpr std::array<ImageInfo, kImageCount + 1> kImageTable = {{
    {256, 256, "blank: scene 6's water texture"},
    {320, 240, "loading screen"},
    {320, 240, "scene 1 background"},
    {320, 240, "scene 1 from 18 s"},
    {320, 240, "scene 2 background"},
    {165, 77, "scene 2 banner"},
    {47, 240, "scene 2 beat strip"},
    {95, 75, "scene 2 sprite"},
    {256, 256, "chrome env map"},
    {256, 256, "warm metal env map"},
    {256, 256, "colour texture"},
    {216, 84, "scene 3 banner"},
    {64, 64, "scene 3 beat"},
    {320, 240, "scene 3 background"},
    {201, 63, "scene 4 banner"},
    {246, 133, "scene 4 beat"},
    {256, 256, "blue chrome env map"},
    {320, 240, "scene 4 background"},
    {320, 240, "scenes 5, 9 background"},
    {320, 240, "pool setting"},
    {256, 256, "pool floor"},
    {100, 90, "scene 6 overlay"},
    {256, 256, "stencil: ring"},
    {256, 256, "stencil: star"},
    {256, 256, "stencil: word"},
    {271, 47, "scene 7 banner"},
    {100, 240, "scene 7 strip"},
    {256, 512, "scrolling bands"},
    {320, 240, "scene 7 background"},
}};
