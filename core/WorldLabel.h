#pragma once
// A label of the interface that stands over a thing in the world ("Recycling
// point" over the tub): every frame it is moved to where its target appears
// on the screen, and shown only while the target is in front of the eye and
// near enough to matter.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

namespace engine {
class Camera;
}

#include <glm/glm.hpp>

class WorldLabel : public engine::Script<WorldLabel> {
public:
    // Scene values, in declaration order.
    engine::Ref<engine::GameObject> target; // the thing in the world
    glm::vec3 offset{0.f, 1.f, 0.f};        // above the target's origin, world units
    float maxDistance = 25.f;               // from the eye, world units
    // The label's look (a plate and its text); moved and shown or hidden. It
    // is a child of this object, which stays shown so that it keeps running.
    engine::Ref<engine::GameObject> label;

    void lateUpdate() override;
    void fields(engine::FieldVisitor& v) override;

private:
    engine::Ref<engine::Camera> m_camera;
};
