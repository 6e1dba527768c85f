#pragma once
// The player's own state: vitals, stage and progress, syringes and coins, the
// values of the tool in hand and the worn armour, and the double-experience
// boost. Every vital lives in the save store and is read through.
#include "engine/animation/animator.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/store/stored.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

#include <cstdint>
#include <string>

class Item;

class PlayerInformation : public engine::Script<PlayerInformation> {
public:
    // Stored properties: each read and write goes to the store.
    engine::StoredFloat hp{"player_hp", 100.f};
    engine::StoredFloat food{"player_food", 100.f};
    engine::StoredFloat water{"player_water", 100.f};
    engine::StoredFloat progress{"player_progress", 0.f}; // money toward the stage goal
    engine::StoredInt id_level{"id_level", 0};            // stage from 0, shown as + 1
    engine::StoredInt level{"player_level", 1};
    engine::StoredInt exp{"player_exp", 0};
    engine::StoredInt syringe{"syringe", 0};
    engine::StoredInt coins{"coins", 0};
    // Stage goal: id_level * 50 + 100, in 64-bit integers: a huge stored stage
    // must not wrap into a negative goal.
    float need_progress() const {
        return static_cast<float>(static_cast<long long>(id_level) * 50 + 100);
    }

    // Scene values and state, in declaration order.
    // Filled by the value over 100, every frame.
    engine::Ref<engine::Image> hp_bar, food_bar, water_bar;
    // The held tool model's controller; the hotbar sets it, the action button
    // fires "hit" on it.
    engine::Ref<engine::Animator> Equipment_Anim;
    float damage = 10.f;       // to resource nodes per tool hit; the equipped tool's
    float damage_enemy = 10.f; // to enemies per tool hit
    static engine::Ref<PlayerInformation> instance;
    engine::Ref<engine::Slider> exp_bar;            // not driven by any script
    engine::Ref<engine::Text> level_text, exp_text; // not driven by any script
    engine::Ref<engine::Text> coins_text;
    engine::Ref<engine::Text> syr_text, syr_text2;
    engine::Ref<engine::Text> quest;
    engine::Ref<engine::GameObject> level_up_go;
    engine::Ref<engine::Text> level_info;
    int xp_boost = 1;  // 2 while the boost runs
    int need_xp = 100; // experience for one level
    engine::Ref<engine::GameObject> x2expVideo;
    engine::Ref<engine::Image> x2expFill;
    float timer_x2 = 0.f; // seconds left of the boost; not stored
    // Per second: food and water drain, and health goes while either is
    // empty. Taken from the settings at start (0 when the drain is off).
    float deltaFood = 0.f, deltaWater = 0.f, deltaHp = 0.f;
    engine::Ref<engine::GameObject> DiePanel;
    int armor_head = 0, armor_body = 0, armour_pants = 0;
    int armor = 0;                  // the total, per cent
    engine::Ref<Item> selectHotbar; // the item in use in the hand; the hotbar sets it
    engine::Ref<engine::GameObject> die_message, food_message, water_message;

    void afterAwake() override;
    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    // The slow drain of food and water, and the loss of health while either
    // is empty, over this frame's scaled time.
    void DrainVitals();
    void UpgrateLevel();
    void UpdateX2Exp();
    // Asks for the boost's video; only its reward starts the boost.
    void but_x2exp();
    void RewardX2();
    // Asks for the cure's video, or, with no syringe, says where one comes
    // from and asks for nothing.
    void but_cure();
    // Spends a syringe, never below 0.
    void RewardCure();
    void but_die();
    void ContinueLevel();

private:
    void takeDrainSettings();
    void refreshBars();
    void refreshDisplay();
    void refreshWarnings();

    // The texts of the last values shown: formatting numbers every frame
    // would cost more than the rest of the update.
    struct Display {
        bool valid = false;
        std::uint32_t progressBits = 0, needBits = 0; // bits: -0 and 0 read differently
        int syringe = 0, stage = 0;
        std::string culture;
        std::string quest, goal, syringes, stageText;
    };
    Display m_display;
};
