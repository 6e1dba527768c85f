// Resource nodes: felled once, drops copied into the world, the tutorial's
// felling step.
#include "world/ResourcesItem.h"
#include "core/TutorialController.h"
#include "engine/scene/game_object.h"
#include "engine/store/save_store.h"
#include "support/GameFixture.h"

#include <glm/gtc/epsilon.hpp>

namespace {

// Each build() replaces the scene and refills nodeObject and node, so pointers taken before it
// must not be used after it.
class ResourcesItemTest : public GameFixture {
protected:
    struct Setup {
        float hp, hp_max;
        int drops; // templates in the node's list
        int tutorialStep;
    };

    void build(const Setup& setup) {
        // Stored before the scene loads, so the tutorial wakes to this step.
        store.setInt("TutorialID", setup.tutorialStep);
        // The setup is captured by copy, because the registered builder outlives this call and the
        // caller's reference.
        scene.registerScene(1, [this, setup](engine::Scene& s) {
            // Enough steps that the stored step is one the tutorial has.
            s.createObject("Managers")
                ->addComponent<TutorialController>()
                ->tutorialSteps.resize(10);
            engine::GameObject* group = s.createObject("GrassGroup");
            // The group is moved and turned so that the blade's world pose differs from its local
            // one: local (1, 0.5, 0) becomes (4, 0.5, 1) in the world. A drop placed by local
            // values would land elsewhere and fail the test.
            group->transform().localPosition = {4.f, 0.f, 2.f};
            group->transform().setLocalEulerAngles({0.f, 90.f, 0.f});
            nodeObject = s.createObject("Blade", group);
            nodeObject->setTag("Resources");
            nodeObject->transform().localPosition = {1.f, 0.5f, 0.f};
            node = nodeObject->addComponent<ResourcesItem>();
            node->hp = setup.hp;
            node->hp_max = setup.hp_max;
            for (int i = 0; i < setup.drops; ++i) {
                engine::GameObject* t = s.createTemplate("Fibre" + std::to_string(i));
                t->setTag("Loot");
                node->resources.push_back(t);
            }
        });
        scene.loadNow(1);
    }

    // Templates carry the same tag but are not counted: the standing node has two of them and
    // expects 0.
    int loose() const { return static_cast<int>(scene.findAllWithTag("Loot").size()); }

    engine::GameObject* nodeObject = nullptr;
    ResourcesItem* node = nullptr;
};

TEST_F(ResourcesItemTest, ExhaustedNodeDropsOnceAndHidesStandingNodeStays) {
    struct Case {
        const char* what;
        Setup setup;
        int drops;
        bool hidden;
        float hpAfter;
        int stepAfter;
    };
    // Rows give health, maximum, templates and tutorial step, then the expected state after one
    // update. Step 8 moves to 9 once, even with two drops, and stays at 8 when the felled node
    // drops nothing.
    const Case cases[] = {
        {"hit from 3 to -5, tutorial at 8", {-5.f, 30.f, 2, 8}, 2, true, 0.f, 9},
        {"exactly 0, tutorial elsewhere", {0.f, 30.f, 1, 7}, 1, true, 0.f, 7},
        {"no drops at all", {-1.f, 30.f, 0, 8}, 0, true, 0.f, 8},
        {"still standing", {0.5f, 30.f, 2, 8}, 0, false, 0.5f, 8},
        {"stored above its maximum", {80.f, 30.f, 2, 8}, 0, false, 30.f, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.setup);
        step();
        EXPECT_EQ(loose(), c.drops);
        EXPECT_EQ(nodeObject->activeSelf(), !c.hidden);
        EXPECT_EQ(node->hp, c.hpAfter);
        EXPECT_EQ(store.getInt("TutorialID"), c.stepAfter);
        // Health stays at 0 during these updates, so a felling that repeated would show as extra
        // loot.
        step(5);
        EXPECT_EQ(loose(), c.drops) << "drops are made once per felling";
    }
}

TEST_F(ResourcesItemTest, DropsLieFreeInTheWorldWhereTheNodeStood) {
    build({-2.f, 30.f, 2, 0});
    // The pose is read before the update that fells the node.
    const glm::vec3 where = nodeObject->transform().position();
    const glm::quat facing = nodeObject->transform().rotation();
    step();
    const auto drops = scene.findAllWithTag("Loot");
    ASSERT_EQ(drops.size(), 2u);
    for (const engine::GameObject* d : drops) {
        EXPECT_EQ(d->parent(), nullptr) << "not a child of the node";
        EXPECT_TRUE(glm::all(glm::epsilonEqual(d->transform().position(), where, 1e-5f)));
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // ignored.
        EXPECT_GT(std::abs(glm::dot(d->transform().rotation(), facing)), 1.f - 1e-5f);
    }
    EXPECT_EQ(drops[0]->name(), "Fibre0") << "in the order of the list";

    // Restored by its grass point, it stands again and falls again.
    node->hp = node->hp_max;
    // Health was refilled first, because a node at exactly 0 is felled by its next update.
    nodeObject->setActive(true);
    step();
    EXPECT_TRUE(nodeObject->activeSelf());
    // 30 - 40 leaves -10, a second felling. Its two drops join the two still lying there, which
    // makes 4.
    node->hp -= 40.f;
    step();
    EXPECT_EQ(scene.findAllWithTag("Loot").size(), 4u);
}

} // namespace
