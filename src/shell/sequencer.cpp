// The sequence of scenes and transitions, the scene clock and the work buffers.
#include "shell/sequencer.h"

#include <atomic>
#include <cstdint>

#include "common/config.h"
#include "shell/image_table.h"
#include "fx/fx.h"
#include "platform/ptc/ptc.h"
#include "shell/demo.h"
#include "shell/workbuffers.h"

namespace {

std::function<void(const SceneClock &)> clockObserver;
std::atomic<int> sceneNumber{0};

class Sequencer {
public:
    explicit Sequencer(const SequencerResources &resources) : res_(resources)
    {
        context_.backBuffer = res_.backBuffer;
        for (int slot = 1; slot <= kImageCount; ++slot)
            context_.images[std::size_t(slot)] = res_.images[slot];
        context_.blank = res_.blank;
        context_.timer = res_.timer;
        context_.beatFlag = &beatFlag;
        context_.sceneEndFlag = &sceneEndFlag;
        context_.allocateWater = [this] { allocateWater(); };
    }

    void run()
    {
        sceneNumber.store(1, std::memory_order_relaxed);
        runScene(kScene1); // the end flag is not cleared before the first scene

        context_.depth = allocateWorkBuffer(kScreenPixels);
        setup(kScene2);
        clearEndFlag();
        runScene(kScene2);
        blurAndDarken();

        setup(kScene3);
        clearEndFlag();
        runScene(kScene3);
        zoom();

        clearEndFlag(); // scene 4 alone clears the flag before its setup
        setup(kScene4);
        runScene(kScene4);
        zoom();

        setup(kScene5);
        clearEndFlag();
        runScene(kScene5);
        blurAndDarken();

        setup(kScene6); // allocates the two water fields
        clearEndFlag();
        runScene(kScene6);
        releaseWater();
        blurAndDarken();

        setup(kScene7);
        clearEndFlag();
        runScene(kScene7);
        zoom();

        setup(kScene8);
        clearEndFlag();
        runScene(kScene8);

        setup(kScene9);
        clearEndFlag();
        runScene(kScene9);
        fadeOut();

        releaseWorkBuffer(context_.depth);
        context_.depth = nullptr;
        sceneNumber.store(10, std::memory_order_relaxed);
    }

private:
    // One clock reading: t rounded to a float, dt from the unrounded reading minus the previous t.
    SceneClock readClock()
    {
        const double reading = res_.timer->time();
        SceneClock clock;
        clock.t = float(reading);
        clock.dt = float(reading - double(previousT_));
        previousT_ = clock.t;
        if (clockObserver)
            clockObserver(clock);
        return clock;
    }

    void setup(const Scene &scene)
    {
        sceneNumber.fetch_add(1, std::memory_order_relaxed);
        if (scene.setup)
            scene.setup(context_);
    }

    void clearEndFlag() { sceneEndFlag.store(0, std::memory_order_relaxed); }

    void runScene(const Scene &scene)
    {
        // A scene that reads its clock before the lock gets the reading taken then.
        if (scene.clockBeforeLock)
            context_.readClock = [this] { return earlyClock_; };
        else
            context_.readClock = [this] { return readClock(); };

        for (;;) {
            if (res_.console->key())
                return;
            if (sceneEndFlag.load(std::memory_order_relaxed))
                return;

            if (scene.clockBeforeLock)
                earlyClock_ = readClock();

            context_.screen = static_cast<Pixel32 *>(res_.backBuffer->lock());
            scene.frame(context_);
            res_.backBuffer->unlock();
            context_.screen = nullptr;

            res_.backBuffer->copy(*res_.console);
            res_.console->update();

            if (scene.endOfFrame)
                scene.endOfFrame(context_);
        }
    }

    // Runs a transition of `frames` frames; each frame filters what the previous one left.
    template <typename Filters>
    void runTransition(int frames, Filters filters)
    {
        int counted = 0;
        for (;;) {
            if (res_.console->key())
                return;
            if (counted == frames)
                return;
            ++counted;
            auto *screen = static_cast<Pixel32 *>(res_.backBuffer->lock());
            filters(screen);
            res_.backBuffer->unlock();
            res_.backBuffer->copy(*res_.console);
            res_.console->update();
        }
    }

    void blurAndDarken()
    {
        runTransition(10, [](Pixel32 *screen) {
            boxBlur(screen);
            scaleBrightness(screen, 0.9f);
        });
    }

    void zoom()
    {
        runTransition(10, [](Pixel32 *screen) { zoomBlur(screen, 0, 0, 0.95f); });
    }

    void fadeOut()
    {
        runTransition(30, [](Pixel32 *screen) { scaleBrightness(screen, 0.95f); });
    }

    void allocateWater()
    {
        for (auto &field : context_.water)
            field = allocateWorkBuffer(kWaterEntries);
    }

    void releaseWater()
    {
        // The field allocated first is released first.
        for (auto &field : context_.water) {
            if (field)
                releaseWorkBuffer(field);
            field = nullptr;
        }
    }

public:
    ~Sequencer()
    {
        // Only reached early when an error unwinds the sequence.
        releaseWater();
        if (context_.depth)
            releaseWorkBuffer(context_.depth);
    }

private:
    const SequencerResources &res_;
    SceneContext context_;
    SceneClock earlyClock_{0.0f, 0.0f};
    float previousT_ = 0.0f; // carried across scenes, transitions and setups
};

} // namespace

int currentSceneNumber()
{
    return sceneNumber.load(std::memory_order_relaxed);
}

void setSceneClockObserver(std::function<void(const SceneClock &)> observer)
{
    clockObserver = std::move(observer);
}

void runSequence(const SequencerResources &resources)
{
    sceneNumber.store(0, std::memory_order_relaxed);
    Sequencer sequencer(resources);
    sequencer.run();
}
