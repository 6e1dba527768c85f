#pragma once
// A headless piece of the game scene: a camera at the origin looking along
// +Z into a physics world, the player's manager, the inventory with five hand
// slots, the world save over those cells with a small item catalogue, and the
// aim with its display objects. Scene 1 is built from build(), so a reload
// (loadNow(1)) rebuilds it from the store alone.
#include "core/GameController.h"
#include "core/PlayerInformation.h"
#include "core/SaveSystem.h"
#include "core/ToolsController.h"
#include "engine/animation/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "inventory/HotbarSlots.h"
#include "inventory/Inventory.h"
#include "inventory/Item.h"
#include "inventory/Slot.h"
#include "support/GameFixture.h"

#include <functional>
#include <string>
#include <vector>

// The held tool's animation: idle, and a swing of 0.5 s whose blade lands
// at 0.25 s, when the tool hit is applied.
inline engine::AnimatorController swingController() {
    engine::AnimatorController c;
    c.defaultState = "Idle";
    c.triggers = {"hit"};
    engine::AnimationState idle;
    idle.name = "Idle";
    idle.loop = true;
    engine::AnimationState swing;
    swing.name = "Swing";
    swing.length = 0.5f;
    swing.events = {{ToolsController::kHitEvent, 0.25f}};
    c.states = {idle, swing};
    engine::AnimationTransition in;
    in.from = "Idle";
    in.to = "Swing";
    in.conditions = {{"hit", "trigger", 0.f}};
    engine::AnimationTransition out;
    out.from = "Swing";
    out.to = "Idle";
    out.hasExitTime = true;
    c.transitions = {in, out};
    return c;
}

class GameplayFixture : public GameFixture {
protected:
    static constexpr int kHandSlots = 5;
    static constexpr int kCatalogue = 10; // item ids 0..9

    GameplayFixture() {
        rt.addSystem(&physicsWorld);
        HotbarSlots::items.clear();
        scene.registerScene(1, [this](engine::Scene& s) { build(s); });
    }
    ~GameplayFixture() override {
        // Colliders leave the world while it still exists.
        scene.registerScene(-1, [](engine::Scene&) {});
        scene.loadNow(-1);
        HotbarSlots::items.clear();
    }

    // Loads scene 1 and runs its first frame (start-up included).
    void load() {
        scene.loadNow(1);
        step();
    }

    // A slot with its three fixed children: frame, icon (count box, label),
    // durability bar.
    engine::GameObject* makeSlot(engine::Scene& s, const std::string& name,
                                 engine::GameObject* parent) {
        engine::GameObject* o = s.createObject(name, parent);
        o->addComponent<engine::Image>();
        s.createObject("Frame", o)->setActive(false);
        engine::GameObject* icon = s.createObject("Icon", o);
        icon->addComponent<engine::Image>();
        engine::GameObject* box = s.createObject("CountBox", icon);
        box->addComponent<engine::Image>();
        s.createObject("Count", box)->addComponent<engine::Text>();
        engine::GameObject* bar = s.createObject("Durability", o);
        bar->addComponent<engine::Slider>();
        o->addComponent<Slot>()->hp_bar = bar;
        return o;
    }

    void build(engine::Scene& s) {
        camera = s.createObject("Camera");
        camera->addComponent<engine::Camera>();

        player = s.createObject("Managers")->addComponent<PlayerInformation>();
        player->damage = 10.f;

        catalogue.clear();
        for (int id = 0; id < kCatalogue; ++id) {
            engine::GameObject* t = s.createTemplate("Item" + std::to_string(id));
            Item* item = t->addComponent<Item>();
            item->itemID = id;
            item->name_item = "Item " + std::to_string(id);
            item->max_hp = id == kToolId ? 50.f : 0.f;
            item->hp = item->max_hp;
            item->equipmentType = id == kToolId ? "Axe" : "";
            t->addComponent<engine::BoxCollider>()->size = glm::vec3(0.4f);
            catalogue.push_back(t);
        }

        engine::GameObject* hud = s.createObject("HUD");
        inventory = hud->addComponent<Inventory>();
        cells.clear();
        for (int i = 0; i < kHandSlots; ++i) {
            engine::GameObject* cell = makeSlot(s, "Hand" + std::to_string(i), hud);
            cells.push_back(cell);
            inventory->fastbarSlots.push_back(cell->getComponent<Slot>());
            inventory->slots.push_back(cell->getComponent<Slot>());
        }
        save = hud->addComponent<SaveSystem>();
        for (engine::GameObject* c : cells) {
            save->handSlots.push_back(c);
        }
        for (engine::GameObject* t : catalogue) {
            save->prefabItems.push_back(t);
        }
        playerBody = s.createObject("Player");
        playerBody->transform().localPosition = {0.f, 0.5f, -20.f};
        save->playerTransform = playerBody;

        aim = hud->addComponent<GameController>();
        aim->inv = inventory;
        auto display = [&](const char* name) { return s.createObject(name, hud); };
        aim->buttonTap = display("ButtonTap");
        aim->buttonFight = display("ButtonFight");
        aim->buttonAim = display("ButtonAim");
        aim->hp_bar = display("HpBar");
        aim->hp_bar_line = display("HpBarLine")->addComponent<engine::Image>();
        aim->icon_attack = display("IconAttack");
        aim->icon_take = display("IconTake");
        aim->but_take = display("ButTake");
        aim->actionRoll = display("DoorRing")->addComponent<engine::Image>();

        if (extraBuild) {
            extraBuild(s);
        }
    }

    // A box collider tagged as given, its centre `distance` units ahead of
    // the camera; the near face sits 0.25 closer.
    engine::GameObject* target(engine::Scene& s, const std::string& name, const std::string& tag,
                               float distance) {
        engine::GameObject* o = s.createObject(name);
        o->setTag(tag);
        o->transform().localPosition = {0.f, 0.f, distance + 0.25f};
        o->addComponent<engine::BoxCollider>()->size = glm::vec3(0.5f);
        return o;
    }

    // A copy of catalogue item `id` in hand cell `cell`, hidden as held items are.
    Item* putInHand(int cell, int id, int amount, float hp) {
        engine::GameObject* o = scene.instantiate(*catalogue[static_cast<std::size_t>(id)],
                                                  cells[static_cast<std::size_t>(cell)]);
        o->setActive(false);
        Item* item = o->getComponent<Item>();
        item->amountInStack = amount;
        item->hp = hp;
        return item;
    }

    bool shown(const engine::Ref<engine::GameObject>& o) const { return o && o->activeSelf(); }

    static constexpr int kToolId = 4;

    engine::PhysicsWorld physicsWorld;
    std::function<void(engine::Scene&)> extraBuild; // more objects for scene 1
    engine::GameObject* camera = nullptr;
    engine::GameObject* playerBody = nullptr;
    PlayerInformation* player = nullptr;
    Inventory* inventory = nullptr;
    SaveSystem* save = nullptr;
    GameController* aim = nullptr;
    std::vector<engine::GameObject*> cells;
    std::vector<engine::GameObject*> catalogue;
};
