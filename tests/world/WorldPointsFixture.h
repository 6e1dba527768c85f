#pragma once
// A headless map of respawning points built in code: a ResourcesController
// over grass points, each with its own nodes, and a LootController over loot
// points, each with its own templates, all of level 0. Scene 1 is built from
// `grass` and `loot`, so a reload (reload()) rebuilds it from the store alone.
// A frame lasts a quarter of a second, so checks(n) runs exactly n one-second
// checks from a reload or from the end of the last check.
#include "engine/scene/game_object.h"
#include "engine/store/save_store.h"
#include "support/GameFixture.h"
#include "world/GrassPoint.h"
#include "world/LootController.h"
#include "world/LootPoint.h"
#include "world/ResourcesController.h"
#include "world/ResourcesItem.h"

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string>
#include <vector>

// Runs one action in its next update: something the player does mid-frame.
class FrameAction : public engine::Script<FrameAction> {
public:
    std::function<void()> next;
    void update() override {
        if (next) {
            auto action = std::move(next);
            next = nullptr;
            action();
        }
    }
};

class WorldPointsFixture : public GameFixture {
protected:
    static constexpr float kFrame = 0.25f;

    struct GrassSetup {
        int nodes = 3;
        float hp_max = 30.f;
        int spawn_timer = 5;
    };
    struct LootSetup {
        int templates = 2;
        int min = 30;
        int max = 31;
        bool oneOfAKind = false;
        std::vector<int> missing = {}; // template indices left as none
    };

    WorldPointsFixture() {
        scene.registerScene(1, [this](engine::Scene& s) { build(s); });
    }
    ~WorldPointsFixture() override {
        scene.registerScene(-1, [](engine::Scene&) {});
        scene.loadNow(-1);
    }

    // What a restart finds: the scene built afresh over the store as it is.
    void reload() { scene.loadNow(1); }
    void frames(int n) { step(n, kFrame); }
    void checks(int n) { frames(4 * n); }

    void build(engine::Scene& s) {
        hand = s.createObject("Hand");
        action = hand->addComponent<FrameAction>();

        engine::GameObject* grassRoot = s.createObject("GrassPoints");
        grassController = grassRoot->addComponent<ResourcesController>();
        grassPoints.clear();
        nodes.clear();
        for (std::size_t p = 0; p < grass.size(); ++p) {
            engine::GameObject* o = s.createObject("Grass" + std::to_string(p), grassRoot);
            GrassPoint* point = o->addComponent<GrassPoint>();
            point->spawn_timer = grass[p].spawn_timer;
            nodes.emplace_back();
            for (int k = 0; k < grass[p].nodes; ++k) {
                engine::GameObject* n = s.createObject("Blade" + std::to_string(k), o);
                n->setTag("Resources");
                ResourcesItem* node = n->addComponent<ResourcesItem>();
                node->hp = node->hp_max = grass[p].hp_max;
                point->resources.emplace_back(node);
                nodes.back().push_back(node);
            }
            grassPoints.push_back(point);
        }

        engine::GameObject* lootRoot = s.createObject("LootPoints");
        lootController = lootRoot->addComponent<LootController>();
        lootPoints.clear();
        for (std::size_t p = 0; p < loot.size(); ++p) {
            engine::GameObject* o = s.createObject("Spot" + std::to_string(p), lootRoot);
            o->transform().localPosition = {2.f * static_cast<float>(p), 0.f, 5.f};
            LootPoint* point = o->addComponent<LootPoint>();
            point->min_spawn_timer = loot[p].min;
            point->max_spawn_timer = loot[p].max;
            point->oneOfAKind = loot[p].oneOfAKind;
            for (int t = 0; t < loot[p].templates; ++t) {
                engine::GameObject* prefab =
                    s.createTemplate("Loot" + std::to_string(p) + "_" + std::to_string(t));
                prefab->setTag("Loot");
                prefab->transform().setLocalEulerAngles(
                    {0.f, 30.f * static_cast<float>(t + 1), 0.f});
                point->prefab_loot.emplace_back(prefab);
            }
            for (int t : loot[p].missing) {
                point->prefab_loot[static_cast<std::size_t>(t)] = nullptr;
            }
            lootPoints.push_back(point);
        }
    }

    // The player takes the point's loot in the next frame, as the take action
    // does: under a hand cell, hidden.
    void takeNextFrame(LootPoint* point) {
        action->next = [this, point] {
            engine::GameObject* o = point->current_loot.get();
            ASSERT_NE(o, nullptr) << "nothing to take";
            o->setParent(hand);
            o->setActive(false);
        };
    }

    // Loose loot in the world (shown, not in the hand).
    int looseLoot() const { return static_cast<int>(scene.findAllWithTag("Loot").size()); }

    std::optional<std::string> text(const std::string& key) const {
        return store.hasKey(key) ? std::optional(store.getText(key)) : std::nullopt;
    }
    std::optional<int> integer(const std::string& key) const {
        return store.hasKey(key) ? std::optional(store.getInt(key)) : std::nullopt;
    }

    std::vector<GrassSetup> grass;
    std::vector<LootSetup> loot;

    engine::GameObject* hand = nullptr;
    FrameAction* action = nullptr;
    ResourcesController* grassController = nullptr;
    std::vector<GrassPoint*> grassPoints;
    std::vector<std::vector<ResourcesItem*>> nodes;
    LootController* lootController = nullptr;
    std::vector<LootPoint*> lootPoints;
};
