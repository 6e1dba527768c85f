#pragma once
// Takes part in the frame: at the start of every frame it polls the source and
// advances the runtime's Input with the events, so that pressed and released
// flags last exactly one frame. A recorder, when set, writes down every event
// it polled (the --record option).
#include "engine/input/input_events.h"
#include "engine/scene/runtime.h"

namespace engine {

class ReplayRecorder;

class InputSystem : public FrameSystem {
public:
    explicit InputSystem(InputSource* source = nullptr) : m_source(source) {}

    // Neither is owned.
    void setSource(InputSource* source) { m_source = source; }
    void setRecorder(ReplayRecorder* recorder) { m_recorder = recorder; }

    void gatherInput(Runtime& runtime) override;

private:
    InputSource* m_source;
    ReplayRecorder* m_recorder = nullptr;
    InputEvents m_events;
};

// Events queued by a test for given frames. Events of a frame come out in the
// order they were queued; events of a frame already past come out at the next
// poll rather than being lost.
class ScriptedInput : public InputSource {
public:
    void at(long long frame, InputEvent event);
    // For the next poll, whatever its frame (after that frame's queued events).
    void next(InputEvent event) { m_next.push_back(std::move(event)); }
    bool empty() const { return m_queued.empty() && m_next.empty(); }

    void poll(InputEvents& out, long long frame) override;

private:
    std::multimap<long long, InputEvent> m_queued;
    InputEvents m_next;
};

} // namespace engine
