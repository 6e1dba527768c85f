#pragma once
// A breakable node in the world (a grass blade, a pebble, a twig): tool hits
// lower its hit points; when they run out it drops its pick-ups on the spot
// and hides. It keeps nothing in the store; its grass point does that.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <string>
#include <vector>

class GrassPoint;

class ResourcesItem : public engine::Script<ResourcesItem> {
public:
    // Scene values, in declaration order; the constructor sets nothing the
    // scene does not give.
    float hp = 0.f;     // hit points now; lowered by tool hits
    float hp_max = 0.f; // full hit points; the aim bar shows hp / hp_max
    // Drop templates, each copied once into the world when the node is felled.
    std::vector<engine::Ref<engine::GameObject>> resources;
    // What a tool hit on it sounds like: "hit_grass", "hit_soft", "hit_wood", "hit_stone".
    std::string hitSound = "hit_grass";
    // The grass point that owns the node, told at its load; none for a node
    // on its own. Not a scene value.
    engine::Ref<GrassPoint> point;

    void update() override;
    void fields(engine::FieldVisitor& v) override;

private:
    void Fell();
};
