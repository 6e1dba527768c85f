/*
 * Shows or hides the whole button list each frame from two stored values, so a tutorial change
 * made elsewhere takes effect without a call here.
 */
#include "rewards/RewardButtons.h"

#include "engine/scene/game_object.h"
#include "engine/store/save_store.h"

void RewardButtons::fields(engine::FieldVisitor& v) {
    v.field("buttons", buttons);
    v.field("fromStep", fromStep);
}

void RewardButtons::update() {
    const engine::SaveStore& store = engine::store();
    const bool taught =
        store.getInt("TutorialID", 0) >= fromStep || store.getInt("InitialToturial", 0) != 0;
    for (const auto& b : buttons) {
        setShown(b, taught);
    }
}
