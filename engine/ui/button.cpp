#include "engine/ui/button.h"

#include "engine/audio/audio.h"
#include "engine/scene/game_object.h"
#include "engine/ui/image.h"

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
    if (!isPrimaryPointer(event.pointerId)) {
        return;
    }
    // A button that does nothing stays quiet, so a dead one does not sound alive.
    if (!onClick.empty() || !clickHandlers.empty()) {
        audio().play("click");
    }
    click();
}

void Button::onPointerDown(const PointerEvent& event) {
    if (!isPrimaryPointer(event.pointerId) || m_pressed) {
        return;
    }
    m_pressed = true;
    m_pointer = event.pointerId;
    if (Image* image = gameObject().getComponent<Image>()) {
        m_restColor = image->color;
        m_heldColor = glm::vec4(glm::vec3(image->color) * pressedTint, image->color.a);
        image->color = m_heldColor;
    }
}

void Button::onPointerUp(const PointerEvent& event) {
    if (m_pressed && event.pointerId == m_pointer) {
        release();
    }
}

void Button::onDisable() {
    release();
}

void Button::release() {
    if (!m_pressed) {
        return;
    }
    m_pressed = false;
    // A script that recoloured the button meanwhile (a click that marks it
    // chosen) keeps its colour; only the darkening is undone.
    if (Image* image = gameObject().getComponent<Image>(); image && image->color == m_heldColor) {
        image->color = m_restColor;
    }
}

} // namespace engine
