/*
 * Runs the frame loop and keeps track of which Runtime the free functions reach. A frame limits
 * its time step, takes input, delivers ad notifications, and then runs starts, fixed steps,
 * updates, late updates and drawing. Destruction, the store's commit and a requested scene load
 * come last, when no script step is under way.
 */
#include "engine/scene/runtime.h"

#include "engine/services/advertising.h"
#include "engine/store/save_store.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {
Runtime* g_current = nullptr;
} // namespace

// Each runtime remembers the one before it and its destructor puts that back, so nested runtimes
// must end in the reverse order of their making.
Runtime::Runtime() : m_previous(g_current) {
    g_current = this;
}

Runtime::~Runtime() {
    // A store that someone else has made current since then is left in place.
    if (m_store && SaveStore::current() == m_store) {
        SaveStore::setCurrent(nullptr);
    }
    g_current = m_previous;
}

Runtime* Runtime::current() {
    return g_current;
}

const Clock& Runtime::clock() const {
    return m_clock ? *m_clock : m_systemClock;
}

void Runtime::setStore(SaveStore* store) {
    m_store = store;
    SaveStore::setCurrent(store);
}

void Runtime::boot(int sceneIndex) {
    scene.loadNow(sceneIndex);
}

void Runtime::frame(float dt) {
    if (dt < 0.f) {
        dt = 0.f;
    }
    dt = std::min(dt, maximumDeltaTime);
    time.unscaledDeltaTime = dt;
    time.deltaTime = dt * time.timeScale;
    time.unscaledTime += dt;
    time.time += time.deltaTime;

    for (FrameSystem* s : m_systems) {
        s->gatherInput(*this);
    }
    // The ad service's notifications reach scripts here, on the main thread
    // and before any start or step; its clock is real time (ads run while
    // the game's time stands still).
    if (services.advertising) {
        services.advertising->advance(time.unscaledDeltaTime);
        services.advertising->deliverNotifications();
    }
    scene.runStarts();

    // Fixed steps: as many as the scaled frame time asks; none at scale 0.
    m_fixedAccumulator += time.deltaTime;
    const float frameDelta = time.deltaTime;
    // With a fixed step of 0.02 and 0.05 gathered, two steps run and 0.01 waits for the next
    // frame. A fixed step of zero would never use up the accumulator, so it runs none.
    while (time.fixedDeltaTime > 0.f && m_fixedAccumulator >= time.fixedDeltaTime) {
        m_fixedAccumulator -= time.fixedDeltaTime;
        time.inFixedStep = true;
        // Scripts that read deltaTime during a fixed step see the step's length; the frame's value
        // returns afterwards.
        time.deltaTime = time.fixedDeltaTime;
        scene.runFixedUpdate();
        for (FrameSystem* s : m_systems) {
            s->physicsStep(*this, time.fixedDeltaTime);
        }
        // A loop of its own, so that every system has stepped before the first one reports.
        for (FrameSystem* s : m_systems) {
            s->physicsReports(*this);
        }
        time.inFixedStep = false;
        time.deltaTime = frameDelta;
    }

    for (FrameSystem* s : m_systems) {
        s->pointerEvents(*this);
    }
    scene.runUpdate();
    for (FrameSystem* s : m_systems) {
        s->afterUpdate(*this, time.deltaTime);
    }
    scene.runLateUpdate();
    for (FrameSystem* s : m_systems) {
        s->draw(*this);
    }
    // Before the commit, so that changes the onDestroy calls make to the store are part of it.
    scene.flushDestroyed();
    commitStore();
    if (scene.runRequestedLoad()) {
        // The fresh scene's creation is stored before its first frame.
        commitStore();
        // Time left over from the old scene must not give the new one extra fixed steps.
        m_fixedAccumulator = 0.0;
    }
    ++time.frameCount;
}

void Runtime::commitStore() {
    if (m_store && m_store->hasPendingChanges()) {
        m_store->commit();
    }
}

void Runtime::setPaused(bool paused) {
    // Scripts hear only real changes of state, not a repeated pause or resume.
    if (paused == m_paused) {
        return;
    }
    m_paused = paused;
    scene.broadcastPause(paused);
    if (m_store) {
        m_store->quiet();
    }
}

void Runtime::quit() {
    scene.broadcastQuit();
    if (m_store) {
        m_store->quiet();
    }
}

std::string Runtime::setting(const std::string& key, const std::string& fallback) const {
    // The fallback stands in for a missing key only; a key with an empty value returns that value.
    auto it = settings.find(key);
    return it == settings.end() ? fallback : it->second;
}

Runtime& runtime() {
    // Where there may be no runtime, ask Runtime::current(), which then returns null.
    assert(g_current && "no engine::Runtime is running");
    return *g_current;
}
Time& time() {
    return runtime().time;
}
Random& random() {
    return runtime().random;
}
Scene& scene() {
    return runtime().scene;
}
const Clock& clock() {
    return runtime().clock();
}
Input& input() {
    return runtime().input;
}

} // namespace engine
