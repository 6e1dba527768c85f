/*
 * Toggles the shop window, or opens it on one panel; an id outside the list hides every panel but
 * still shows the window.
 */
#include "rewards/ShopController.h"

#include "engine/scene/game_object.h"

void ShopController::fields(engine::FieldVisitor& v) {
    v.field("panel", panel);
    v.field("shop", shop);
}

void ShopController::ShopActive() {
    if (shop) {
        shop->setActive(!shop->activeSelf());
    }
}

void ShopController::OpenPanel(int id) {
    for (std::size_t i = 0; i < panel.size(); ++i) {
        setShown(panel[i], static_cast<int>(i) == id);
    }
    setShown(shop, true);
}
