#pragma once
// A text label. Drawing comes with the renderer; the label holds its state.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <glm/glm.hpp>
#include <string>

namespace engine {

class Text : public Script<Text> {
public:
    std::string text;
    float fontSize = 36.f; // pixels at the 1920x1080 reference resolution
    glm::vec4 color{1.f};  // rgba 0..1
    int alignment = 0;     // 0 left, 1 centre, 2 right
    // Labels let presses through to what lies under them unless asked.
    bool raycastTarget = false;

    void fields(FieldVisitor& v) override {
        v.field("text", text);
        v.field("fontSize", fontSize);
        v.field("color", color);
        v.field("alignment", alignment);
        v.field("raycastTarget", raycastTarget);
    }
};

} // namespace engine
