// Start-up: the console, the back buffer, the 28 images, the music; then the sequence and the
// shutdown, all under the one error handler.
#include "shell/demo.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/data_files.h"
#include "common/image_table.h"
#include "common/utf8_path.h"
#include "platform/bassmod/bassmod.h"
#include "platform/files.h"
#include "platform/ptc/ptc.h"
#include "platform/system.h"
#include "scenes/sequence.h"
#include "shell/datapath.h"
#include "shell/loader.h"
#include "shell/sequencer.h"

void beatCallback(std::uint32_t, std::uint32_t, void *markers)
{
    static_cast<MarkerFlags *>(markers)->beat.store(1, std::memory_order_relaxed);
}

void sceneEndCallback(std::uint32_t, std::uint32_t, void *markers)
{
    static_cast<MarkerFlags *>(markers)->sceneEnd.store(1, std::memory_order_relaxed);
}

namespace {

std::string dataFilePath(const DemoSettings &settings, int n) { return ::dataFilePath(settings.dataFolder, n); }

// Why a soundtrack file did not load, in a few words.
std::string soundtrackTrouble(const std::string &path)
{
    const platform::DataFile file = platform::openDataFile(utf8Path(path));
    return file.file ? "not a module that can be played" : file.trouble;
}

// The image being loaded, so that a failed load can be told about.
struct Loading {
    std::string file; // empty once every image is in
    ImageLoadReport report;
};

// Loads one image; a file too short for its picture is told about, and plays on with the
// missing pixels black.
void loadDataImage(const DemoSettings &settings, ptc::Surface &image, int slot, Loading &loading)
{
    loading.file = dataFilePath(settings, slot);
    loading.report = ImageLoadReport{};
    loadImage(image, utf8Path(loading.file), &loading.report);
    if (loading.report.missingBytes > 0) {
        std::fprintf(stderr, "%s: the image '%s' is %zu bytes short of its %dx%d picture; what it lacks is black\n",
                     settings.programName.c_str(), loading.file.c_str(), loading.report.missingBytes, image.width(),
                     image.height());
        std::fflush(stderr);
    }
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

// `loading` names the image file being read, so that a failed load can be told about.
void playDemo(const DemoSettings &settings, MarkerFlags &markers, Loading &loading)
{
    ptc::Console console;
    console.option("default width 320");
    console.option("default height 240");
    console.option("default output");
    if (settings.fullscreen)
        console.option("fullscreen output");
    if (settings.scale > 0)
        console.option("window scale " + std::to_string(settings.scale));

    ptc::Format format(32, 0xFF0000, 0xFF00, 0xFF, 0);
    console.open("Tarvinox", format, 0);

    ptc::Surface backBuffer(kScreenWidth, kScreenHeight, format);

    ptc::Surface image1(kImageTable[kLoadingScreen].width, kImageTable[kLoadingScreen].height, format);
    loadDataImage(settings, image1, kLoadingScreen, loading);
    image1.copy(console);
    console.update();

    ptc::Timer timer;
    timer.start();
    timer.set(0.0);

    SequencerResources resources{};
    resources.console = &console;
    resources.backBuffer = &backBuffer;
    resources.images[kLoadingScreen] = &image1;
    resources.timer = &timer;
    resources.markers = &markers;
    resources.watch = &settings.watch;

    LaterSurfaces later;
    for (int slot = 2; slot <= kImageCount; ++slot) {
        if (slot == kPoolFloor) { // the blank surface comes between images 19 and 20
            const ImageInfo &blank = kImageTable[kBlankSurface];
            resources.images[kBlankSurface] = &later.create(blank.width, blank.height, format);
        }
        const ImageInfo &info = kImageTable[std::size_t(slot)];
        ptc::Surface &image = later.create(info.width, info.height, format);
        loadDataImage(settings, image, slot, loading);
        resources.images[std::size_t(slot)] = &image;
    }
    loading.file.clear();

    // Only the first initialisation's result is looked at. A silent run asks for the silent
    // output straight away.
    if (!BASSMOD_Init(settings.silent ? -2 : -1, 44100, 0))
        BASSMOD_Init(-2, 44100, 0);
    const std::string music = dataFilePath(settings, kSoundtrackFile);
    const bool loaded = BASSMOD_MusicLoad(false, music.c_str(), 0, 0, BASSMOD_MUSIC_LOAD_FLAGS);
    // The demo plays on without music (no marker ends a scene), so the viewer is told why.
    if (!loaded && settings.tellMissingSoundtrack) {
        std::fprintf(stderr, "%s: could not load the soundtrack '%s' (%s); playing without music, press a key to end\n",
                     settings.programName.c_str(), music.c_str(), soundtrackTrouble(music).c_str());
        std::fflush(stderr);
    } else if (loaded && BASSMOD_MusicStrikesNothing() && settings.tellMissingSoundtrack) {
        std::fprintf(stderr,
                     "%s: the soundtrack '%s' has nothing to play (not one note); playing without music, press a "
                     "key to end\n",
                     settings.programName.c_str(), music.c_str());
        std::fflush(stderr);
    }

    // Image 1 stays on the screen for at least the title card's seconds, the loading
    // included. Keys only latch meanwhile; SIGINT or SIGTERM (latched as a key too) cut the
    // wait short.
    while (timer.time() < kTitleCardSeconds && !console.interrupted()) {
    }

    // Asked to end during the card: no music and no scene, straight to the shutdown.
    if (!console.interrupted()) {
        timer.set(0.0);
        BASSMOD_MusicPlay();
        // The scenes' clock is the music as heard from here on (offline: the virtual clock).
        timer.follow(bassmod::heardClock());
        BASSMOD_MusicSetSync(BASSMOD_SYNC_INSTRUMENT, 0xFFFF0024u, beatCallback, &markers);
        BASSMOD_MusicSetSync(BASSMOD_SYNC_INSTRUMENT, 0xFFFF0001u, sceneEndCallback, &markers);

        runSequence(resources);
    }

    console.close();
    // Leaving this scope destroys images 28 down to 20, the blank surface, images 19 down
    // to 2, the timer, image 1, the back buffer, the format and the console.
}

} // namespace

int runDemo() { return runDemo(DemoSettings{}); }

int runDemo(const DemoSettings &settings)
{
    // Both 0 at the start; the syncs that set them are removed by BASSMOD_Free, before the
    // flags go.
    MarkerFlags markers;
    Loading loading;
    if (settings.watch.sceneNumber)
        settings.watch.sceneNumber->store(0, std::memory_order_relaxed);
    try {
        playDemo(settings, markers, loading);
    } catch (const ptc::DynamicError &error) {
        // Every object created so far has been destroyed by now. The message follows the
        // program's name on its line.
        std::fprintf(stderr, "%s: ", settings.programName.c_str());
        error.report();
        // Then the file and why: a missing file with the folders it was looked for in.
        const std::string &trouble = loading.report.trouble;
        std::string plain = "Tarvinox could not start: " + error.message() + ".";
        std::string line;
        if (!loading.file.empty() && !settings.searchedFolders.empty() &&
            (trouble.empty() || trouble == "no such file"))
            line = missingDataLine(loading.file, settings.searchedFolders);
        else if (!loading.file.empty() && !trouble.empty())
            line = settings.programName + ": cannot read " + loading.file + " (" + trouble + ")";
        if (!line.empty()) {
            std::fprintf(stderr, "%s\n", line.c_str());
            plain = missingDataMessage(loading.file, trouble.empty() ? "no such file" : trouble,
                                       settings.searchedFolders, settings.dataFolderGiven, os::programFileName());
        }
        std::fflush(stderr);
        // Started without a console (from Explorer), the user sees this box instead.
        os::showFatalError(plain);
        BASSMOD_Free();
        return 1; // a failure is never reported as success
    }
    BASSMOD_Free();
    return 0;
}
