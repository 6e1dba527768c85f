/*
 * Grants a random world object for a rewarded video and spaces the grants by a stored countdown.
 * start repairs the stored seconds, update counts them down and switches the control, but_gift
 * merely asks for the video, and RewardGift restarts the countdown and places the copy. The count
 * lives in the store, so a restart resumes it instead of clearing it.
 */
#include "rewards/RandomGift.h"

#include "core/SaveSystem.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "inventory/Item.h"
#include "rewards/StoreChecks.h"
#include "services/VideoButton.h"

#include <algorithm>

engine::Ref<RandomGift> RandomGift::instance;

namespace {
constexpr const char* kOwner = "RandomGift";
}

void RandomGift::afterAwake() {
    instance = this;
}

void RandomGift::fields(engine::FieldVisitor& v) {
    v.field("gift", gift);
    v.field("loots", loots);
    v.field("spawnObj", spawnObj);
    v.field("one_sec", one_sec);
}

void RandomGift::start() {
    // Comes before the first read, so that left is a real int, or the default 0 when the key is
    // missing or was just dropped.
    rewards::DropUnlessInt(timer.key(), kOwner);
    const int left = timer;
    if (left < 0 || left > kCooldownSeconds) {
        // A stored 900 is held to 5 and a stored -3 to 0.
        timer = std::clamp(left, 0, kCooldownSeconds);
        engine::logWarning(std::string(kOwner) + ": randomGiftTimer " + std::to_string(left) +
                           " is out of 0.." + std::to_string(kCooldownSeconds) + "; held to " +
                           std::to_string(static_cast<int>(timer)));
    }
}

void RandomGift::update() {
    if (timer <= 0) {
        if (engine::store().getInt("TutorialID", 0) >= kFirstStep) {
            setShown(gift, true);
        }
        return;
    }
    one_sec += engine::time().deltaTime;
    // One frame takes off at most one second, however long it was, and the fraction beyond it is
    // dropped.
    if (one_sec >= 1.f) {
        one_sec = 0.f;
        timer -= 1;
    }
    setShown(gift, false);
}

void RandomGift::but_gift() {
    RequestRewardedVideo("rewardGift");
}

void RandomGift::RewardGift() {
    timer = kCooldownSeconds;
    std::vector<engine::GameObject*> present;
    for (const auto& t : loots) {
        if (t) {
            present.push_back(t.get());
        }
    }
    if (present.empty() || !spawnObj) {
        engine::logWarning(std::string(kOwner) + ": no gift templates or no spot; nothing placed");
        return;
    }
    const engine::GameObject& chosen = *present[static_cast<std::size_t>(
        engine::random().range(0, static_cast<int>(present.size())))];
    engine::GameObject* copy = engine::scene().instantiate(chosen, spawnObj->transform().position(),
                                                           chosen.transform().localRotation);
    // Stored with the loose items in this frame: a granted gift outlives a restart.
    Item* item = copy->getComponent<Item>();
    // A template without an Item is still placed, but is not handed to KeepLoose.
    if (item) {
        if (SaveSystem* save = SaveSystem::instance.get()) {
            save->KeepLoose(item);
        }
    }
    engine::log(std::string(kOwner) + ": placed " + copy->name());
}
