#pragma once
// What the world save keeps of a placed building object: its kind (an index
// into the save's building templates) and its hit points.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

class BuildElement : public engine::Script<BuildElement> {
public:
    // Scene values, in declaration order.
    int type_elements = 0;
    float hp = 100.f;
    float max_hp = 100.f;

    void fields(engine::FieldVisitor& v) override {
        v.field("type_elements", type_elements);
        v.field("hp", hp);
        v.field("max_hp", max_hp);
    }
};
