#include "core/GameController.h"

#include "core/AimRay.h"
#include "core/DoorSystem.h"
#include "core/PlayerInformation.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/rect_transform.h"
#include "inventory/Inventory.h"
#include "world/BoxController.h"
#include "world/BoxWithLoot.h"
#include "world/EnemyController.h"
#include "world/LootBox.h"
#include "world/ResourcesItem.h"

#include <algorithm>
#include <cmath>

using engine::setShown;

void GameController::fields(engine::FieldVisitor& v) {
    v.field("inv", inv);
    v.field("buttonTap", buttonTap);
    v.field("buttonFight", buttonFight);
    v.field("buttonAim", buttonAim);
    v.field("hp_bar", hp_bar);
    v.field("hp_bar_line", hp_bar_line);
    v.field("take", take);
    v.field("icon_attack", icon_attack);
    v.field("icon_take", icon_take);
    v.field("but_take", but_take);
    v.field("lootBox", lootBox);
    v.field("sec", sec);
    v.field("actionRoll", actionRoll);
}

Inventory* GameController::inventory() const {
    return inv ? inv.get() : Inventory::instance.get();
}

LootBox* GameController::popup() const {
    return lootBox ? lootBox.get() : LootBox::instance.get();
}

void GameController::start() {
    if (!hp_bar_line || m_ghost) {
        return;
    }
    // Inside the fill's rectangle (the whole bar), covering only the part
    // past the fill, so it never lies over what the fill draws.
    engine::GameObject& line = hp_bar_line->gameObject();
    engine::GameObject* ghost = engine::scene().createObject(line.name() + "Ghost", &line);
    auto* r = ghost->addComponent<engine::RectTransform>();
    r->anchorMin = {1.f, 0.f};
    r->anchorMax = {1.f, 1.f};
    r->sizeDelta = {0.f, 0.f};
    auto* image = ghost->addComponent<engine::Image>();
    image->color = glm::vec4(1.f, 0.93f, 0.75f, 0.85f);
    image->raycastTarget = false;
    m_ghost = image;
    ghost->setActive(false);
}

void GameController::showFill(const engine::GameObject& target, float fill) {
    hp_bar_line->setFillAmount(fill);
    engine::Image* ghost = m_ghost.get();
    if (!ghost) {
        return;
    }
    fill = hp_bar_line->fillAmount();
    const float dt = engine::time().deltaTime;
    if (m_ghostTarget.get() != &target || fill >= m_ghostLevel) {
        m_ghostLevel = fill; // a new target, or one that healed
    } else {
        // Eases down, quick at first; never slower than a bar a second.
        const float gap = m_ghostLevel - fill;
        const float step = std::max(gap * (1.f - std::exp(-5.f * dt)), dt);
        m_ghostLevel = std::max(fill, m_ghostLevel - step);
    }
    m_ghostTarget = const_cast<engine::GameObject*>(&target);
    if (auto* r = ghost->gameObject().getComponent<engine::RectTransform>()) {
        r->anchorMin.x = fill;
        r->anchorMax.x = m_ghostLevel;
    }
    ghost->gameObject().setActive(m_ghostLevel > fill);
}

void GameController::update() {
    aim();
    // The action button's key, for a player on a keyboard: with the mouse
    // turning the view there is no pointer to press the button with.
    if (engine::input().keyPressed(kActionKey)) {
        button_fight();
    }
}

void GameController::aim() {
    // The icons show what the button meant last frame.
    setShown(icon_attack, !take);
    setShown(icon_take, take);

    engine::RaycastHit hit;
    if (!inventory::CastScreenCentre(kAimReach, hit)) {
        aimAtNothing();
        return;
    }
    take = false;
    engine::GameObject& target = *hit.gameObject();
    if (target.compareTag("Loot")) {
        setShown(buttonTap, true);
        setShown(buttonAim, true);
        setShown(but_take, true);
        take = true;
        noBox();
    } else if (target.compareTag("Resources")) {
        setShown(buttonFight, true);
        setShown(buttonAim, true);
        setShown(hp_bar, true);
        setShown(but_take, false);
        const ResourcesItem* node = target.getComponent<ResourcesItem>();
        if (node && hp_bar_line) {
            // Out of 0..1 the bar simply shows empty or full.
            showFill(target, node->hp_max != 0.f ? node->hp / node->hp_max : 0.f);
        }
        noBox();
    } else if (target.compareTag("Enemy")) {
        aimAtEnemy(target);
        noBox();
    } else if (target.compareTag("Door")) {
        doorRoll(target);
        noBox();
    } else if (target.compareTag("Recycle")) {
        setShown(buttonTap, true);
        setShown(buttonAim, true);
        setShown(but_take, false);
        take = true;
        noBox();
    } else if (target.compareTag("LootBox")) {
        setShown(buttonAim, false);
        LootBox* box = popup();
        // A box emptied this frame is going away; it is no box to open.
        if (box && !box->box && !target.destroyPending()) {
            box->box = target.getComponent<BoxWithLoot>();
        }
        setShown(but_take, false);
    } else {
        aimAtNothing();
    }
}

void GameController::aimAtEnemy(engine::GameObject& target) {
    const EnemyController* enemy = target.getComponent<EnemyController>();
    if (!enemy) {
        enemy = target.getComponentInParent<EnemyController>();
    }
    if (enemy && enemy->hp <= 0.f && BoxController::HoldsItems(enemy->id_box)) {
        // What it left is taken like a loose item, through the box panel.
        setShown(buttonTap, true);
        setShown(buttonAim, true);
        setShown(but_take, false);
        take = true;
        return;
    }
    setShown(buttonFight, true);
    setShown(buttonAim, true);
    setShown(hp_bar, true);
    setShown(but_take, false);
    if (enemy && hp_bar_line) {
        showFill(target, enemy->hp / EnemyController::kFullHp);
    }
}

void GameController::noBox() {
    if (LootBox* box = popup()) {
        box->box = nullptr;
    }
}

void GameController::aimAtNothing() {
    setShown(buttonTap, false);
    setShown(buttonAim, false);
    setShown(buttonFight, false);
    setShown(but_take, false);
    setShown(hp_bar, false);
    setShown(actionRoll, false);
    noBox();
    sec = 0.f;
    take = false;
    if (Inventory* i = inventory()) {
        i->Action = false;
    }
}

void GameController::doorRoll(engine::GameObject& door) {
    Inventory* i = inventory();
    if (!i || !i->Action) {
        take = true;
        setShown(buttonTap, true);
        setShown(buttonAim, true);
        setShown(but_take, false);
        setShown(actionRoll, false);
        return;
    }
    setShown(actionRoll, true);
    if (sec < kDoorRollTime) {
        sec += engine::time().deltaTime;
        if (actionRoll) {
            actionRoll->setFillAmount(sec);
        }
        return;
    }
    if (engine::GameObject* hinge = door.parent()) {
        if (DoorSystem* system = hinge->getComponent<DoorSystem>()) {
            system->UseDoor();
        }
    }
    i->Action = false;
    sec = 0.f;
}

void GameController::button_fight() {
    if (take) {
        if (Inventory* i = inventory()) {
            i->button_take();
        }
        return;
    }
    PlayerInformation* player = PlayerInformation::instance.get();
    engine::Animator* tool = player ? player->Equipment_Anim.get() : nullptr;
    // A tool model out of the hand cannot swing; a trigger left on it would
    // fire a swing the moment the tool is taken up again.
    if (tool && tool->gameObject().activeInHierarchy()) {
        tool->setTrigger("hit");
        engine::audio().play("swing");
    }
}
