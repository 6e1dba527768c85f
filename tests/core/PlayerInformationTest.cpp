#include "core/PlayerInformation.h"
#include "engine/scene/game_object.h"
#include "engine/text/text.h"
#include "support/GameFixture.h"

namespace {

class PlayerInformationTest : public GameFixture {
protected:
    void SetUp() override {
        scene.registerScene(1, [this](engine::Scene& s) { build(s); });
        scene.loadNow(1);
        step();
    }

    void build(engine::Scene& s) {
        GameObject* hud = s.createObject("HUD");
        auto text = [&](const char* name) {
            return s.createObject(name, hud)->addComponent<engine::Text>();
        };
        auto panel = [&](const char* name) {
            GameObject* o = s.createObject(name, hud);
            o->setActive(false);
            return o;
        };
        pi = s.createObject("Managers")->addComponent<PlayerInformation>();
        pi->quest = text("Quest");
        pi->coins_text = text("Coins");
        pi->syr_text = text("Syr");
        pi->syr_text2 = text("Syr2");
        pi->level_info = text("Level");
        pi->die_message = panel("Die");
        pi->food_message = panel("Food");
        pi->water_message = panel("Water");
        pi->level_up_go = panel("LevelUp");
        pi->DiePanel = panel("DiePanel");
        pi->x2expVideo = s.createObject("X2", hud);
        pi->x2expFill = s.createObject("X2Fill", hud)->addComponent<engine::Image>();
    }

    using GameObject = engine::GameObject;
    PlayerInformation* pi = nullptr;
};

TEST_F(PlayerInformationTest, FreshStoreShowsANewGame) {
    EXPECT_EQ(PlayerInformation::instance.get(), pi);
    EXPECT_EQ(pi->hp, 100.f);
    EXPECT_EQ(pi->food, 100.f);
    EXPECT_EQ(pi->water, 100.f);
    EXPECT_EQ(pi->quest->text, "Progress: 0/100$");
    EXPECT_EQ(pi->coins_text->text, "0/100$");
    EXPECT_EQ(pi->level_info->text, "1");
    EXPECT_EQ(pi->syr_text->text, "0");
    EXPECT_EQ(pi->syr_text2->text, "0");
    EXPECT_FALSE(pi->die_message->activeSelf());
    EXPECT_FALSE(pi->food_message->activeSelf());
    EXPECT_FALSE(pi->water_message->activeSelf());
    EXPECT_FALSE(pi->level_up_go->activeSelf());
    EXPECT_EQ(store.size(), 0u) << "the display only reads";
}

TEST_F(PlayerInformationTest, ProgressLabelUsesTheCultureAndTheStageGoal) {
    store.setFloat("player_progress", 12.5f);
    store.setInt("id_level", 1);
    step();
    EXPECT_EQ(pi->quest->text, "Progress: 12.5/150$");
    EXPECT_EQ(pi->level_info->text, "2");
    ASSERT_TRUE(engine::text::setCulture("de-DE"));
    step();
    EXPECT_EQ(pi->quest->text, "Progress: 12,5/150$");
    ASSERT_TRUE(engine::text::setCulture("en-US"));
}

TEST_F(PlayerInformationTest, AtMostOneWarningShowsAndFoodWins) {
    struct Case {
        float food, water;
        bool die, hungry, thirsty;
    };
    const Case cases[] = {
        {30, 0, false, true, false},  {31, 30, false, false, true},
        {0, 0, true, false, false},   {100, 100, false, false, false},
        {-5, 50, false, true, false}, {31, 31, false, false, false},
        {50, -1, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "food " << c.food << " water " << c.water);
        pi->food = c.food;
        pi->water = c.water;
        step();
        EXPECT_EQ(pi->die_message->activeSelf(), c.die);
        EXPECT_EQ(pi->food_message->activeSelf(), c.hungry);
        EXPECT_EQ(pi->water_message->activeSelf(), c.thirsty);
    }
    EXPECT_EQ(pi->hp, 100.f) << "warnings never touch health";
}

TEST_F(PlayerInformationTest, StageCompletePanelShowsAtTheGoal) {
    pi->progress = 99.f;
    step();
    EXPECT_FALSE(pi->level_up_go->activeSelf());
    pi->progress = 100.f;
    step();
    EXPECT_TRUE(pi->level_up_go->activeSelf());
    pi->id_level = 3;
    pi->level_up_go->setActive(false);
    pi->progress = 249.f;
    step();
    EXPECT_FALSE(pi->level_up_go->activeSelf()) << "stage 4 needs 250";
    pi->progress = 250.f;
    step();
    EXPECT_TRUE(pi->level_up_go->activeSelf());
}

TEST_F(PlayerInformationTest, LevelRuleTakesOneLevelPerFrame) {
    pi->need_xp = 100;
    pi->exp = 250;
    step();
    EXPECT_EQ(store.getInt("player_level", 1), 2);
    EXPECT_EQ(store.getInt("player_exp"), 150);
    step(2);
    EXPECT_EQ(store.getInt("player_level", 1), 3);
    EXPECT_EQ(store.getInt("player_exp"), 50);
}

TEST_F(PlayerInformationTest, BoostRunsTwoMinutesAndIsNeverExtended) {
    pi->RewardX2();
    step(1, 0.25f);
    EXPECT_EQ(pi->xp_boost, 2);
    EXPECT_FALSE(pi->x2expVideo->activeSelf());
    EXPECT_NEAR(pi->x2expFill->fillAmount(), 119.75f / 120.f, 1e-4f);
    pi->timer_x2 = 50.f;
    pi->RewardX2();
    EXPECT_EQ(pi->timer_x2, 50.f);
    step(180, 0.25f); // 45 s
    EXPECT_EQ(pi->xp_boost, 2);
    step(40, 0.25f);
    EXPECT_EQ(pi->xp_boost, 1);
    EXPECT_TRUE(pi->x2expVideo->activeSelf());
    EXPECT_EQ(pi->x2expFill->fillAmount(), 0.f);
}

TEST_F(PlayerInformationTest, CureRestoresVitalsAndMaySpendASyringeItDoesNotHave) {
    pi->hp = -20.f;
    pi->food = 3.f;
    pi->water = 0.f;
    pi->DiePanel->setActive(true);
    rt.time.timeScale = 0.f;
    pi->RewardCure();
    EXPECT_EQ(store.getFloat("player_hp", 0), 100.f);
    EXPECT_EQ(store.getFloat("player_food", 0), 100.f);
    EXPECT_EQ(store.getFloat("player_water", 0), 100.f);
    EXPECT_EQ(store.getInt("syringe"), -1);
    EXPECT_FALSE(pi->DiePanel->activeSelf());
    EXPECT_EQ(rt.time.timeScale, 1.f);
}

TEST_F(PlayerInformationTest, DeathRestartAndNextStageReloadWithDifferentKeys) {
    struct Case {
        const char* name;
        void (PlayerInformation::*flow)();
        int idLevelAfter;
        float progressAfter;
    };
    const Case cases[] = {{"death restart", &PlayerInformation::but_die, 2, 0.f},
                          {"next stage", &PlayerInformation::ContinueLevel, 3, 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerInformation* current = PlayerInformation::instance.get();
        current->hp = 5.f;
        current->food = 20.f;
        current->water = 10.f;
        current->progress = 120.f;
        current->id_level = 2;
        current->syringe = 4;
        current->coins = 7;
        rt.time.timeScale = 0.f;
        const int loadsBefore = scene.loadCount();
        (current->*c.flow)();
        step();
        EXPECT_EQ(scene.loadCount(), loadsBefore + 1);
        EXPECT_NE(PlayerInformation::instance.get(), nullptr);
        EXPECT_EQ(store.getFloat("player_hp", 0), 100.f);
        EXPECT_EQ(store.getFloat("player_food", 0), 100.f);
        EXPECT_EQ(store.getFloat("player_water", 0), 100.f);
        EXPECT_EQ(store.getFloat("player_progress", -1), c.progressAfter);
        EXPECT_EQ(store.getInt("id_level"), c.idLevelAfter);
        EXPECT_EQ(store.getInt("syringe"), 4);
        EXPECT_EQ(store.getInt("coins"), 7);
        EXPECT_EQ(rt.time.timeScale, 1.f);
    }
}

} // namespace
