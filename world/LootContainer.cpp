/*
 * Hands the container's two scene values to the field visitor.
 */
#include "world/LootContainer.h"

void LootContainer::fields(engine::FieldVisitor& v) {
    v.field("idBox", idBox);
    v.field("lootBox", lootBox);
}
