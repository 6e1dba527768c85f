#include "app/ModalKeyGate.h"

#include "engine/scene/runtime.h"
#include "engine/ui/canvas.h"

#include <algorithm>

void ModalKeyGate::poll(engine::InputEvents& out, long long frame) {
    const std::size_t first = out.size();
    if (m_source) {
        m_source->poll(out, frame);
    }
    if (!engine::Canvas::modalShown(m_runtime.scene)) {
        return;
    }
    // Key and button releases still pass: a key let go under the panel must
    // not stay held after it. Escape and the back key pass too: they are how
    // a panel (an ad, the pause menu) is closed.
    out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                             [](const engine::InputEvent& e) {
                                 if (e.type == engine::InputEventType::KeyDown) {
                                     return e.key != engine::Key::Escape &&
                                            e.key != engine::Key::Back;
                                 }
                                 return e.type == engine::InputEventType::ButtonDown;
                             }),
              out.end());
    for (int k = 1; k < static_cast<int>(engine::Key::Count); ++k) {
        const auto key = static_cast<engine::Key>(k);
        if (m_runtime.input.keyHeld(key)) {
            out.push_back(engine::InputEvent::keyUp(key));
        }
    }
}
