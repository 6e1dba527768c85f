#pragma once
// Marks an object as holding a loot storage; the scene may carry it, and no
// script reads it.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

class LootContainer : public engine::Script<LootContainer> {
public:
    int idBox = 0;
    bool lootBox = false;

    void fields(engine::FieldVisitor& v) override;
};
