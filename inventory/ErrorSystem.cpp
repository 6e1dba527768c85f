/*
 * Shows the game's error messages by switching on panels from the scene's list, reached by other
 * scripts through the shared instance. Fixed messages pick a panel by index, while free text goes
 * through ErrorCustom; nothing here hides a panel again.
 */
#include "inventory/ErrorSystem.h"

#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/store/stored.h"
#include "inventory/Inventory.h"

engine::Ref<ErrorSystem> ErrorSystem::instance;

namespace {
// Positions in the scene's errors list, so reordering that list changes which message appears.
constexpr int kFullHandPanel = 0;
constexpr int kCoinsPanel = 2;
constexpr int kSyringesPanel = 3;
constexpr int kTextPanel = 4;
} // namespace

void ErrorSystem::afterAwake() {
    // Not taken by a copy that its own creation removes (the engine skips those).
    instance = this;
}

void ErrorSystem::fields(engine::FieldVisitor& v) {
    v.field("errors", errors);
    v.field("customTextError", customTextError);
}

void ErrorSystem::showPanel(int index) {
    const auto i = static_cast<std::size_t>(index);
    // A list too short or an empty entry ends in a warning; a negative index turns huge in the
    // cast and fails the same test.
    if (i < errors.size() && errors[i]) {
        errors[i]->setActive(true);
    } else {
        engine::logWarning("ErrorSystem: no message panel " + std::to_string(index));
    }
}

void ErrorSystem::ErrorCustom(const std::string& errorText) {
    if (customTextError) {
        customTextError->text = errorText;
    }
    showPanel(kTextPanel);
}

void ErrorSystem::ErrorSlot() {
    const int unlocked = Inventory::instance ? Inventory::instance->OpenSlots()
                                             : static_cast<int>(engine::StoredInt("open_slots"));
    // The full-hand panel offers unlocking a slot while there are some left.
    if (unlocked <= 2) {
        // Up to 2 unlocked slots open this panel; from 3 on the plain text appears.
        showPanel(kFullHandPanel);
    } else {
        ErrorCustom("You haven't enough free slots");
    }
}

void ErrorSystem::ErrorCoins() {
    showPanel(kCoinsPanel);
}

void ErrorSystem::ErrorSyringes() {
    showPanel(kSyringesPanel);
}
