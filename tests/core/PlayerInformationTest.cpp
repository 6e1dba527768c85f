/*
 * Checks the component that keeps the player's vitals, coins, stage and experience and shows them
 * on the HUD. Each test writes values, either through the component's fields or straight into the
 * store, runs frames with step(), and reads back labels, bars, panels or stored keys. The first
 * fixture builds a small HUD as scene 1, so a reload produces a fresh component over the same
 * store. The second swaps in a store whose commits can be counted, and uses it for the drain of
 * food, water and health over time, with rates set by hand, by test settings and by the shipped
 * data.
 */
#include "core/PlayerInformation.h"
#include "engine/scene/game_object.h"
#include "engine/text/text.h"
#include "support/GameFixture.h"

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// The scene holds just the HUD pieces wired up in build(), so a test can compare each of them with
// the store without the rest of the game. Tests that reload the scene must fetch the component
// again, since the old one goes with the old scene.
class PlayerInformationTest : public GameFixture {
protected:
    // Registering the builder, rather than building once, is what lets the reload tests work: each
    // load of scene 1 runs build() again. The step at the end gives the component a frame to fill
    // its labels before a test looks at them.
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
        // Panels start hidden, so a panel found active later was opened by the component.
        auto panel = [&](const char* name) {
            GameObject* o = s.createObject(name, hud);
            o->setActive(false);
            return o;
        };
        // Every load assigns pi anew, and the widgets below are attached before the first frame
        // runs, so the component does not meet a half-wired HUD in step().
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
        auto bar = [&](const char* name) {
            auto* image = s.createObject(name, hud)->addComponent<engine::Image>();
            image->fillMethod = engine::Image::Horizontal;
            return image;
        };
        pi->hp_bar = bar("HpBar");
        pi->food_bar = bar("FoodBar");
        pi->water_bar = bar("WaterBar");
    }

    using GameObject = engine::GameObject;
    // Owned by the scene; valid until the next load, when build() points it at the new component.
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
    // The values of 100 and the level 1 above are defaults for absent keys. Showing them must not
    // store them, so the store is still empty after the first frame.
    EXPECT_EQ(store.size(), 0u) << "the display only reads";
}

TEST_F(PlayerInformationTest, TheBarsShowTheStoredVitalsOutOfAHundred) {
    struct Case {
        float hp, food, water;
        float hpFill, foodFill, waterFill;
    };
    // The fill is the value divided by 100 and held within 0 to 1, while the stored value may lie
    // outside: 12.5 gives 0.125, -20 gives 0 and 150 gives 1.
    const Case cases[] = {
        {100, 100, 100, 1, 1, 1},
        {50, 30, 0, 0.5f, 0.3f, 0},
        {-20, 150, 12.5f, 0, 1, 0.125f}, // bites below 0, eating above 100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hp << " " << c.food << " " << c.water);
        // Written straight to the store: the bars read through, like every vital.
        store.setFloat("player_hp", c.hp);
        store.setFloat("player_food", c.food);
        store.setFloat("player_water", c.water);
        step();
        EXPECT_FLOAT_EQ(pi->hp_bar->fillAmount(), c.hpFill);
        EXPECT_FLOAT_EQ(pi->food_bar->fillAmount(), c.foodFill);
        EXPECT_FLOAT_EQ(pi->water_bar->fillAmount(), c.waterFill);
    }
}

// The goal is 100 plus 50 for each stage passed, and the level label counts from 1: id_level 1
// gives a goal of 150 and the label 2. The decimal sign follows the culture, 12.5 in en-US and
// 12,5 in de-DE.
TEST_F(PlayerInformationTest, ProgressLabelUsesTheCultureAndTheStageGoal) {
    store.setFloat("player_progress", 12.5f);
    store.setInt("id_level", 1);
    step();
    EXPECT_EQ(pi->quest->text, "Progress: 12.5/150$");
    EXPECT_EQ(pi->level_info->text, "2");
    ASSERT_TRUE(engine::text::setCulture("de-DE"));
    step();
    EXPECT_EQ(pi->quest->text, "Progress: 12,5/150$");
    // The culture is not part of the scene or the store, so it is put back by hand for the tests
    // that follow.
    ASSERT_TRUE(engine::text::setCulture("en-US"));
}

// Every label follows its own value from one frame to the next, and a label
// written by something else shows the values again at the next frame.
TEST_F(PlayerInformationTest, EachLabelFollowsItsValueAndIsPutRightEveryFrame) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string quest, syringes, level;
    };
    // The rows build on each other, because the store is not reset between them: the progress of 3
    // from the first row is still there when stage id 4 raises the goal to 100 + 4 * 50 = 300.
    const Case cases[] = {
        {"progress", [&] { store.setFloat("player_progress", 3.f); }, "Progress: 3/100$", "0", "1"},
        {"syringes", [&] { store.setInt("syringe", 2); }, "Progress: 3/100$", "2", "1"},
        {"stage", [&] { store.setInt("id_level", 4); }, "Progress: 3/300$", "2", "5"},
        {"labels overwritten",
         [&] {
             // No stored value changes in this row, so a display that refreshed its labels only on
             // a change would leave the x in place and fail here.
             for (auto* label : {pi->quest.get(), pi->coins_text.get(), pi->syr_text.get(),
                                 pi->syr_text2.get(), pi->level_info.get()}) {
                 label->text.assign(1, 'x');
             }
         },
         "Progress: 3/300$", "2", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        step();
        EXPECT_EQ(pi->quest->text, c.quest);
        // The coins label carries the same progress and goal as the quest label, only without the
        // prefix.
        EXPECT_EQ("Progress: " + pi->coins_text->text, c.quest);
        EXPECT_EQ(pi->syr_text->text, c.syringes);
        EXPECT_EQ(pi->syr_text2->text, c.syringes);
        EXPECT_EQ(pi->level_info->text, c.level);
    }
}

TEST_F(PlayerInformationTest, AtMostOneWarningShowsAndFoodWins) {
    struct Case {
        float food, water;
        bool die, hungry, thirsty;
    };
    // A warning starts at 30 and is gone at 31. Food at 30 hides the thirst warning even with
    // water at 0; the die message needs both at 0 and then replaces the other two. With food at -5
    // and water at 50 it is still plain hunger.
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
    // Checked after rows in which food, water or both were at 0 or less.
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
    // Hidden by hand, so that the check at 249 sees only whether this frame opened the panel
    // again. Stage id 3 has the goal 100 + 3 * 50 = 250.
    pi->level_up_go->setActive(false);
    pi->progress = 249.f;
    step();
    EXPECT_FALSE(pi->level_up_go->activeSelf()) << "stage 4 needs 250";
    pi->progress = 250.f;
    step();
    EXPECT_TRUE(pi->level_up_go->activeSelf());
}

// One frame spends need_xp once, however much experience is waiting: 250 becomes 150 at level 2,
// then 50 at level 3. The last of the three frames finds 50, less than the 100 needed, and changes
// nothing.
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
    // The boost lasts 120 seconds and the fill is the share still left, here after one frame of a
    // quarter second.
    EXPECT_NEAR(pi->x2expFill->fillAmount(), 119.75f / 120.f, 1e-4f);
    // A second reward while the boost runs must leave the timer alone: it stays at 50 and does not
    // return to 120.
    pi->timer_x2 = 50.f;
    pi->RewardX2();
    EXPECT_EQ(pi->timer_x2, 50.f);
    step(180, 0.25f); // 45 s
    EXPECT_EQ(pi->xp_boost, 2);
    // After 45 of the 50 seconds 5 are left, so these 10 seconds carry the timer past its end,
    // where the fill must read exactly 0 and the video offer comes back.
    step(40, 0.25f);
    EXPECT_EQ(pi->xp_boost, 1);
    EXPECT_TRUE(pi->x2expVideo->activeSelf());
    EXPECT_EQ(pi->x2expFill->fillAmount(), 0.f);
}

TEST_F(PlayerInformationTest, CureRestoresVitalsAndNeverTakesTheSyringesBelowZero) {
    pi->hp = -20.f;
    pi->food = 3.f;
    pi->water = 0.f;
    pi->DiePanel->setActive(true);
    rt.time.timeScale = 0.f;
    pi->RewardCure();
    // No frame runs between the cure and these reads, so the cure itself has to write the values.
    EXPECT_EQ(store.getFloat("player_hp", 0), 100.f);
    EXPECT_EQ(store.getFloat("player_food", 0), 100.f);
    EXPECT_EQ(store.getFloat("player_water", 0), 100.f);
    // The default of -7 tells a stored 0 from a missing key: the cure must write the count even
    // when there was no syringe to take.
    EXPECT_EQ(store.getInt("syringe", -7), 0) << "a count of things held never goes below 0";
    EXPECT_FALSE(pi->DiePanel->activeSelf());
    EXPECT_EQ(rt.time.timeScale, 1.f);
}

// Both flows refill the vitals, clear the progress, keep syringes and coins, set time running and
// reload the scene. They differ in the stage: a death restart stays at id 2, the next stage moves
// on to 3.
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
        // Fetched again for each row, because the flow of the row before replaced the scene and
        // its component.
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
        // The default of -1 makes a missing key fail, so the progress must really be stored as 0.
        EXPECT_EQ(store.getFloat("player_progress", -1), c.progressAfter);
        EXPECT_EQ(store.getInt("id_level"), c.idLevelAfter);
        EXPECT_EQ(store.getInt("syringe"), 4);
        EXPECT_EQ(store.getInt("coins"), 7);
        EXPECT_EQ(rt.time.timeScale, 1.f);
    }
}

// The drain, in a store that counts its commits: a frame that changes
// nothing writes nothing.
class VitalsDrainTest : public PlayerInformationTest {
protected:
    // The store is swapped in the constructor, which gtest runs before SetUp(), so the component
    // already reads and writes the counted store when the scene is first loaded. These tests must
    // therefore use vitals(), not the store of the base fixture.
    VitalsDrainTest() {
        auto backend = std::make_unique<engine::MemoryStoreBackend>();
        commits = backend.get();
        counted = std::make_unique<engine::SaveStore>(std::move(backend));
        rt.setStore(counted.get());
    }
    engine::SaveStore& vitals() { return *counted; }
    std::unique_ptr<engine::SaveStore> counted;
    // Borrowed from the backend that the counted store owns; valid as long as that store lives.
    engine::MemoryStoreBackend* commits = nullptr;
};

TEST_F(VitalsDrainTest, FoodAndWaterDrainAndHealthGoesOnlyWhileOneIsEmpty) {
    struct Case {
        const char* what;
        float hp, food, water;          // at the start
        float perHp, perFood, perWater; // rates per second
        float timeScale;
        float hpAfter, foodAfter, waterAfter; // after 10 s of frames
        bool writes;
    };
    // Ten seconds at 1 and 2 a second take 10 food and 20 water. In the row that runs empty, water
    // 5 lasts 2.5 seconds, so health falls for the other 7.5 at 0.5 a second: 100 - 3.75 = 96.25.
    // A value already below zero is neither lowered further nor raised to zero.
    const Case cases[] = {
        {"both drain at their rates", 100, 100, 100, 0.5f, 1, 2, 1, 100, 90, 80, true},
        {"above a hundred drains too", 100, 150, 100, 0.5f, 1, 2, 1, 100, 140, 80, true},
        {"empty food costs health", 100, 0, 50, 0.5f, 1, 2, 1, 95, 0, 30, true},
        {"empty water costs health", 100, 50, 0, 0.5f, 1, 2, 1, 95, 40, 0, true},
        {"running empty starts the loss", 100, 50, 5, 0.5f, 1, 2, 1, 96.25f, 40, 0, true},
        {"nothing goes below zero", 3, 5, 0, 0.5f, 1, 2, 1, 0, 0, 0, true},
        {"both empty, health gone: nothing to write", 0, 0, 0, 0.5f, 1, 2, 1, 0, 0, 0, false},
        {"a bite below zero stays where it is", -7, 0, 0, 0.5f, 1, 2, 1, -7, 0, 0, false},
        {"the world held still", 100, 0, 50, 0.5f, 1, 2, 0, 100, 0, 50, false},
        {"the drain switched off", 100, 0, 50, 0, 0, 0, 1, 100, 0, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pi->hp = c.hp;
        pi->food = c.food;
        pi->water = c.water;
        pi->deltaHp = c.perHp;
        pi->deltaFood = c.perFood;
        pi->deltaWater = c.perWater;
        rt.time.timeScale = c.timeScale;
        step(1, 0.f); // the start values go to storage
        // Taken after the start values are stored, so that any later commit comes from the drain.
        const int before = commits->commitCount();
        step(40, 0.25f);
        // The tolerance is one frame's loss, 0.125: the frame in which water or food reaches zero
        // may count towards the health loss or not.
        EXPECT_NEAR(vitals().getFloat("player_hp"), c.hpAfter, 0.5f * 0.25f);
        EXPECT_NEAR(vitals().getFloat("player_food"), c.foodAfter, 1e-3f);
        EXPECT_NEAR(vitals().getFloat("player_water"), c.waterAfter, 1e-3f);
        EXPECT_EQ(commits->commitCount() > before, c.writes);
    }
    rt.time.timeScale = 1.f;
    // While the values go down, the store commits once a frame.
    pi->food = 100.f;
    // The last row left the rates of health and water at 0, so food alone changes, by 0.25 a
    // frame, and that is enough for one commit in each of the ten frames.
    pi->deltaFood = 1.f;
    step(1, 0.f);
    const int before = commits->commitCount();
    step(10, 0.25f);
    EXPECT_EQ(commits->commitCount(), before + 10);
}

TEST_F(VitalsDrainTest, TheRatesComeFromTheSettingsPerMinuteAndCanBeSwitchedOff) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> settings;
        float perHp, perFood, perWater;
        bool warned;
    };
    // Settings are per minute and the fields per second, so 4 becomes 4 / 60. Without vitals_drain
    // set to true the rates stay 0, even if one is given. A negative or non-numeric rate counts as
    // 0 with a warning, and a good rate beside it still holds.
    const Case cases[] = {
        {"on",
         {{"vitals_drain", "true"},
          {"food_drain_per_minute", "4"},
          {"water_drain_per_minute", "5"},
          {"empty_hp_loss_per_minute", "1.5"}},
         1.5f / 60,
         4.f / 60,
         5.f / 60,
         false},
        {"off", {{"vitals_drain", "false"}, {"food_drain_per_minute", "4"}}, 0, 0, 0, false},
        {"absent", {}, 0, 0, 0, false},
        {"bad rates are refused",
         {{"vitals_drain", "true"},
          {"food_drain_per_minute", "-4"},
          {"water_drain_per_minute", "fast"},
          {"empty_hp_loss_per_minute", "2"}},
         2.f / 60,
         0,
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        rt.settings = c.settings;
        // The new settings need a new component, so the scene is loaded again after they are set.
        scene.loadNow(1);
        step();
        PlayerInformation* fresh = PlayerInformation::instance.get();
        ASSERT_NE(fresh, nullptr);
        EXPECT_FLOAT_EQ(fresh->deltaHp, c.perHp);
        EXPECT_FLOAT_EQ(fresh->deltaFood, c.perFood);
        EXPECT_FLOAT_EQ(fresh->deltaWater, c.perWater);
        EXPECT_EQ(log.contains("is not a rate"), c.warned);
    }
}

// The shipped rates, over two hours of play in quarter-second frames: a player
// who has a berry and a dew drop every ten minutes (the game's own items) is
// never hurt by hunger or thirst; one who never eats or drinks is warned long
// before the health goes, and lasts a good while after.
TEST_F(VitalsDrainTest, TheShippedRatesNeverHurtAPlayerWhoEatsAndDrinksNowAndThen) {
    const std::string data = FORMICARY_DATA_DIR;
    const nlohmann::json settings = nlohmann::json::parse(std::ifstream(data + "/settings.json"));
    rt.settings.clear();
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        // Settings are held as text. A JSON string is taken bare, since dump() would put quotes
        // around it; numbers and booleans are dumped, so true becomes "true".
        rt.settings[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
    }
    std::map<std::string, nlohmann::json> items;
    const nlohmann::json catalogue =
        nlohmann::json::parse(std::ifstream(data + "/scenes/items.json"));
    for (const auto& t : catalogue.at("templates")) {
        for (const auto& c : t.at("components")) {
            if (c.value("type", "") == "Item") {
                items[c.at("name_item")] = c;
            }
        }
    }
    // Looking up a missing name below with [] would insert a null entry, and reading its fields
    // would throw; this stops with a clear failure first.
    ASSERT_TRUE(items.count("Berry") && items.count("Dew drop"));
    auto eat = [&](PlayerInformation& p, const nlohmann::json& item) {
        p.hp += item.at("add_hp").get<float>();
        p.food += item.at("add_food").get<float>();
        p.water += item.at("add_water").get<float>();
    };

    for (bool eats : {true, false}) {
        SCOPED_TRACE(eats ? "eats and drinks every ten minutes" : "never eats nor drinks");
        vitals().setFloat("player_hp", 100.f);
        vitals().setFloat("player_food", 100.f);
        vitals().setFloat("player_water", 100.f);
        // Loaded after the vitals are reset, so each of the two runs starts full and with a
        // component that has the shipped rates.
        scene.loadNow(1);
        step(1, 0.f);
        PlayerInformation* p = PlayerInformation::instance.get();
        ASSERT_GT(p->deltaFood, 0.f) << "the game drains";
        float lowestHp = p->hp;
        // Seconds from the start of the run, with -1 for something that has not happened.
        int firstWarning = -1, firstHurt = -1, death = -1;
        for (int second = 1; second <= 2 * 3600; ++second) {
            // Two hours hold twelve such meals, at 600, 1200 and so on up to 7200 seconds.
            if (eats && second % 600 == 0) {
                eat(*p, items["Berry"]);
                eat(*p, items["Dew drop"]);
            }
            step(4, 0.25f); // a longer frame would be cut to a third of a second
            lowestHp = std::min(lowestHp, static_cast<float>(p->hp));
            const bool warned = p->food_message->activeSelf() || p->water_message->activeSelf() ||
                                p->die_message->activeSelf();
            if (warned && firstWarning < 0) {
                firstWarning = second;
            }
            if (p->hp < 100.f && firstHurt < 0) {
                firstHurt = second;
            }
            if (p->hp <= 0.f && death < 0) {
                death = second;
            }
        }
        if (eats) {
            EXPECT_EQ(lowestHp, 100.f);
            EXPECT_EQ(firstWarning, -1) << "never even hungry or thirsty";
        } else {
            EXPECT_GE(firstWarning, 20 * 60) << "some twenty minutes before the first warning";
            // This also requires that harm does come: with firstHurt still at -1 the difference
            // would be negative.
            EXPECT_GE(firstHurt - firstWarning, 5 * 60) << "the warning comes well before harm";
            // Outliving the whole two hours passes as well; otherwise at least 1800 seconds must
            // lie between the first loss and death.
            EXPECT_TRUE(death < 0 || death - firstHurt >= 30 * 60)
                << "half an hour at least from the first harm to death";
        }
    }
}

} // namespace
