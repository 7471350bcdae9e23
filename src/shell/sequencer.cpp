// The sequence of scenes and transitions, the scene clock, the surfaces' locks and the work buffers.
#include "shell/sequencer.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "common/config.h"
#include "fx/fx.h"
#include "mesh/catalogue.h"
#include "platform/ptc/ptc.h"
#include "scenes/sequence.h"
#include "shell/workbuffers.h"

SceneClock SceneClockReader::next(double reading)
{
    SceneClock clock;
    clock.t = float(reading);
    clock.dt = float(reading - double(previousT_));
    previousT_ = clock.t;
    return clock;
}

namespace {

// Holds a scene's surfaces locked, with their views in the context, for as long as it lives.
class LockedImages {
public:
    LockedImages(const Scene &scene, const SequencerResources &res, SceneContext &ctx)
        : scene_(scene), res_(res), ctx_(ctx)
    {
        for (const ImageSlot slot : scene_.images) {
            ptc::Surface &surface = *res_.images[std::size_t(slot)];
            auto *pixels = static_cast<Pixel32 *>(surface.lock());
            if (slot == kBlankSurface)
                ctx_.blank = pixels;
            else
                ctx_.images[std::size_t(slot)] = ImageView{pixels, surface.width(), surface.height()};
        }
    }

    ~LockedImages()
    {
        for (const ImageSlot slot : scene_.images)
            res_.images[std::size_t(slot)]->unlock();
        ctx_.images = {};
        ctx_.blank = nullptr;
    }

    LockedImages(const LockedImages &) = delete;
    LockedImages &operator=(const LockedImages &) = delete;

private:
    const Scene &scene_;
    const SequencerResources &res_;
    SceneContext &ctx_;
};

class Sequencer {
public:
    explicit Sequencer(const SequencerResources &resources)
        : res_(resources), buffers_(res_.watch ? &res_.watch->workBuffers : nullptr)
    {
        context_.markers = res_.markers;
        context_.readTimer = [this] { return res_.timer->time(); };
    }

    ~Sequencer()
    {
        // Only reached with buffers still held when an error unwinds the sequence.
        releaseWater();
        if (context_.depth)
            buffers_.releaseDepthBuffer(context_.depth);
    }

    Sequencer(const Sequencer &) = delete;
    Sequencer &operator=(const Sequencer &) = delete;

    void run()
    {
        // Scenes turn and place the meshes in place: every run starts from the initial tables.
        resetMeshCatalogue();
        // Scene 1's beat noise draws from rand(): every run starts from the same draws, those
        // of a program that never seeded it.
        std::srand(1);

        for (const SequenceStep &step : kSequence) {
            if (step.depth && !context_.depth)
                context_.depth = buffers_.allocateDepthBuffer();
            if (step.water)
                allocateWater();
            play(step.scene);
            if (step.water)
                releaseWater();
            runTransition(step.after);
        }

        if (context_.depth)
            buffers_.releaseDepthBuffer(context_.depth);
        context_.depth = nullptr;
        setSceneNumber(kSceneCount + 1);
    }

private:
    // One clock reading of a scene frame.
    SceneClock readClock()
    {
        const SceneClock clock = clock_.next(res_.timer->time());
        if (res_.watch && res_.watch->onClock)
            res_.watch->onClock(clock);
        return clock;
    }

    void setSceneNumber(int number)
    {
        if (res_.watch && res_.watch->sceneNumber)
            res_.watch->sceneNumber->store(number, std::memory_order_relaxed);
    }

    void clearEndFlag() { res_.markers->sceneEnd.store(0, std::memory_order_relaxed); }
    bool endFlagSet() const { return res_.markers->sceneEnd.load(std::memory_order_relaxed); }

    void lockScreen() { context_.screen = static_cast<Pixel32 *>(res_.backBuffer->lock()); }
    void unlockScreen()
    {
        res_.backBuffer->unlock();
        context_.screen = nullptr;
    }

    // A scene from its setup to its last frame, its images locked all along; its state record
    // is dropped when it ends.
    void play(const Scene &scene)
    {
        setSceneNumber(++scene_);
        LockedImages images(scene, res_, context_);
        if (scene.endFlag == EndFlag::clearedBeforeSetup)
            clearEndFlag();
        if (res_.watch && res_.watch->beforeSetup)
            res_.watch->beforeSetup(scene_);
        if (scene.setup) {
            lockScreen();
            scene.setup(context_);
            unlockScreen();
        }
        if (scene.endFlag == EndFlag::clearedAfterSetup)
            clearEndFlag();
        runFrames(scene);
        context_.state.reset();
    }

    void runFrames(const Scene &scene)
    {
        for (;;) {
            if (res_.console->key())
                return;
            if (endFlagSet())
                return;

            if (scene.clockBeforeLock)
                context_.clock = readClock();
            lockScreen();
            if (!scene.clockBeforeLock)
                context_.clock = readClock();
            scene.frame(context_);
            unlockScreen();

            res_.backBuffer->copy(*res_.console);
            res_.console->update();

            if (scene.runsEndOfFrame(*res_.markers)) {
                lockScreen();
                scene.endOfFrame(context_);
                unlockScreen();
            }
        }
    }

    // Runs the transition after a scene (none: not a frame, not a key test); each frame filters
    // what the previous one left.
    void runTransition(Transition transition)
    {
        if (transition == Transition::none)
            return;
        const int frames = transitionFrames(transition);
        int counted = 0;
        for (;;) {
            if (res_.console->key())
                return;
            if (counted == frames)
                return;
            ++counted;
            auto *screen = static_cast<Pixel32 *>(res_.backBuffer->lock());
            filter(transition, screen);
            res_.backBuffer->unlock();
            res_.backBuffer->copy(*res_.console);
            res_.console->update();
        }
    }

    static void filter(Transition transition, Pixel32 *screen)
    {
        switch (transition) {
        case Transition::none:
            break;
        case Transition::blurAndDarken:
            boxBlur(screen);
            scaleBrightness(screen, 0.9f);
            break;
        case Transition::zoom:
            zoomBlur(screen, 0, 0, 0.95f);
            break;
        case Transition::fadeOut:
            scaleBrightness(screen, 0.95f);
            break;
        }
    }

    void allocateWater()
    {
        for (WaterHeight *&field : context_.water)
            field = buffers_.allocateWaterField();
    }

    void releaseWater()
    {
        // The field allocated first is released first.
        for (WaterHeight *&field : context_.water) {
            if (field)
                buffers_.releaseWaterField(field);
            field = nullptr;
        }
    }

    const SequencerResources &res_;
    WorkBuffers buffers_;
    SceneContext context_;
    SceneClockReader clock_; // its previous t carries across scenes, transitions and setups
    int scene_ = 0;          // the scene now playing, 1 to kSceneCount
};

} // namespace

void runSequence(const SequencerResources &resources)
{
    Sequencer sequencer(resources);
    sequencer.run();
}
