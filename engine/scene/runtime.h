#pragma once
// The frame loop and the services every script can reach. One runtime exists
// at a time (the game, or a test fixture); scripts reach it through the free
// functions below.
#include "engine/clock.h"
#include "engine/input/input.h"
#include "engine/random.h"
#include "engine/scene/scene.h"
#include "engine/time.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SaveStore;
class AnalyticsProvider;
class AdvertisingProvider;
class Browser;
class AudioDevice;
class Haptics;
class Runtime;

// A platform layer that takes part in the frame (input, physics, interface,
// drawing). Each hook runs at its place in the frame order.
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void gatherInput(Runtime&) {}
    virtual void physicsStep(Runtime&, float /*dt*/) {} // after the scripts' physics steps
    virtual void physicsReports(Runtime&) {}            // trigger, contact, controller-hit reports
    virtual void pointerEvents(Runtime&) {}
    // After every script's update, before the late steps: what scripts asked
    // for this frame (destinations, stops) takes effect in the same frame.
    virtual void afterUpdate(Runtime&, float /*dt*/) {}
    virtual void draw(Runtime&) {}
};

struct Services {
    AnalyticsProvider* analytics = nullptr;
    Browser* browser = nullptr;
    // Its notifications are delivered at the start of each frame.
    AdvertisingProvider* advertising = nullptr;
    AudioDevice* audio = nullptr; // none: engine::audio() is a silent device
    Haptics* haptics = nullptr;   // a phone's vibration, where there is one
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* current();

    Time time;
    Random random;
    Input input; // advanced at the start of each frame; outlives the scene
    Scene scene;
    Services services;
    std::map<std::string, std::string> settings; // data/settings.json, flattened

    // Not owned. The clock defaults to the system clock.
    void setClock(const Clock* clock) { m_clock = clock; }
    const Clock& clock() const;
    void setStore(SaveStore* store);
    SaveStore* store() const { return m_store; }
    void addSystem(FrameSystem* system) { m_systems.push_back(system); }

    // Longest frame time the loop accepts; a longer stall runs as this much.
    float maximumDeltaTime = 1.f / 3.f;

    // Loads a scene at once (the first scene of a run).
    void boot(int sceneIndex);
    // One whole frame, dt in real seconds.
    void frame(float dt);
    // Pause and resume from the platform; both commit the store.
    void setPaused(bool paused);
    bool paused() const { return m_paused; }
    // Application end: scripts hear it, then the store commits and tidies up.
    void quit();
    // A script (the pause menu's Quit) asks the application to end; the
    // platform loop sees it after the frame and calls quit().
    void requestQuit() { m_quitRequested = true; }
    bool quitRequested() const { return m_quitRequested; }

    std::string setting(const std::string& key, const std::string& fallback = "") const;

private:
    void commitStore();

    SystemClock m_systemClock;
    const Clock* m_clock = nullptr;
    SaveStore* m_store = nullptr;
    std::vector<FrameSystem*> m_systems;
    double m_fixedAccumulator = 0.0;
    bool m_paused = false;
    bool m_quitRequested = false;
    Runtime* m_previous = nullptr;
};

Runtime& runtime();
Time& time();
Random& random();
Scene& scene();
const Clock& clock();
Input& input();

} // namespace engine
