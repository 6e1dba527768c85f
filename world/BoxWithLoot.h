#pragma once
// A loot box lying in the world (tag "LootBox"). It opens after a wait on the
// wall clock; the first opening draws its contents from `loots` into its
// loot storage `id_box`, and every opening shows that storage in the box
// panel.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <string>
#include <vector>

class Item;

class BoxWithLoot : public engine::Script<BoxWithLoot> {
public:
    // Scene values and state, in declaration order.
    std::string OpenTime;                 // end of the opening wait; "" = not started
    int type_box = 0;                     // index into the world save's loot-box templates
    std::vector<engine::Ref<Item>> loots; // what the box can hold
    int countLootinBox = 0;               // picks from loots
    int id_box = 0;                       // loot-storage number
    std::vector<engine::Ref<Item>> items; // the picks, once made

    void start() override;
    void fields(engine::FieldVisitor& v) override;

    void OpenBox();
    // The most picks a box may hold: the storage's slots and the panel's
    // open ones.
    static int LootLimit();
};
