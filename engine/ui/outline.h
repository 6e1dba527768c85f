#pragma once
// An outline drawn around the element's picture or text. The game shows and
// hides it by switching the component on and off.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <glm/glm.hpp>

namespace engine {

class Outline : public Script<Outline> {
public:
    glm::vec4 color{0.f, 0.f, 0.f, 0.5f}; // rgba 0..1
    glm::vec2 distance{1.f, -1.f};        // offset of the outline, canvas units

    void fields(FieldVisitor& v) override {
        v.field("color", color);
        v.field("distance", distance);
    }
};

} // namespace engine
