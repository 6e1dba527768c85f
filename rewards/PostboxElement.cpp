#include "rewards/PostboxElement.h"

#include "core/SaveSystem.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/text/text.h"
#include "inventory/ErrorSystem.h"
#include "inventory/Inventory.h"
#include "inventory/Item.h"
#include "rewards/PostboxController.h"

#include <algorithm>

void PostboxElement::fields(engine::FieldVisitor& v) {
    v.field("icon", icon);
    v.field("name", name);
    v.field("count_text", count_text);
    v.field("id_obj", id_obj);
    v.field("id_post", id_post);
    v.field("count", count);
}

void PostboxElement::Show() {
    const Item* kind = SaveSystem::CatalogueItem(id_obj);
    if (count_text) {
        count_text->text = engine::text::formatInt(count);
    }
    if (name && kind) {
        name->text = kind->name_item;
    }
    if (icon && kind) {
        icon->sprite = kind->itemSprite;
    }
}

void PostboxElement::Claim() {
    // The store decides, not this entry: an entry listed twice (Open without
    // Close) or already claimed delivers nothing.
    const auto waiting = PostboxController::ReadDelivery(id_post);
    if (!waiting || waiting->id_obj != id_obj) {
        engine::log("postbox: delivery " + std::to_string(id_post) + " is no longer waiting");
        engine::scene().destroy(&gameObject());
        return;
    }
    count = waiting->count;
    Inventory* inventory = Inventory::instance.get();
    if (!inventory || inventory->CheckFreeSlots() < 1) {
        if (ErrorSystem::instance) {
            ErrorSystem::instance->ErrorSlot();
        }
        return;
    }
    const Item* kind = SaveSystem::CatalogueItem(id_obj);
    if (!kind) {
        return; // ReadDelivery has checked the kind
    }
    // One stack per claim: a delivery above the kind's largest stack gives a
    // full stack and keeps the rest waiting, so no unit is lost.
    const int given = std::min(count, std::max(kind->maxStackSize, 1));
    engine::GameObject* copy = engine::scene().instantiate(kind->gameObject());
    Item* item = copy->getComponent<Item>();
    item->amountInStack = given;
    inventory->AddItem(item, nullptr);
    if (!copy->parent()) {
        // No hand slot took it (it has shown ErrorSlot): the delivery waits.
        engine::scene().destroy(copy);
        return;
    }
    engine::SaveStore& store = engine::store();
    const std::string key = PostboxController::ElementKey(id_post);
    if (given < count) {
        count -= given;
        store.setText(key, engine::text::formatInt(id_obj) + "/" + engine::text::formatInt(count));
        Show();
        return;
    }
    store.setText(key, "null");
    store.setInt("ActivePostBoxCount", std::max(store.getInt("ActivePostBoxCount", 0) - 1, 0));
    engine::scene().destroy(&gameObject());
}
