#pragma once
// What an object looks like: one of the built-in meshes, its size and colour.
// Drawing belongs to the app's renderer; the component only describes the
// shape, so that the game can ask for its world bounds headless.
#include "engine/bounds.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <glm/glm.hpp>
#include <string>

namespace engine {

class MeshRenderer : public Script<MeshRenderer> {
public:
    // "box", "sphere", "cylinder", "capsule", "cone", "plane", "blade"
    std::string mesh = "box";
    glm::vec3 size{1.f}; // local extent of the mesh before the object's scale
    glm::vec3 center{0.f};
    glm::vec4 color{1.f};
    // A picture of data/textures (by name, without ".png") tinted by color,
    // repeated `tiling` times across the mesh; "" is plain colour.
    std::string texture;
    glm::vec2 tiling{1.f};

    // The world-space box around the mesh as the object's transform places it.
    Bounds bounds() const;

    void fields(FieldVisitor& v) override {
        v.field("mesh", mesh);
        v.field("size", size);
        v.field("center", center);
        v.field("color", color);
        v.field("texture", texture);
        v.field("tiling", tiling);
    }
};

void registerRenderComponents(class ComponentRegistry& registry);

} // namespace engine
