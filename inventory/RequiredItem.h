#pragma once
// One ingredient of a recipe: plain data listed in the recipe entry.
#include "engine/scene/fields.h"

struct RequiredItem {
    int itemID = 0;       // kind of item
    int amountNeeded = 0; // units one run takes; below 1 the recipe is refused

    void fields(engine::FieldVisitor& v) {
        v.field("itemID", itemID);
        v.field("amountNeeded", amountNeeded);
    }
};
