/*
 * Sells one bundle for coins. Valid is the single test of the bundle: start hides an offer that
 * fails it, and Buy asks again before touching the player's coins. Items go out through SaveSystem
 * as postbox deliveries, while syringes are added to the player directly.
 */
#include "rewards/ShopOffer.h"

#include "core/PlayerInformation.h"
#include "core/SaveSystem.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "inventory/ErrorSystem.h"
#include "rewards/PostboxController.h"

#include <algorithm>

void ShopOffer::fields(engine::FieldVisitor& v) {
    v.field("items", items);
    v.field("counts", counts);
    v.field("syringes", syringes);
    v.field("price", price);
}

bool ShopOffer::Valid() const {
    // The sizes are compared first because the loop indexes counts by the positions of items. Two
    // empty lists pass when syringes is above 0.
    if (items.size() != counts.size() || price < 0 || syringes < 0 ||
        (items.empty() && syringes == 0)) {
        return false;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (counts[i] < 1 || !SaveSystem::CatalogueItem(items[i])) {
            return false;
        }
    }
    return true;
}

void ShopOffer::start() {
    if (!Valid()) {
        // Bad content: the offer could take coins for nothing, so it is not shown.
        engine::logWarning("shop: offer \"" + gameObject().name() +
                           "\" cannot be delivered; hidden");
        gameObject().setActive(false);
    }
}

void ShopOffer::Buy() {
    PlayerInformation* player = PlayerInformation::instance.get();
    SaveSystem* save = SaveSystem::instance.get();
    if (!player || !save || !Valid()) {
        engine::logWarning("shop: offer \"" + gameObject().name() + "\" cannot be bought now");
        return;
    }
    if (player->coins < price) {
        if (ErrorSystem::instance) {
            ErrorSystem::instance->ErrorCoins();
        }
        return;
    }
    // Every refusal lies above this line, so a paid bundle is always handed out in full. With
    // items {3, 7} and counts {2, 1} it makes two deliveries, 3 times 2 and 7 times 1.
    player->coins -= price;
    for (std::size_t i = 0; i < items.size(); ++i) {
        save->AddPostbox(items[i], counts[i]);
    }
    if (syringes > 0) {
        player->syringe += syringes;
    }
    engine::log("shop: bought \"" + gameObject().name() + "\" for " + std::to_string(price));
}
