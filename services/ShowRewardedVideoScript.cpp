/*
 * Pays out the reward that a button asked for once the advertising service reports it earned.
 * ShowRewardedVideoButtonClicked shows a video and keeps the button's tag in nameReward; the
 * service's Rewarded notification later reaches onAdEvent, which calls GetReward, and that looks
 * the tag up in kGrants and calls the object that gives the reward. With DevRun on, the grant
 * follows the click directly and no video is involved. start has to run before any notification
 * can arrive, since it registers the listener.
 */
#include "services/ShowRewardedVideoScript.h"

#include "core/AdminConvas.h"
#include "core/PlayerInformation.h"
#include "engine/log.h"
#include "engine/scene/runtime.h"
#include "engine/services/advertising.h"
#include "inventory/CraftSystem.h"
#include "inventory/Inventory.h"
#include "rewards/DailyLoginBonus.h"
#include "rewards/RandomGift.h"
#include "services/MyAppStart.h"
#include "world/BoxController.h"
#include "world/LootBox.h"

#include <string_view>

engine::Ref<ShowRewardedVideoScript> ShowRewardedVideoScript::instance;

namespace {

// Shared by the tags that PlayerInformation pays out; the member pointer says which of its methods
// to call. With pi null nothing is granted, and the warning names the tag that was lost.
void grantThrough(PlayerInformation* pi, void (PlayerInformation::*grant)(), std::string_view tag) {
    if (pi) {
        (pi->*grant)();
    } else {
        engine::logWarning("reward \"" + std::string(tag) + "\": no PlayerInformation to grant it");
    }
}

// One row of the dispatch table. The grants are lambdas without captures, so they convert to plain
// function pointers and the table can be constexpr. Rows that need an instance fetch it when the
// grant runs, and so notice if it is absent at that moment.
struct RewardGrant {
    const char* tag;
    void (*grant)(std::string_view tag);
};

// Compared in this order; the first equal tag grants. Any other text, "NO"
// among them, grants nothing.
constexpr RewardGrant kGrants[] = {
    {"rewardSlot",
     [](std::string_view tag) {
         if (Inventory* inventory = Inventory::instance.get()) {
             inventory->RewardSlots();
         } else {
             engine::logWarning("reward \"" + std::string(tag) + "\": no Inventory to grant it");
         }
     }},
    // To the panel that asked for the video; with none pending, the crafting panel.
    {"fastCraft", [](std::string_view) { GrantFastCraft(); }},
    {"rewardX2",
     [](std::string_view tag) {
         grantThrough(PlayerInformation::instance.get(), &PlayerInformation::RewardX2, tag);
     }},
    {"rewardGift",
     [](std::string_view tag) {
         if (RandomGift* gift = RandomGift::instance.get()) {
             gift->RewardGift();
         } else {
             engine::logWarning("reward \"" + std::string(tag) + "\": no RandomGift to grant it");
         }
     }},
    {"dailyReward",
     [](std::string_view tag) {
         if (DailyLoginBonus* daily = DailyLoginBonus::instance.get()) {
             daily->RewardDalyGift();
         } else {
             engine::logWarning("reward \"" + std::string(tag) +
                                "\": no DailyLoginBonus to grant it");
         }
     }},
    {"boxRewardTime",
     [](std::string_view tag) {
         if (LootBox* popup = LootBox::instance.get()) {
             popup->rewardTimeBox();
         } else {
             engine::logWarning("reward \"" + std::string(tag) + "\": no LootBox to grant it");
         }
     }},
    {"RewardVideoSlotBox",
     [](std::string_view tag) {
         if (BoxController* panel = BoxController::instance.get()) {
             panel->RewardVideoSlot();
         } else {
             engine::logWarning("reward \"" + std::string(tag) +
                                "\": no BoxController to grant it");
         }
     }},
    {"CureReward",
     [](std::string_view tag) {
         grantThrough(PlayerInformation::instance.get(), &PlayerInformation::RewardCure, tag);
     }},
};

} // namespace

void ShowRewardedVideoScript::afterAwake() {
    // Not taken by a copy that its own creation removes (the engine skips those).
    instance = this;
}

// The flag belongs to this script, so a missing service is warned about once here, however many
// methods ask for it.
engine::AdvertisingProvider* ShowRewardedVideoScript::service() {
    return adService(m_missingLogged, "ShowRewardedVideoScript", "no videos");
}

// The listener goes in before the load, so that a notification set off by the load itself is
// heard. Without a service neither step happens.
void ShowRewardedVideoScript::start() {
    engine::AdvertisingProvider* ads = service();
    if (!ads) {
        return;
    }
    // Owned by this script: a destroyed script hears nothing more.
    ads->listen(this, [this](const engine::AdEvent& e) { onAdEvent(e); });
    ads->loadRewardedVideo();
}

// A request that finds no service or no available video returns before nameReward is touched, so
// it cannot change what an earlier video grants.
void ShowRewardedVideoScript::ShowRewardedVideoButtonClicked(const std::string& name) {
    if (AdminConvas::DevRun()) {
        nameReward = name;
        GetReward();
        return;
    }
    engine::AdvertisingProvider* ads = service();
    if (!ads) {
        return;
    }
    if (!ads->isRewardedVideoAvailable()) {
        // The player may press again; nothing to tell them.
        engine::log("ads: no rewarded video available for \"" + name + "\"");
        return;
    }
    ads->showRewardedVideo();
    nameReward = name;
}

// The whole tag must match, case included: "CureReward" fails against seven rows and is granted by
// the eighth.
void ShowRewardedVideoScript::GetReward() {
    for (const RewardGrant& g : kGrants) {
        if (nameReward == g.tag) {
            engine::log("reward \"" + nameReward + "\"");
            g.grant(g.tag);
            return;
        }
    }
    engine::log("reward \"" + nameReward + "\": nothing to grant");
}

void ShowRewardedVideoScript::LoadDemandOnlyRewardedVideo() {
    if (engine::AdvertisingProvider* ads = service()) {
        ads->loadDemandOnlyRewardedVideo(kDemandOnlyInstance);
    }
}

void ShowRewardedVideoScript::ShowDemandOnlyRewardedVideo() {
    if (engine::AdvertisingProvider* ads = service()) {
        ads->showDemandOnlyRewardedVideo(kDemandOnlyInstance);
    }
}

void ShowRewardedVideoScript::onAdEvent(const engine::AdEvent& e) {
    // The listener hears the other ad families too; their notifications are dropped before the log
    // line.
    if (engine::adEventFamily(e.kind) != engine::AdFamily::Rewarded) {
        return;
    }
    engine::log(adEventLogLine(e));
    // The placement does not choose the reward; the last shown tag does.
    if (e.kind == engine::AdEventKind::Rewarded && e.instance.empty()) {
        // An empty instance marks the plain video. A Rewarded notification that carries an
        // instance, such as "0", is logged above but grants nothing and loads nothing.
        GetReward();
        if (engine::AdvertisingProvider* ads = service()) {
            ads->loadRewardedVideo();
        }
    }
}
