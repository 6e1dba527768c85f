// The shell's start-up and reload behaviour, on the game's own scene data.
#include "app/GameScripts.h"
#include "app/GameSession.h"
#include "core/AdminConvas.h"
#include "core/AntiReboot.h"
#include "core/PlayerInformation.h"
#include "core/TutorialController.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/ui_components.h"
#include "inventory/ErrorSystem.h"
#include "inventory/HotbarSlots.h"
#include "inventory/Inventory.h"
#include "inventory/Item.h"
#include "inventory/Slot.h"
#include "movement/PelloMovement.h"
#include "support/GameFixture.h"
#include "world/LootPoint.h"

#include <glm/gtc/epsilon.hpp>

namespace {

// Shared by the StartCounter copies of a test, so a start() on a copy that has since been removed
// still counts. It outlives a test, so SetUp sets it back to zero.
int g_starts = 0;

class StartCounter : public engine::Script<StartCounter> {
public:
    int frames = 0;
    void start() override { ++g_starts; }
    void update() override { ++frames; }
};

class SceneShellTest : public GameFixture {
protected:
    // Runs once, ahead of the suite's first test, because the scene data can only be built when
    // its component types are known.
    static void SetUpTestSuite() { registerComponentTypes(); }
    void SetUp() override {
        g_starts = 0;
        rt.addSystem(&physicsWorld);
    }
    void TearDown() override {
        // Colliders leave the world while it still exists.
        scene.registerScene(-1, [](engine::Scene&) {});
        // physicsWorld is a member of this derived fixture, so it is destroyed before the base
        // fixture's members. Swapping to an empty scene here takes the colliders out first.
        scene.loadNow(-1);
    }

    engine::PhysicsWorld physicsWorld;
};

TEST_F(SceneShellTest, BootSceneLoadsSceneOneAfterItsFirstFrame) {
    ASSERT_TRUE(registerShippedScenes());
    rt.boot(0);
    EXPECT_EQ(scene.currentSceneIndex(), 0);
    // Scene 0 is still current right after boot; this one frame is enough to bring in scene 1.
    step();
    EXPECT_EQ(scene.currentSceneIndex(), 1);
    EXPECT_NE(PlayerInformation::instance.get(), nullptr);
    EXPECT_NE(TutorialController::instance.get(), nullptr);
    // Thirty more frames give a repeated load time to show. The expected count of 2 is scene 0
    // plus scene 1.
    step(30);
    EXPECT_EQ(scene.loadCount(), 2) << "scene 1 is loaded once";
    EXPECT_EQ(log.count("scene:"), 0) << "the game's data names only known fields and ids";
}

TEST_F(SceneShellTest, OneAdsObjectSurvivesReloadsWithItsScriptsStartedOnce) {
    // The real data, with a counting script put on the ADS object of each load.
    ASSERT_TRUE(registerShippedScenes());
    std::string error;
    auto scene1 = engine::SceneDocument::load(FORMICARY_DATA_DIR "/scenes/scene1.json", error);
    // Takes index 1 over from the shipped builder. scene1 is captured by value because the builder
    // runs again on each load and stays registered after the test body has returned.
    scene.registerScene(1, [scene1](engine::Scene& s) {
        scene1->build(s);
        for (engine::GameObject* o : s.findAllWithTag("ADS")) {
            // On a reload the search also finds the ADS object carried over from the first load.
            // It already has its counter, and a second one would break the check for exactly one
            // further down.
            if (!o->survivesLoads()) {
                o->addComponent<StartCounter>();
            }
        }
    });
    rt.boot(0);
    step(2);
    const auto first = scene.findAllWithTag("ADS");
    ASSERT_EQ(first.size(), 1u);
    engine::Ref<engine::GameObject> ads = first[0];
    // Zeroed here so the total below counts only the reload loop: 2 deaths times 3 frames gives 6.
    ads->getComponent<StartCounter>()->frames = 0;

    for (int reload = 0; reload < 2; ++reload) {
        PlayerInformation::instance->but_die();
        step(3);
    }
    const auto after = scene.findAllWithTag("ADS");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0], ads.get()) << "the first ADS object of the run lives on";
    // Each reload builds another ADS object with a counter of its own. A total of 1 means those
    // doubles were gone before their start() could run.
    EXPECT_EQ(g_starts, 1);
    EXPECT_EQ(ads->getComponents<StartCounter>().size(), 1u);
    EXPECT_EQ(ads->getComponent<StartCounter>()->frames, 6) << "its state carried across reloads";
    // Two loads from the boot and one for each of the two deaths.
    EXPECT_EQ(scene.loadCount(), 4);
}

TEST_F(SceneShellTest, ManagersOnTheAdsObjectRegisterFromTheSurvivorWhateverTheirOrder) {
    // One manager before the script that removes the doubled object, one after.
    scene.registerScene(1, [](engine::Scene& s) {
        engine::GameObject* ads = s.createObject("ADS");
        ads->setTag("ADS");
        ads->addComponent<ErrorSystem>();
        ads->addComponent<AntiReboot>();
        ads->addComponent<HotbarSlots>();
    });
    scene.loadNow(1);
    step();
    ASSERT_NE(ErrorSystem::instance.get(), nullptr);
    // Held from the first load on, so both reloads are compared with the same object and not with
    // whatever instance points at by then.
    engine::Ref<engine::GameObject> survivor = &ErrorSystem::instance->gameObject();
    for (int reload = 0; reload < 2; ++reload) {
        scene.loadNow(1);
        step();
        SCOPED_TRACE(reload);
        ASSERT_EQ(scene.findAllWithTag("ADS").size(), 1u);
        // Had the doubled object's manager registered itself, instance would now point at the copy
        // or be empty.
        EXPECT_EQ(ErrorSystem::instance.get(), survivor->getComponent<ErrorSystem>());
        EXPECT_EQ(HotbarSlots::instance.get(), survivor->getComponent<HotbarSlots>());
    }
}

TEST_F(SceneShellTest, TheStartingAxeStaysTakenAcrossARestartAndLiesAgainAfterDeath) {
    ASSERT_TRUE(registerShippedScenes());
    rt.boot(0);
    step(2);
    // Looked up afresh on each call, because a load rebuilds the scene and a pointer kept from
    // before it would dangle.
    auto axeSpot = [&] { return scene.find("StartingAxe spot")->getComponent<LootPoint>(); };
    // An unset slot and a slot without an item both count as zero, so the sum is the number of
    // slots that hold a stone axe.
    auto heldAxes = [&] {
        int n = 0;
        for (const auto& s : Inventory::instance->slots) {
            const Item* item = s ? Slot::ItemIn(s->gameObject()) : nullptr;
            n += item && item->name_item == "Stone axe" ? 1 : 0;
        }
        return n;
    };
    ASSERT_TRUE(axeSpot()->current_loot) << "it lies there from the first frame";
    Inventory::instance->AddItem(axeSpot()->current_loot->getComponent<Item>(), nullptr);
    step();
    ASSERT_EQ(heldAxes(), 1);

    // The second pass restarts from a state that has itself been through a restart.
    for (int restart = 0; restart < 2; ++restart) {
        scene.loadNow(1);
        step(70); // past the first checks of the points
        EXPECT_EQ(heldAxes(), 1) << "restart " << restart;
        EXPECT_FALSE(axeSpot()->current_loot) << "not laid again beside the one in the hand";
    }

    // Unlike the plain loads above, which keep the hands as they were, a death empties them and
    // lays the axe out again.
    PlayerInformation::instance->but_die();
    step(2);
    EXPECT_EQ(heldAxes(), 0) << "a new life starts with empty hands";
    EXPECT_TRUE(axeSpot()->current_loot) << "and finds the axe where it lay at the start";
}

TEST_F(SceneShellTest, AdminPanelTogglesAndLookAtFacesThePlayer) {
    ASSERT_TRUE(registerShippedScenes());
    rt.boot(0);
    step(2);
    // The panel starts switched off, so this lookup by path has to find inactive objects too.
    engine::GameObject* panel = scene.find("Canvas/AdminPanel");
    ASSERT_NE(panel, nullptr);
    auto* admin = scene.find("Canvas/AdminButton")->getComponent<AdminConvas>();
    ASSERT_NE(admin, nullptr);
    EXPECT_FALSE(panel->activeSelf());
    admin->ActiveConvas();
    EXPECT_TRUE(panel->activeSelf());
    admin->ActiveConvas();
    EXPECT_FALSE(panel->activeSelf());

    engine::GameObject* player = scene.find("Player");
    player->getComponent<Pello::PelloMovement>()->setEnabled(false); // hold it where it is put
    engine::GameObject* sign = scene.find("Signpost");
    player->transform().localPosition = {5.f, 3.f, 2.f};
    // The sign turns during a frame, so one must pass between moving the player and comparing
    // directions.
    step();
    const glm::vec3 toPlayer =
        glm::normalize(player->transform().position() - sign->transform().position());
    EXPECT_TRUE(glm::all(glm::epsilonEqual(sign->transform().forward(), toPlayer, 1e-4f)));
    // The sign may tip up or down towards the player, but a dot product above 0.9 keeps its up
    // axis within about 26 degrees of the world's, which rules out a sign lying on its side or
    // upside down.
    EXPECT_GT(glm::dot(sign->transform().up(), glm::vec3(0, 1, 0)), 0.9f);
}

} // namespace
