/*
 * Builds a small world in code and gives tests the handles to steer it. reload() loads scene 1,
 * which runs build() over the current store; build() refills the pointers and lists at the bottom
 * of the class, and place() then copies enemies from the templates it made. Settings such as mobs,
 * waypoints and playerStart are read only during build(), so a change to them needs a reload to
 * take effect. Pointers taken before a reload belong to the former scene and must not be used
 * after it.
 */
#pragma once
// A headless meadow for enemies: a floor the navigation mesh is built on, the
// player's body (named "Player", with a controller capsule the eye's ray can
// hit) and manager, the world save with one loot-box template, an ant road
// of four waypoints, two loot item templates, and an enemy template per kind
// whose model's attack raises "AttackStateOn" at 0, "Attack" at 0.5 s and
// "AttackStateOff" at 0.9 s. Enemy points, all of level 0, come from `mobs`;
// scene 1 is built from it, so reload() rebuilds the map from the store.
// A frame lasts 1/16 s, so checks(n) runs exactly n one-second checks.
#include "core/PlayerInformation.h"
#include "core/SaveSystem.h"
#include "engine/animation/animator.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/store/save_store.h"
#include "inventory/Item.h"
#include "support/GameFixture.h"
#include "world/AntController.h"
#include "world/BoxWithLoot.h"
#include "world/EnemyController.h"
#include "world/MobController.h"
#include "world/MobPoint.h"
#include "world/RoadAntWithBox.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class EnemyFixture : public GameFixture {
protected:
    using Types = EnemyController::Types;
    // A power of two is exact in binary, so 16 frames add up to exactly one second without
    // rounding drift.
    static constexpr float kFrame = 0.0625f;
    // Damage of every enemy template; a player with 100 hit points and no armour is left with 80.
    static constexpr float kBite = 20.f;

    struct MobSetup {
        Types type = Types::Attack;
        int spawn_timer = 3;
        glm::vec3 position{0.f, 0.f, 0.f};
    };

    EnemyFixture() {
        rt.addSystem(&physicsWorld);
        rt.addSystem(&navigationWorld);
        // Only registers the builder. Nothing is built until reload(), so a derived fixture or a
        // test can still fill the settings first.
        scene.registerScene(1, [this](engine::Scene& s) { build(s); });
    }
    // Loads an empty scene while the physics and navigation worlds still exist. They are members
    // of this class and go before the base class does, so scene objects left for later would
    // outlive the worlds they work with.
    ~EnemyFixture() override {
        scene.registerScene(-1, [](engine::Scene&) {});
        scene.loadNow(-1);
    }

    // What a restart finds: the scene built afresh over the store as it is.
    void reload() { scene.loadNow(1); }
    void frames(int n) { step(n, kFrame); }
    void checks(int n) { frames(16 * n); }

    // A minimal state machine: the attack trigger leads from Idle to Attack, and the death flag
    // leads to Death, which has no way out. The walk and run flags drive no transition, so a
    // walking enemy stays in Idle and its walking shows only in the flag.
    static engine::AnimatorController antAnimations() {
        engine::AnimatorController c;
        c.defaultState = "Idle";
        c.boolParameters = {{"walk", false}, {"run", false}, {"death", false}};
        c.triggers = {"attack"};
        engine::AnimationState idle;
        idle.name = "Idle";
        idle.loop = true;
        engine::AnimationState bite;
        bite.name = "Attack";
        bite.length = 1.f;
        bite.events = {{"AttackStateOn", 0.f}, {"Attack", 0.5f}, {"AttackStateOff", 0.9f}};
        engine::AnimationState death;
        death.name = "Death";
        c.states = {idle, bite, death};
        engine::AnimationTransition in{"Idle", "Attack", {{"attack", "trigger", 0.f}}};
        // Has no condition and leaves when the clip has played in full, at 1 s. The last event at
        // 0.9 s therefore comes before the state ends.
        engine::AnimationTransition out{"Attack", "Idle", {}, true, 1.f, 0.f};
        engine::AnimationTransition falls{"Idle", "Death", {{"death", "true", 0.f}}};
        // Without this second way into Death, an enemy killed in the middle of a bite would have
        // to finish the attack first.
        engine::AnimationTransition fallsBiting{"Attack", "Death", {{"death", "true", 0.f}}};
        c.transitions = {in, out, falls, fallsBiting};
        return c;
    }

    // Needs boxTemplate and lootItems to be filled already, since it copies them into the enemy it
    // sets up.
    engine::GameObject* enemyTemplate(engine::Scene& s, Types type) {
        engine::GameObject* t = s.createTemplate("Enemy" + std::to_string(static_cast<int>(type)));
        t->setTag("Enemy");
        engine::NavMeshAgent* agent = t->addComponent<engine::NavMeshAgent>();
        // 2 units per second are 0.125 per frame. The acceleration of 40 reaches that speed in
        // 0.05 s, less than a frame, so tests can reckon with an even pace.
        agent->speed = 2.f;
        agent->angularSpeed = 360.f;
        agent->acceleration = 40.f;
        agent->radius = 0.4f;
        agent->height = 1.f;
        engine::CapsuleCollider* body = t->addComponent<engine::CapsuleCollider>();
        body->radius = 0.4f;
        body->height = 1.f;
        body->center = {0.f, 0.5f, 0.f};
        // Kinematic, so that physics forces do not move the body and its position is left to the
        // agent.
        t->addComponent<engine::Rigidbody>()->isKinematic = true;
        engine::GameObject* eye = s.createObject("Eye", t);
        eye->transform().localPosition = {0.f, 0.6f, 0.2f};
        // The animator goes on this child while the EnemyController sits on the root, so the two
        // are linked by hand below.
        engine::GameObject* model = s.createObject("Model", t);
        engine::Animator* anim = model->addComponent<engine::Animator>(antAnimations());
        AntController* relay = model->addComponent<AntController>();
        EnemyController* e = t->addComponent<EnemyController>();
        e->type = type;
        e->damage = kBite;
        e->EnemyEye = eye;
        e->zombie = anim;
        relay->jj = e;
        if (type == Types::Box) {
            // Carries no LootBox tag, so it is not counted by lootBoxes(); only a dropped copy of
            // boxTemplate is.
            e->boxOnEnemy = s.createObject("CarriedBox", t);
            e->dropBox = boxTemplate;
            // The waypoints are at most 40 * sqrt(2), about 57 units apart, so each is in range
            // from any other.
            e->DetectionDistance = 100.f; // covers the road
        } else {
            e->lootDrop = {lootItems[0], lootItems[1]};
            e->countLootinBox = 3;
        }
        return t;
    }

    // Runs again on every load, so whatever it fills must be assigned or cleared first. Loot items
    // and the box template come before the enemy templates, and those before the points that refer
    // to them.
    void build(engine::Scene& s) {
        engine::GameObject* floor = s.createObject("Floor");
        // Half the thickness below zero puts the floor's top at y 0. It reaches 40 units each way,
        // which holds the waypoints at 20 and the player's start at -30.
        floor->transform().localPosition = {0.f, -0.5f, 0.f};
        floor->addComponent<engine::BoxCollider>()->size = {80.f, 1.f, 80.f};

        engine::GameObject* managers = s.createObject("Managers");
        player = managers->addComponent<PlayerInformation>();
        save = managers->addComponent<SaveSystem>();

        playerBody = s.createObject("Player");
        playerBody->setTag("Player");
        playerBody->transform().localPosition = playerStart;
        engine::CharacterController* capsule =
            playerBody->addComponent<engine::CharacterController>();
        capsule->radius = 0.4f;
        capsule->height = 1.8f;
        // Half the height, so the capsule stands with its feet at the object's origin and its top
        // at 1.8.
        capsule->center = {0.f, 0.9f, 0.f};

        // Without this the first two entries after a reload would still be items of the former
        // scene, and the enemy templates take exactly those two.
        lootItems.clear();
        for (int id : {1, 2}) {
            engine::GameObject* t = s.createTemplate("Loot" + std::to_string(id));
            Item* item = t->addComponent<Item>();
            item->itemID = id;
            item->amountInStack = id;
            item->hp = 0.f;
            lootItems.push_back(item);
        }
        boxTemplate = s.createTemplate("LootBoxPrefab");
        boxTemplate->setTag("LootBox");
        boxTemplate->addComponent<engine::BoxCollider>()->size = glm::vec3(0.6f);
        boxTemplate->addComponent<BoxWithLoot>()->countLootinBox = 2;
        save->lootsPrefabs = {boxTemplate};

        engine::GameObject* roadObject = s.createObject("Road");
        road = roadObject->addComponent<RoadAntWithBox>();
        for (const glm::vec3& p : waypoints) {
            engine::GameObject* w = s.createObject("Waypoint", roadObject);
            w->transform().localPosition = p;
            road->points.emplace_back(w);
        }

        // Indexed by the number of the enemy type, here and in place(), so the order must follow
        // the order of the Types values.
        templates = {enemyTemplate(s, Types::Attack), enemyTemplate(s, Types::Box),
                     enemyTemplate(s, Types::Spider)};

        engine::GameObject* mobRoot = s.createObject("EnemyPoints");
        mobController = mobRoot->addComponent<MobController>();
        // Emptied for the same reason as lootItems: points[p] has to match mobs[p] in the scene
        // just built.
        points.clear();
        for (std::size_t p = 0; p < mobs.size(); ++p) {
            engine::GameObject* o = s.createObject("Point" + std::to_string(p), mobRoot);
            o->transform().localPosition = mobs[p].position;
            MobPoint* point = o->addComponent<MobPoint>();
            point->spawn_timer = mobs[p].spawn_timer;
            point->prefab_enemy = templates[static_cast<std::size_t>(mobs[p].type)];
            points.push_back(point);
        }
    }

    // An enemy placed in the scene (no point), facing along +Z unless turned.
    EnemyController* place(Types type, const glm::vec3& position, float yawDegrees = 0.f) {
        // The turn is about the upward axis: 0 keeps the enemy facing +Z and 90 turns it to +X.
        engine::GameObject* o =
            scene.instantiate(*templates[static_cast<std::size_t>(type)], position,
                              glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0.f, 1.f, 0.f)));
        return o->getComponent<EnemyController>();
    }
    // The player's body moved at once, for rays and distances alike.
    void putPlayer(const glm::vec3& position) {
        playerBody->transform().localPosition = position;
        // Hands the new position to the physics world now, so that a ray cast before the next
        // physics step already meets the player there.
        physicsWorld.syncTransforms();
    }

    static glm::vec3 flat(glm::vec3 v) {
        v.y = 0.f;
        return v;
    }
    // Leaves height out, so two objects at (3, 2, 4) and the origin are 5 apart.
    static float flatDistance(const engine::GameObject& a, const engine::GameObject& b) {
        return glm::length(flat(a.transform().position() - b.transform().position()));
    }
    bool walking(const EnemyController& e) const { return e.zombie->getBool("walk"); }
    // Asks for the state actually entered and not for the trigger, so it turns true only once the
    // transition has been taken.
    bool biting(const EnemyController& e) const { return e.zombie->isInState("Attack"); }
    int enemiesAlive() const {
        int n = 0;
        for (engine::GameObject* o : scene.findAllWithTag("Enemy")) {
            const EnemyController* e = o->getComponent<EnemyController>();
            // A dead enemy keeps its tag while its body lies in the scene, hence the check on hp
            // and on pending removal. The whole chain of conditions is what the ?: decides on, so
            // each object adds 1 or 0.
            n += e && e->hp > 0.f && !o->destroyPending() ? 1 : 0;
        }
        return n;
    }
    int lootBoxes() const { return static_cast<int>(scene.findAllWithTag("LootBox").size()); }

    std::optional<std::string> text(const std::string& key) const {
        // An absent key gives nullopt, which keeps it apart from a key that holds an empty text.
        return store.hasKey(key) ? std::optional(store.getText(key)) : std::nullopt;
    }

    engine::PhysicsWorld physicsWorld;
    engine::NavigationWorld navigationWorld;
    glm::vec3 playerStart{0.f, 0.f, -30.f};
    std::vector<glm::vec3> waypoints = {
        {20.f, 0.f, 20.f}, {-20.f, 0.f, 20.f}, {-20.f, 0.f, -20.f}, {20.f, 0.f, -20.f}};
    // Empty unless a test fills it, in which case build() makes one point per entry, in the same
    // order.
    std::vector<MobSetup> mobs;

    // Null until the first load, then set anew by each build(); the scene owns the objects.
    PlayerInformation* player = nullptr;
    SaveSystem* save = nullptr;
    engine::GameObject* playerBody = nullptr;
    std::vector<Item*> lootItems;
    engine::GameObject* boxTemplate = nullptr;
    RoadAntWithBox* road = nullptr;
    std::array<engine::GameObject*, 3> templates{};
    MobController* mobController = nullptr;
    std::vector<MobPoint*> points;
};
