/*
 * Binds the reward classes and their button handlers to text names in two registries. The names
 * are plain strings that the compiler does not check against the classes, so renaming a class or
 * method in code leaves its registered name as it was, and whatever looks it up by that name keeps
 * working.
 */
#include "rewards/RewardScripts.h"

#include "engine/scene/component_registry.h"
#include "engine/ui/actions.h"
#include "rewards/CoinsLabel.h"
#include "rewards/DailyLoginBonus.h"
#include "rewards/PostboxController.h"
#include "rewards/PostboxElement.h"
#include "rewards/RandomGift.h"
#include "rewards/RewardButtons.h"
#include "rewards/ShopController.h"
#include "rewards/ShopOffer.h"
#include "rewards/TimerSystem.h"

void registerRewardScripts(engine::ComponentRegistry& registry) {
    registry.add<TimerSystem>("TimerSystem");
    registry.add<DailyLoginBonus>("DailyLoginBonus");
    registry.add<RandomGift>("RandomGift");
    registry.add<PostboxController>("PostboxController");
    registry.add<PostboxElement>("PostboxElement");
    registry.add<ShopController>("ShopController");
    registry.add<ShopOffer>("ShopOffer");
    registry.add<RewardButtons>("RewardButtons");
    registry.add<CoinsLabel>("CoinsLabel");
}

// OpenPanel takes an int, the index of the panel to show, unlike Claim or Buy.
// RandomGift::RewardGift is left out: the gift button reaches but_gift, which requests the video
// and grants nothing itself.
void registerRewardActions(engine::ActionRegistry& actions) {
    actions.add("DailyLoginBonus.button_getGift", &DailyLoginBonus::button_getGift);
    actions.add("DailyLoginBonus.button_getGiftReward", &DailyLoginBonus::button_getGiftReward);
    actions.add("DailyLoginBonus.button_activate", &DailyLoginBonus::button_activate);
    actions.add("RandomGift.but_gift", &RandomGift::but_gift);
    actions.add("PostboxController.Open", &PostboxController::Open);
    actions.add("PostboxController.Close", &PostboxController::Close);
    actions.add("PostboxElement.Claim", &PostboxElement::Claim);
    actions.add("ShopController.ShopActive", &ShopController::ShopActive);
    actions.add("ShopController.OpenPanel", &ShopController::OpenPanel);
    actions.add("ShopOffer.Buy", &ShopOffer::Buy);
}
