#include "core/PlayerInformation.h"

#include "core/SaveSystem.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/text/text.h"
#include "inventory/ErrorSystem.h"
#include "inventory/Inventory.h"
#include "services/VideoButton.h"
#include "world/LootController.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

engine::Ref<PlayerInformation> PlayerInformation::instance;

namespace {
// A number setting as JSON writes it ("4", "0.5", "1e-05"); the fallback
// when it is absent or not a finite number of 0 or more.
float rateSetting(const char* key, float fallback) {
    const std::string text = engine::runtime().setting(key);
    float value = 0.f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value) || value < 0.f) {
        if (!text.empty()) {
            engine::logWarning(std::string("setting ") + key + " \"" + text +
                               "\" is not a rate of 0 or more; using " +
                               engine::text::formatFloat(fallback));
        }
        return fallback;
    }
    return value;
}

// Lowers a stored vital by the amount, no further than 0, and writes only a
// value that changed.
void lower(engine::StoredFloat& vital, float amount) {
    const float now = vital;
    if (amount <= 0.f || now <= 0.f) {
        return;
    }
    const float next = std::max(now - amount, 0.f);
    if (next != now) {
        vital = next;
    }
}

void setLabel(const engine::Ref<engine::Text>& label, const std::string& text) {
    // A copy into the label's own buffer: no allocation once it is big enough.
    if (label && label->text != text) {
        label->text = text;
    }
}
// The saved slots and position go with a life or a stage: the reloaded scene
// starts the player at its start with empty hands, and the one-of-a-kind
// pick-ups (the starting axe among them) lie at their spots again.
void clearWorldSave() {
    if (SaveSystem* save = SaveSystem::instance.get()) {
        save->ClearInventory();
        save->ClearlayerPosition();
    }
    LootController::ForgetTakenLoot();
}
} // namespace

void PlayerInformation::afterAwake() {
    // Not taken by a copy that its own creation removes (the engine skips those).
    instance = this;
}

void PlayerInformation::start() {
    // Stored values that would break the rules that read them every frame.
    for (engine::StoredFloat* value : {&hp, &food, &water, &progress}) {
        if (!std::isfinite(value->get())) {
            engine::logWarning(value->key() + " is not a finite number; set to " +
                               engine::text::formatFloat(value->defaultValue()));
            *value = value->defaultValue();
        }
    }
    if (id_level < 0) {
        engine::logWarning("id_level " + std::to_string(id_level) + " is negative; set to 0");
        id_level = 0;
    }
    takeDrainSettings();
    refreshBars();
}

void PlayerInformation::takeDrainSettings() {
    if (engine::runtime().setting("vitals_drain") != "true") {
        deltaFood = deltaWater = deltaHp = 0.f;
        return;
    }
    deltaFood = rateSetting("food_drain_per_minute", 0.f) / 60.f;
    deltaWater = rateSetting("water_drain_per_minute", 0.f) / 60.f;
    deltaHp = rateSetting("empty_hp_loss_per_minute", 0.f) / 60.f;
}

void PlayerInformation::fields(engine::FieldVisitor& v) {
    v.field("hp_bar", hp_bar);
    v.field("food_bar", food_bar);
    v.field("water_bar", water_bar);
    v.field("damage", damage);
    v.field("damage_enemy", damage_enemy);
    v.field("exp_bar", exp_bar);
    v.field("level_text", level_text);
    v.field("exp_text", exp_text);
    v.field("coins_text", coins_text);
    v.field("syr_text", syr_text);
    v.field("syr_text2", syr_text2);
    v.field("quest", quest);
    v.field("level_up_go", level_up_go);
    v.field("level_info", level_info);
    v.field("xp_boost", xp_boost);
    v.field("need_xp", need_xp);
    v.field("x2expVideo", x2expVideo);
    v.field("x2expFill", x2expFill);
    v.field("deltaFood", deltaFood);
    v.field("deltaWater", deltaWater);
    v.field("deltaHp", deltaHp);
    v.field("DiePanel", DiePanel);
    v.field("armor_head", armor_head);
    v.field("armor_body", armor_body);
    v.field("armour_pants", armour_pants);
    v.field("die_message", die_message);
    v.field("food_message", food_message);
    v.field("water_message", water_message);
}

void PlayerInformation::update() {
    DrainVitals();
    refreshBars();
    refreshDisplay();
    refreshWarnings();
    if (progress >= need_progress() && level_up_go && !level_up_go->activeSelf()) {
        level_up_go->setActive(true);
    }
    UpgrateLevel();
    UpdateX2Exp();
    armor = armor_head + armor_body + armour_pants;
}

void PlayerInformation::DrainVitals() {
    // Scaled time: nothing drains while the world is held (time scale 0).
    const float dt = engine::time().deltaTime;
    if (dt <= 0.f) {
        return;
    }
    lower(food, deltaFood * dt);
    lower(water, deltaWater * dt);
    if (deltaHp > 0.f && (food <= 0.f || water <= 0.f)) {
        lower(hp, deltaHp * dt);
    }
}

void PlayerInformation::refreshBars() {
    const std::pair<engine::Image*, float> bars[] = {
        {hp_bar.get(), hp}, {food_bar.get(), food}, {water_bar.get(), water}};
    for (const auto& [bar, value] : bars) {
        if (bar) {
            bar->setFillAmount(std::isfinite(value) ? value / 100.f : 0.f);
        }
    }
}

void PlayerInformation::refreshDisplay() {
    using engine::text::formatFloat;
    using engine::text::formatInt;
    const float shownProgress = progress;
    const float need = need_progress();
    const int syringes = syringe;
    const int stage = id_level;
    Display& d = m_display;
    const std::uint32_t progressBits = std::bit_cast<std::uint32_t>(shownProgress);
    const std::uint32_t needBits = std::bit_cast<std::uint32_t>(need);
    if (!d.valid || d.progressBits != progressBits || d.needBits != needBits ||
        d.syringe != syringes || d.stage != stage || d.culture != engine::text::culture()) {
        d.valid = true;
        d.progressBits = progressBits;
        d.needBits = needBits;
        d.syringe = syringes;
        d.stage = stage;
        d.culture = engine::text::culture();
        d.goal = formatFloat(shownProgress) + "/" + formatFloat(need) + "$";
        d.quest = "Progress: " + d.goal;
        d.syringes = formatInt(syringes);
        d.stageText = formatInt(stage < std::numeric_limits<int>::max() ? stage + 1 : stage);
    }
    // Every frame: a label that something else wrote shows the values again.
    setLabel(quest, d.quest);
    setLabel(coins_text, d.goal);
    setLabel(syr_text, d.syringes);
    setLabel(syr_text2, d.syringes);
    setLabel(level_info, d.stageText);
}

void PlayerInformation::refreshWarnings() {
    // At most one warning; food wins over water.
    if (food <= 0 && water <= 0) {
        engine::setShown(die_message, true);
        engine::setShown(food_message, false);
        engine::setShown(water_message, false);
    } else if (food <= 30) {
        engine::setShown(die_message, false);
        engine::setShown(food_message, true);
        engine::setShown(water_message, false);
    } else {
        engine::setShown(die_message, false);
        engine::setShown(food_message, false);
        engine::setShown(water_message, water <= 30);
    }
}

void PlayerInformation::UpgrateLevel() {
    if (exp >= need_xp) {
        // Saturating: a damaged stored level or experience never wraps.
        exp -= need_xp;
        level += 1;
    }
}

void PlayerInformation::UpdateX2Exp() {
    if (timer_x2 > 0.f) {
        timer_x2 -= engine::time().deltaTime;
        if (x2expFill) {
            x2expFill->setFillAmount(timer_x2 / 120.f);
        }
        engine::setShown(x2expVideo, false);
        xp_boost = 2;
    } else {
        if (x2expFill) {
            x2expFill->setFillAmount(0.f);
        }
        engine::setShown(x2expVideo, true);
        xp_boost = 1;
    }
}

void PlayerInformation::but_x2exp() {
    RequestRewardedVideo("rewardX2");
}

void PlayerInformation::RewardX2() {
    if (timer_x2 <= 0.f) {
        timer_x2 = 120.f;
    }
}

void PlayerInformation::but_cure() {
    // The cure spends a syringe: without one, the player is told where one
    // comes from, and no video is asked for.
    if (syringe <= 0) {
        if (ErrorSystem* errors = ErrorSystem::instance.get()) {
            errors->ErrorSyringes();
        } else {
            engine::logWarning("no syringe to cure with, and no ErrorSystem to say so");
        }
        return;
    }
    RequestRewardedVideo("CureReward");
}

void PlayerInformation::RewardCure() {
    hp = 100.f;
    food = 100.f;
    water = 100.f;
    engine::setShown(DiePanel, false);
    engine::time().timeScale = 1.f;
    // A count of things held never goes below 0. A reward that arrives with
    // none left (a repeated notification) still cures: the video was watched.
    const int held = syringe;
    if (held <= 0) {
        engine::log("cure with no syringe left");
    }
    syringe = std::max(held - 1, 0);
}

void PlayerInformation::but_die() {
    hp = 100.f;
    food = 100.f;
    water = 100.f;
    progress = 0.f;
    if (Inventory* inventory = Inventory::instance.get()) {
        inventory->open_slots = 0;
    } else {
        engine::store().setInt("open_slots", 0);
    }
    clearWorldSave();
    engine::time().timeScale = 1.f;
    engine::scene().requestLoad(1);
}

void PlayerInformation::ContinueLevel() {
    hp = 100.f;
    food = 100.f;
    water = 100.f;
    id_level += 1;
    progress = 0.f;
    clearWorldSave(); // the unlocked hand slots stay
    engine::time().timeScale = 1.f;
    engine::scene().requestLoad(1);
}
