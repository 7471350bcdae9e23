// Start-up: the console, the back buffer, the 28 images, the music; then the sequence and the
// shutdown, all under the one error handler.
#include "shell/demo.h"

#include <memory>
#include <string>
#include <vector>

#include "common/config.h"

#include "platform/bassmod/bassmod.h"
#include "platform/ptc/ptc.h"
#include "shell/image_table.h"
#include "shell/loader.h"
#include "shell/sequencer.h"

OneByteFlag beatFlag{0};
OneByteFlag sceneEndFlag{0};

void beatCallback(std::uint32_t, std::uint32_t)
{
    beatFlag.store(1, std::memory_order_relaxed);
}

void sceneEndCallback(std::uint32_t, std::uint32_t)
{
    sceneEndFlag.store(1, std::memory_order_relaxed);
}

namespace {

std::string imageFileName(int slot)
{
    return "data/data" + std::to_string(slot) + ".dat";
}

// Surfaces created after the timer: images 2 to 19, the blank surface, images 20 to 28.
// Destroyed in the reverse order of their creation, also when loading stops half-way.
class LaterSurfaces {
public:
    ~LaterSurfaces()
    {
        for (auto it = created_.rbegin(); it != created_.rend(); ++it)
            it->reset();
    }

    ptc::Surface &create(int width, int height, const ptc::Format &format)
    {
        created_.push_back(std::make_unique<ptc::Surface>(width, height, format));
        return *created_.back();
    }

private:
    std::vector<std::unique_ptr<ptc::Surface>> created_;
};

void playDemo()
{
    ptc::Console console;
    console.option("default width 320");
    console.option("default height 240");
    console.option("default output");

    ptc::Format format(32, 0xFF0000, 0xFF00, 0xFF, 0);
    console.open("Tarvinox", format, 0);

    ptc::Surface backBuffer(kScreenWidth, kScreenHeight, format);

    ptc::Surface image1(kImageSizes[1].width, kImageSizes[1].height, format);
    loadImage(image1, imageFileName(1).c_str());
    image1.copy(console);
    console.update();

    ptc::Timer timer;
    timer.start();
    timer.set(0.0);

    SequencerResources resources{};
    resources.console = &console;
    resources.backBuffer = &backBuffer;
    resources.images[1] = &image1;
    resources.timer = &timer;

    LaterSurfaces later;
    for (int slot = 2; slot <= kImageCount; ++slot) {
        if (slot == 20)
            resources.blank = &later.create(kBlankSurfaceSize, kBlankSurfaceSize, format);
        ptc::Surface &image = later.create(kImageSizes[slot].width, kImageSizes[slot].height, format);
        loadImage(image, imageFileName(slot).c_str());
        resources.images[slot] = &image;
    }

    // Only the first initialisation's result is looked at.
    if (!BASSMOD_Init(-1, 44100, 0))
        BASSMOD_Init(-2, 44100, 0);
    BASSMOD_MusicLoad(false, "data/data29.dat", 0, 0, BASSMOD_MUSIC_LOAD_FLAGS);

    // Image 1 stays on the screen for at least seven seconds, the loading included.
    while (timer.time() < 7.0) {
    }

    timer.set(0.0);
    BASSMOD_MusicPlay();
    BASSMOD_MusicSetSync(BASSMOD_SYNC_INSTRUMENT, 0xFFFF0024u, beatCallback);
    BASSMOD_MusicSetSync(BASSMOD_SYNC_INSTRUMENT, 0xFFFF0001u, sceneEndCallback);

    runSequence(resources);

    console.close();
    // Leaving this scope destroys images 28 down to 20, the blank surface, images 19 down
    // to 2, the timer, image 1, the back buffer, the format and the console.
}

} // namespace

int runDemo()
{
    beatFlag.store(0, std::memory_order_relaxed);
    sceneEndFlag.store(0, std::memory_order_relaxed);
    try {
        playDemo();
    } catch (const ptc::DynamicError &error) {
        // Every object created so far has been destroyed by now.
        error.report();
        BASSMOD_Free();
        return 1; // a failure is never reported as success
    }
    BASSMOD_Free();
    return 0;
}
