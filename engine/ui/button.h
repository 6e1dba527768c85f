#pragma once
// A button: a click (press and release over it, by a touch or the left mouse
// button) runs its bound actions in their order, then the handlers that
// scripts added. Switched off, it takes no clicks. While it is held its image
// darkens, so a press shows before the release; a click that reaches a
// handler is heard ("click").
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/actions.h"
#include "engine/ui/pointer.h"

#include <functional>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Button : public Script<Button>,
               public PointerClickHandler,
               public PointerDownHandler,
               public PointerUpHandler {
public:
    std::vector<ActionBinding> onClick; // scene data "onClick": [ { target, call, arg } ]
    // Not copied with templates: a handler belongs to the script that added it.
    std::vector<std::function<void()>> clickHandlers;
    float pressedTint = 0.75f; // the image's colour is scaled by this while held

    Button() = default;
    Button(const Button& other)
        : Script<Button>(other), onClick(other.onClick), pressedTint(other.pressedTint) {}

    // What a click does.
    void click();
    bool pressed() const { return m_pressed; }

    void onPointerClick(const PointerEvent& event) override;
    void onPointerDown(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;
    void onDisable() override;

    void fields(FieldVisitor& v) override {
        v.field("onClick", onClick);
        v.field("pressedTint", pressedTint);
    }

private:
    void release();

    bool m_pressed = false;
    int m_pointer = 0;
    glm::vec4 m_restColor{1.f};
    glm::vec4 m_heldColor{1.f};
};

} // namespace engine
