/*
 * Checks that running out of health shows the panel and stops the clock, and that both ways out
 * undo this. PlayerInformation and DeathWatch share one panel, and health is written straight to
 * the field, so it takes effect on the next step. but_die loads scene 1 again, whose builder
 * refills info and panel with the new objects.
 */
#include "core/DeathWatch.h"
#include "core/PlayerInformation.h"
#include "engine/scene/game_object.h"
#include "support/GameFixture.h"

namespace {

class DeathWatchTest : public GameFixture {
protected:
    void SetUp() override {
        scene.registerScene(1, [this](engine::Scene& s) {
            GameObject* m = s.createObject("Managers");
            info = m->addComponent<PlayerInformation>();
            panel = s.createObject("DiePanel");
            panel->setActive(false);
            info->DiePanel = panel;
            m->addComponent<DeathWatch>()->panel = panel;
        });
        scene.loadNow(1);
        step();
    }
    using GameObject = engine::GameObject;
    PlayerInformation* info = nullptr;
    GameObject* panel = nullptr;
};

TEST_F(DeathWatchTest, NoHealthShowsThePanelAndHoldsTheWorldUntilTheCure) {
    step(5);
    EXPECT_FALSE(panel->activeSelf());
    info->hp = 0.f;
    step();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(rt.time.timeScale, 0.f);
    // Time stands at 0 here, so the cure has to work through frames that pass no game time.
    info->RewardCure();
    step(3);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(rt.time.timeScale, 1.f);
    EXPECT_EQ(info->hp, 100.f);
}

TEST_F(DeathWatchTest, RestartFromThePanelReloadsAtNormalSpeed) {
    info->hp = -12.f; // bites can push health below zero
    step();
    ASSERT_TRUE(panel->activeSelf());
    info->but_die();
    step();
    EXPECT_EQ(rt.time.timeScale, 1.f);
    EXPECT_FALSE(panel->activeSelf()) << "the reloaded scene's panel starts hidden";
    EXPECT_EQ(store.getFloat("player_hp", 0.f), 100.f);
}

} // namespace
