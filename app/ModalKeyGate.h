#pragma once
// Keys reach the game only while no modal panel is up: a panel that holds the
// screen holds the keyboard too, so the shortcuts behind it (the inventory,
// the hand slots, taking, throwing) do nothing; only Escape and the back key,
// the panels' own way out, pass. Keys held when the panel opens are let go, so nothing
// behind it goes on walking. It stands between the input system and the real
// source (the window, a replay).
#include "engine/input/input_events.h"

namespace engine {
class Runtime;
}

class ModalKeyGate : public engine::InputSource {
public:
    explicit ModalKeyGate(engine::Runtime& runtime) : m_runtime(runtime) {}

    void setSource(engine::InputSource* source) { m_source = source; } // not owned
    engine::InputSource* source() const { return m_source; }

    void poll(engine::InputEvents& out, long long frame) override;

private:
    engine::Runtime& m_runtime;
    engine::InputSource* m_source = nullptr;
};
