#pragma once
// Aim targeting and the action button. Every frame a ray from the camera
// through the screen centre decides what the display offers: taking (loose
// items, recycling points, doors, what a dead enemy left), a swing with the
// target's health bar (resource nodes, enemies), the loot-box popup, or
// nothing. The one action button takes or swings; a
// door needs the take action and then a second of aim (the door roll).
#include "engine/input/key.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/image.h"

class Inventory;
class LootBox;

class GameController : public engine::Script<GameController> {
public:
    static constexpr float kAimReach = 6.f;     // units
    static constexpr float kDoorRollTime = 1.f; // seconds of aim after the take action
    static constexpr engine::Key kActionKey = engine::Key::F; // presses the action button

    // Scene values and state, in declaration order.
    engine::Ref<Inventory> inv;                  // its Action is the door-roll request
    engine::Ref<engine::GameObject> buttonTap;   // the display's take button
    engine::Ref<engine::GameObject> buttonFight; // the display's fight button
    engine::Ref<engine::GameObject> buttonAim;   // shown with either of them
    engine::Ref<engine::GameObject> hp_bar;      // the target's health bar
    engine::Ref<engine::Image> hp_bar_line;      // its fill
    bool take = false;                           // the action button now means take
    engine::Ref<engine::GameObject> icon_attack; // action-button icons
    engine::Ref<engine::GameObject> icon_take;
    engine::Ref<engine::GameObject> but_take; // a second take button, loose items only
    engine::Ref<LootBox> lootBox;             // its box is the one under the crosshair
    float sec = 0.f;                          // door roll so far, seconds
    engine::Ref<engine::Image> actionRoll;    // the door-roll ring; its fill shows sec

    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    void button_fight();

    // The trailing part of the target bar: from the bar's fill up to where
    // it stood, falling to the fill over a moment after a hit, so the loss
    // stays visible. Made at start inside the bar's fill; none without one.
    engine::Image* ghostFill() const { return m_ghost.get(); }
    float ghostLevel() const { return m_ghostLevel; } // 0..1 of the bar

private:
    Inventory* inventory() const;
    LootBox* popup() const;
    void noBox(); // the popup's box to none
    void aimAtEnemy(engine::GameObject& target);
    void aim();
    void aimAtNothing();
    void doorRoll(engine::GameObject& door);
    void showFill(const engine::GameObject& target, float fill);

    engine::Ref<engine::Image> m_ghost;
    float m_ghostLevel = 0.f;
    engine::Ref<engine::GameObject> m_ghostTarget; // whose loss the ghost shows
};
