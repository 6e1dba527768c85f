#pragma once
// A button: a click (press and release over it, by a touch or the left mouse
// button) runs its bound actions in their order, then the handlers that
// scripts added. Switched off, it takes no clicks.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/actions.h"
#include "engine/ui/pointer.h"

#include <functional>
#include <vector>

namespace engine {

class Button : public Script<Button>, public PointerClickHandler {
public:
    std::vector<ActionBinding> onClick; // scene data "onClick": [ { target, call, arg } ]
    // Not copied with templates: a handler belongs to the script that added it.
    std::vector<std::function<void()>> clickHandlers;

    Button() = default;
    Button(const Button& other) : Script<Button>(other), onClick(other.onClick) {}

    // What a click does.
    void click();
    void onPointerClick(const PointerEvent& event) override;

    void fields(FieldVisitor& v) override { v.field("onClick", onClick); }
};

} // namespace engine
