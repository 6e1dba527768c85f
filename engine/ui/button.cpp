#include "engine/ui/button.h"

namespace engine {

void Button::click() {
    invokeAll(onClick);
    // A copy: a handler may add or drop handlers.
    const std::vector<std::function<void()>> handlers = clickHandlers;
    for (const auto& h : handlers) {
        if (h) {
            h();
        }
    }
}

void Button::onPointerClick(const PointerEvent& event) {
    if (isPrimaryPointer(event.pointerId)) {
        click();
    }
}

} // namespace engine
