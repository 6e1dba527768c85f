/*
 * Polls the source for the frame's events, hands the list to the recorder, then advances the
 * runtime's Input with it; a scripted source can stand in for a real device.
 */
#include "engine/input/input_system.h"

#include "engine/input/replay.h"

namespace engine {

void InputSystem::gatherInput(Runtime& runtime) {
    m_events.clear();
    const long long frame = runtime.time.frameCount;
    if (m_source) {
        m_source->poll(m_events, frame);
    }
    if (m_recorder) {
        m_recorder->record(frame, m_events);
    }
    runtime.input.advance(m_events);
}

void ScriptedInput::at(long long frame, InputEvent event) {
    m_queued.emplace(frame, std::move(event)); // equal keys keep insertion order
}

void ScriptedInput::poll(InputEvents& out, long long frame) {
    // Overdue frames are taken too: polling frame 5 drains events queued for 3 and 5 and leaves
    // those for 6.
    auto end = m_queued.upper_bound(frame);
    for (auto it = m_queued.begin(); it != end; ++it) {
        out.push_back(std::move(it->second));
    }
    m_queued.erase(m_queued.begin(), end);
    for (InputEvent& e : m_next) {
        out.push_back(std::move(e));
    }
    m_next.clear();
}

} // namespace engine
