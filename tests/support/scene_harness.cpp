// The scene harness: one scene at a time, with fixed clock readings and test images.
#include "scene_harness.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/config.h"
#include "common/image_table.h"
#include "golden.h"
#include "shell/loader.h"

#ifndef TARVINOX_TEST_DATA_DIR
#error "TARVINOX_TEST_DATA_DIR must name tests/data"
#endif

std::vector<Pixel32> makeTestImage(int slot, int width, int height)
{
    std::vector<Pixel32> pixels(std::size_t(width) * std::size_t(height));
    // Slot 1 is tinted by 53 and 97. From slot 5 on the red product passes 255 (265 there) and the
    // mask wraps it, to 9.
    const std::uint32_t tintR = (std::uint32_t(slot) * 53u) & 0xFFu;
    const std::uint32_t tintB = (std::uint32_t(slot) * 97u) & 0xFFu;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // For slot 1 at x = 160 of 320, 160 * 255 / 320 = 127, and the tint makes it 180. A
            // sum over 255 wraps round to dark, which leaves a step in the gradient.
            std::uint32_t r = (std::uint32_t(x) * 255u / std::uint32_t(width) + tintR) & 0xFFu;
            std::uint32_t g = std::uint32_t(y) * 255u / std::uint32_t(height);
            std::uint32_t b = ((std::uint32_t(x + y) * 2u) ^ tintB) & 0xFFu;
            if (x % 16 == 0 || y % 16 == 0)
                r = g = b = 255;
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = pack(r, g, b);
        }
    }
    return pixels;
}

std::vector<Pixel32> pixelsOf(ptc::Surface &surface)
{
    // The copy is made before the unlock, because the pointer is good only while the surface is
    // locked.
    const auto *pixels = static_cast<const Pixel32 *>(surface.lock());
    std::vector<Pixel32> copy(pixels, pixels + surface.width() * surface.height());
    surface.unlock();
    return copy;
}

SceneHarness::SceneHarness(const std::string &dataDir) : format_(32, 0xFF0000, 0xFF00, 0xFF, 0)
{
    back_ = std::make_unique<ptc::Surface>(kScreenWidth, kScreenHeight, format_);
    ptc::Format source(32, 0xFF0000, 0xFF00, 0xFF, 0);
    ptc::Palette palette;
    for (int slot = 1; slot <= kImageCount; ++slot) {
        const ImageInfo &size = kImageTable[std::size_t(slot)];
        auto surface = std::make_unique<ptc::Surface>(size.width, size.height, format_);
        if (dataDir.empty()) {
            std::vector<Pixel32> pixels = makeTestImage(slot, size.width, size.height);
            // The pitch is in bytes, four to a pixel: 1280 for an image 320 wide.
            surface->load(pixels.data(), size.width, size.height, size.width * 4, source, palette);
        } else {
            // dataDir is the folder that holds the dataN.dat files themselves; no data/ part is
            // added to it.
            loadImage(*surface, (dataDir + "/data" + std::to_string(slot) + ".dat").c_str());
        }
        images_[std::size_t(slot)] = std::move(surface);
    }
    const ImageInfo &blank = kImageTable[kBlankSurface];
    // The loop above leaves this entry unset. The destructor unlocks every entry of images_, so
    // none may stay null.
    images_[kBlankSurface] = std::make_unique<ptc::Surface>(blank.width, blank.height, format_);
    timer_ = std::make_unique<ptc::Timer>();
    timer_->start();
    timer_->set(0.0);

    // The back buffer starts black, so frames never depend on uninitialised memory.
    auto *screen = static_cast<Pixel32 *>(back_->lock());
    std::fill(screen, screen + kScreenPixels, 0u);
    back_->unlock();

    // The harness resets depth and water only here and carries them from one frame to the next, so
    // a picture can depend on the frames run before it.
    depth_.assign(kScreenPixels, kDepthCleared);
    for (auto &field : water_)
        field.assign(kWaterEntries, 0);

    // Every image stays locked while the harness lives; the views see later writes to them.
    for (int slot = 1; slot <= kImageCount; ++slot) {
        ptc::Surface &surface = *images_[std::size_t(slot)];
        ctx_.images[std::size_t(slot)] =
            ImageView{static_cast<const Pixel32 *>(surface.lock()), surface.width(), surface.height()};
    }
    ctx_.blank = static_cast<Pixel32 *>(images_[kBlankSurface]->lock());
    // The context holds raw pointers into these vectors; resizing one later would leave its
    // pointer dangling.
    ctx_.depth = depth_.data();
    ctx_.water[0] = water_[0].data();
    ctx_.water[1] = water_[1].data();
    // The reader captures this and the next line takes the address of markers, so the harness must
    // stay where it was built. Its unique_ptr members and declared destructor keep it from being
    // copied or moved.
    ctx_.readTimer = [this] { return timer_->time(); };
    ctx_.markers = &markers;
}

SceneHarness::~SceneHarness()
{
    // This balances the locks the constructor and replaceImage leave held. The back buffer is not
    // among them: it is locked only within a call.
    for (auto &surface : images_)
        surface->unlock();
}

// The new surface is loaded before the old one is let go, then locked like the others, and the
// view is rebuilt because the old pointer dies with its surface. A view copied out of the context
// earlier must be fetched again. The blank surface cannot be swapped this way, as ctx_.blank is
// not renewed.
void SceneHarness::replaceImage(int slot, int width, int height, const std::vector<Pixel32> &pixels)
{
    ptc::Palette palette;
    auto surface = std::make_unique<ptc::Surface>(width, height, format_);
    surface->load(pixels.data(), width, height, width * 4, format_, palette);
    images_[std::size_t(slot)]->unlock();
    images_[std::size_t(slot)] = std::move(surface);
    ctx_.images[std::size_t(slot)] =
        ImageView{static_cast<const Pixel32 *>(images_[std::size_t(slot)]->lock()), width, height};
}

void SceneHarness::setup(const Scene &scene)
{
    // A scene may have no setup, and then the back buffer is not even locked.
    if (!scene.setup)
        return;
    ctx_.screen = static_cast<Pixel32 *>(back_->lock());
    scene.setup(ctx_);
    back_->unlock();
    ctx_.screen = nullptr;
}

std::vector<Pixel32> SceneHarness::frame(const Scene &scene, float t, float dt)
{
    ctx_.clock = SceneClock{t, dt};
    ctx_.screen = static_cast<Pixel32 *>(back_->lock());
    scene.frame(ctx_);
    // The picture is taken before the end-of-frame step, so whatever that step draws on the back
    // buffer can show only in later frames.
    std::vector<Pixel32> picture(ctx_.screen, ctx_.screen + kScreenPixels);
    // The markers are read after the frame step, so a flag set during it already counts. The
    // end-of-frame step runs with the back buffer still locked and ctx_.screen valid.
    if (scene.runsEndOfFrame(markers))
        scene.endOfFrame(ctx_);
    back_->unlock();
    ctx_.screen = nullptr;
    return picture;
}

Pixel32 SceneHarness::step(const Scene &scene, float t, float dt)
{
    ctx_.clock = SceneClock{t, dt};
    ctx_.screen = static_cast<Pixel32 *>(back_->lock());
    scene.frame(ctx_);
    // Read before the end-of-frame step, as frame() does with its copy, so the value belongs to
    // the presented picture.
    const Pixel32 centre = ctx_.screen[kScreenPixels / 2];
    if (scene.runsEndOfFrame(markers))
        scene.endOfFrame(ctx_);
    back_->unlock();
    ctx_.screen = nullptr;
    return centre;
}

namespace {
// Listed by count: a scene added to the sequence without a case here does not compile.
const auto kListedBenchCases = std::to_array<SceneBenchCase>({
    {&kScene1, 12.0f},
    {&kScene2, 42.0f},
    {&kScene3, 65.0f},
    {&kScene4, 88.0f},
    {&kScene5, 120.0f},
    {&kScene6, 165.0f},
    {&kScene7, 196.0f},
    {&kScene8, 219.0f},
    {&kScene9, 242.0f},
});
} // namespace
// to_array takes its size from the list. An array declared with kSceneCount entries would accept a
// shorter list and fill the rest with null scenes.
static_assert(std::tuple_size_v<decltype(kListedBenchCases)> == kSceneCount, "every scene has a benchmark case");
const std::array<SceneBenchCase, kSceneCount> kSceneBenchCases = kListedBenchCases;

void writePpm(const std::vector<Pixel32> &frame, int width, int height, const std::string &path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (Pixel32 p : frame) {
        // Only the three colour bytes are stored; the pixel's top byte is lost, which is why
        // compareGolden masks it.
        const char rgb[3] = {char(red(p)), char(green(p)), char(blue(p))};
        out.write(rgb, 3);
    }
}

std::vector<Pixel32> readPpm(const std::string &path, int &width, int &height)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    // Exactly one whitespace byte ends the header. Skipping more could swallow first pixels whose
    // values happen to look like whitespace.
    in.get();
    std::vector<Pixel32> pixels;
    if (!in || magic != "P6" || maxValue != 255)
        return pixels;
    pixels.resize(std::size_t(width) * std::size_t(height));
    for (auto &p : pixels) {
        unsigned char rgb[3] = {0, 0, 0};
        in.read(reinterpret_cast<char *>(rgb), 3);
        p = pack(rgb[0], rgb[1], rgb[2]);
    }
    // A file cut short fails the last reads, and the partial picture is dropped: an empty result
    // stands for every kind of failure.
    if (!in)
        pixels.clear();
    return pixels;
}

std::string compareGolden(const std::vector<Pixel32> &frame, const std::string &name, int width, int height)
{
    const std::string path = std::string(TARVINOX_TEST_DATA_DIR) + "/" + name + ".ppm";
    if (regeneratingGolden()) {
        // A name may contain subfolders, so they are made as needed. The empty result then lets
        // the calling test pass.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writePpm(frame, width, height, path);
        return "";
    }
    int goldenWidth = 0, goldenHeight = 0;
    std::vector<Pixel32> golden = readPpm(path, goldenWidth, goldenHeight);
    if (golden.empty())
        return "golden image " + path + " is missing or unreadable (TARVINOX_REGENERATE_GOLDEN=1 writes it)";
    // With the sizes equal, golden has width * height pixels; frame must have no more than that,
    // since the loop below indexes both by its length.
    if (goldenWidth != width || goldenHeight != height)
        return "golden image " + path + " has another size";
    std::size_t differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if ((frame[i] & 0xFFFFFFu) != golden[i]) {
            // The old count is tested, so first is set once, at the first difference.
            if (differing++ == 0)
                first = i;
        }
    }
    if (differing == 0)
        return "";
    std::ostringstream message;
    // Index 3205 at width 320 is reported as (5, 10). std::hex comes after the count and
    // coordinates, which therefore stay decimal.
    message << differing << " pixels differ from " << path << "; first at (" << first % std::size_t(width) << ", "
            << first / std::size_t(width) << "): got 0x" << std::hex << frame[first] << ", golden 0x" << golden[first];
    return message.str();
}
