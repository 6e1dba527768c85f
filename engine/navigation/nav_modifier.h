#pragma once
// Keeps agents out of a volume: the navigation mesh leaves out the bounds of
// its object's collider (a trigger too, such as water), or its own box when
// the object has no collider or useBox is set. Read when the mesh is built.
#include "engine/bounds.h"
#include "engine/scene/component.h"

#include <glm/glm.hpp>

namespace engine {

class NavMeshModifier : public Script<NavMeshModifier> {
public:
    // Scene values.
    bool notWalkable = true;
    bool useBox = false;
    glm::vec3 center{0.f}; // own box, in the object's local space
    glm::vec3 size{1.f};

    // The world-space volume left out of the mesh.
    Bounds volume() const;

    void fields(FieldVisitor& v) override;
};

} // namespace engine
