// Hostile stored values for the keys the game reads, on the game's own scene:
// each is restored or dropped with a log line, never a crash, never a player
// in the void.
#include "app/GameSession.h"
#include "core/PlayerInformation.h"
#include "core/SaveSystem.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/text/text.h"
#include "inventory/Inventory.h"
#include "inventory/Item.h"
#include "inventory/Slot.h"
#include "support/GameFixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Case names the fixture in its check, and the fixture takes Case as its parameter type, so one of
// them has to be declared ahead.
class StoredValuesTest;

// One stored value and what must come of it: put writes it before the game boots, check looks at
// the running game afterwards.
struct Case {
    const char* name;
    std::function<void(engine::SaveStore&)> put;
    std::function<void(StoredValuesTest&)> check;
    const char* logged; // a log line names it; null: restored silently
};

// GoogleTest finds this by argument-dependent lookup, so it must share Case's namespace. Without
// it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The members are public because the checks in kCases are free lambdas that reach the game through
// them.
class StoredValuesTest : public GameFixture, public ::testing::WithParamInterface<Case> {
public:
    static void SetUpTestSuite() { registerComponentTypes(); }
    void SetUp() override { rt.addSystem(&physicsWorld); }
    void TearDown() override {
        scene.registerScene(-1, [](engine::Scene&) {});
        // Empties the scene while physicsWorld still exists; as a member of the derived fixture it
        // is destroyed before the base's members.
        scene.loadNow(-1);
    }

    // The hostile value must be in the store before this call, since the boot is what reads it.
    // The 30 steps of 0.02 make 0.6 s of play, in which values are restored, corrected and written
    // back.
    void start() {
        ASSERT_TRUE(registerShippedScenes());
        rt.boot(0);
        step(30, 0.02f);
        ASSERT_EQ(scene.currentSceneIndex(), 1);
    }

    engine::SaveStore& saved() { return store; }
    engine::Scene& world() { return scene; }
    PlayerInformation& player() { return *PlayerInformation::instance; }
    glm::vec3 body() { return scene.find("Player")->transform().position(); }
    // The index is zero-based and matches the number in the handSlots_ keys. The result is null
    // for an empty hand, which the checks for dropped records rely on.
    const Item* hand(int i) {
        return Slot::ItemIn(
            Inventory::instance->fastbarSlots[static_cast<std::size_t>(i)]->gameObject());
    }
    // The radius of 1 is small enough to tell a dropped position from a restored one. Reading
    // "1,5/0,55/5" with decimal commas, for example, would put the player 1.5 away from the start
    // and fail here.
    bool nearStart() { return glm::length(body() - glm::vec3(0.f, 0.55f, 5.f)) < 1.f; }

    engine::PhysicsWorld physicsWorld;
};

TEST_P(StoredValuesTest, IsRestoredOrDroppedWithALogLine) {
    const Case& c = GetParam();
    c.put(store);
    // Cleared after the value is put and before the boot, so the search below sees only lines from
    // reading it.
    log.clear();
    start();
    c.check(*this);
    if (c.logged) {
        EXPECT_TRUE(log.contains(c.logged)) << "no log line names " << c.logged;
    }
    // Whatever was stored, the player stands in the world and the game runs on.
    const glm::vec3 p = body();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_GT(p.y, -8.f);
    // Only x and z are measured, as the distance over the ground; the height has its own limit
    // above.
    EXPECT_LT(glm::length(glm::vec2(p.x, p.z)), 60.f);
}

// Stores under the text kind whatever the key normally holds, which is how a number key such as
// player_hp gets a value of another kind.
void text(engine::SaveStore& s, const char* key, const char* value) {
    s.setText(key, value);
}

// Each row gives the test's name, the value to store, the check after the boot and the key a log
// line must mention. The generic lambdas are turned into Case's function types here, so the table
// has to stand after the full definition of the fixture.
const Case kCases[] = {
    // vitals and progress
    {"HealthOfAnotherKind", [](auto& s) { text(s, "player_hp", "abc"); },
     [](auto& t) { EXPECT_FLOAT_EQ(t.player().hp, 100.f); }, "player_hp"},
    {"HealthInfinite", [](auto& s) { s.setFloat("player_hp", kInf); },
     [](auto& t) { EXPECT_FLOAT_EQ(t.saved().getFloat("player_hp"), 100.f); }, "player_hp"},
    {"FoodMinusInfinite", [](auto& s) { s.setFloat("player_food", -kInf); },
     [](auto& t) { EXPECT_FLOAT_EQ(t.saved().getFloat("player_food"), 100.f); }, "player_food"},
    {"ProgressHuge", [](auto& s) { s.setFloat("player_progress", 3e38f); },
     [](auto& t) { EXPECT_FLOAT_EQ(t.player().progress, 3e38f); }, nullptr},
    {"StageNegative", [](auto& s) { s.setInt("id_level", -7); },
     [](auto& t) {
         // The corrected stage is also written back, so the next start no longer meets the
         // negative number.
         EXPECT_EQ(t.saved().getInt("id_level"), 0);
         EXPECT_GT(t.player().need_progress(), 0.f);
     },
     "id_level"},
    {"StageHuge", [](auto& s) { s.setInt("id_level", kMax); },
     [](auto& t) {
         // The next case's numbers fit a goal of 50 for each stage plus 100: 43000000 gives
         // 2150000100, just past the int limit of 2147483647. At kMax the same sum is about
         // 1.07e11, so it has to be worked out in something wider than int.
         EXPECT_GT(t.player().need_progress(), 1e11f) << "the goal never wraps negative";
         // The label shows the stage number as stored; adding one to it would overflow at this
         // value.
         EXPECT_EQ(t.player().level_info->text, engine::text::formatInt(kMax));
     },
     nullptr},
    {"StageThatOverflowedTheGoal", [](auto& s) { s.setInt("id_level", 43000000); },
     [](auto& t) { EXPECT_FLOAT_EQ(t.player().need_progress(), 2150000100.f); }, nullptr},
    {"LevelAndExperienceAtTheLimit",
     [](auto& s) {
         // Both values sit at the limit together, so neither a level gained nor experience added
         // has room to grow.
         s.setInt("player_level", kMax);
         s.setInt("player_exp", kMax);
     },
     [](auto& t) {
         EXPECT_EQ(t.saved().getInt("player_level"), kMax) << "saturated, not wrapped";
         // Only the sign matters here, because a sum that wrapped would come out negative.
         EXPECT_GE(t.saved().getInt("player_exp"), 0);
     },
     nullptr},
    {"SyringesNegative", [](auto& s) { s.setInt("syringe", -5); },
     [](auto& t) { EXPECT_EQ(t.saved().getInt("syringe"), -5); }, nullptr},
    // the tutorial and the hand slots
    {"TutorialStepHuge", [](auto& s) { s.setInt("TutorialID", 1000000); },
     [](auto& t) { EXPECT_EQ(t.saved().getInt("TutorialID"), 16); }, "TutorialID"},
    {"TutorialStepOfAnotherKind", [](auto& s) { text(s, "TutorialID", "5"); },
     [](auto& t) { EXPECT_EQ(t.saved().getInt("TutorialID"), 0); }, "TutorialID"},
    {"TutorialOffFlagNegative", [](auto& s) { s.setInt("InitialToturial", -1); },
     [](auto& t) { EXPECT_EQ(t.saved().getInt("InitialToturial"), -1); }, nullptr},
    {"OpenSlotsHuge", [](auto& s) { s.setInt("open_slots", kMax); },
     [](auto& t) { EXPECT_EQ(t.saved().getInt("open_slots"), 3); }, "open_slots"},
    {"OpenSlotsNegative", [](auto& s) { s.setInt("open_slots", -1); },
     [](auto& t) { EXPECT_EQ(t.saved().getInt("open_slots"), 0); }, "open_slots"},
    // where the player stands and looks
    {"PositionFarAway", [](auto& s) { text(s, "PlayerPosition", "1e30/0/0"); },
     [](auto& t) { EXPECT_TRUE(t.nearStart()); }, "PlayerPosition"},
    {"PositionBelowTheWorld", [](auto& s) { text(s, "PlayerPosition", "0/-1000/5"); },
     [](auto& t) { EXPECT_TRUE(t.nearStart()); }, "PlayerPosition"},
    {"PositionNotANumber", [](auto& s) { text(s, "PlayerPosition", "NaN/0/0"); },
     [](auto& t) { EXPECT_TRUE(t.nearStart()); }, "PlayerPosition"},
    {"PositionInfinite", [](auto& s) { text(s, "PlayerPosition", "∞/0/0"); },
     [](auto& t) { EXPECT_TRUE(t.nearStart()); }, "PlayerPosition"},
    {"PositionEmpty", [](auto& s) { text(s, "PlayerPosition", ""); },
     [](auto& t) { EXPECT_TRUE(t.nearStart()); }, "PlayerPosition"},
    {"PositionShort", [](auto& s) { text(s, "PlayerPosition", "1/2"); },
     [](auto& t) { EXPECT_TRUE(t.nearStart()); }, "PlayerPosition"},
    {"PositionInTheOtherCulturesForm", [](auto& s) { text(s, "PlayerPosition", "1,5/0,55/5"); },
     [](auto& t) { EXPECT_TRUE(t.nearStart()); }, "PlayerPosition"},
    {"PositionWithThreeDecimalsAndAnExtraField",
     [](auto& s) { text(s, "PlayerPosition", "1.125/0.55/5/9"); },
     [](auto& t) { EXPECT_NEAR(t.body().x, 1.125f, 1e-3f); }, nullptr},
    {"FacingOfZeroLength", [](auto& s) { text(s, "CameraRotate", "0/0/0/0"); },
     [](auto& t) {
         const glm::quat q = t.world().find("Player")->transform().rotation();
         // Four zeros have no direction, and normalising them would divide by zero. The record is
         // dropped, and the player must still have a unit rotation.
         EXPECT_NEAR(glm::length(q), 1.f, 1e-4f);
     },
     "CameraRotate"},
    {"FacingHuge", [](auto& s) { text(s, "CameraRotate", "0/3E+38/0/3E+38"); },
     [](auto& t) {
         const glm::quat q = t.world().find("Player")->transform().rotation();
         // Squaring 3E+38 overflows a float to infinity, and dividing by that length would leave a
         // rotation of zeros. The direction itself is usable, so the record is kept and no log
         // line is expected.
         EXPECT_NEAR(glm::length(q), 1.f, 1e-4f) << "normalised";
     },
     nullptr},
    {"TiltNotANumber", [](auto& s) { text(s, "CameraMove", "NaN/0/0/1"); }, [](auto&) {},
     "CameraMove"},
    // the hands
    {"StackOfAThousandAxes", [](auto& s) { text(s, "handSlots_0", "10/1000/50"); },
     [](auto& t) {
         // The record reads item, amount and wear. This one is mended, not dropped: the axe stays
         // in the hand, and its amount of 1000 comes down to 1.
         ASSERT_TRUE(t.hand(0));
         EXPECT_EQ(t.hand(0)->amountInStack, 1);
     },
     "handSlots_0"},
    {"ItemOutsideTheCatalogue", [](auto& s) { text(s, "handSlots_1", "999/1/0"); },
     [](auto& t) { EXPECT_FALSE(t.hand(1)); }, "handSlots_1"},
    {"WearNotANumber", [](auto& s) { text(s, "handSlots_1", "10/1/NaN"); },
     [](auto& t) { EXPECT_FALSE(t.hand(1)); }, "handSlots_1"},
    {"HandRecordMissingAField", [](auto& s) { text(s, "handSlots_1", "10/1"); },
     [](auto& t) { EXPECT_FALSE(t.hand(1)); }, "handSlots_1"},
    // what lies about
    {"LooseItemBelowTheWorld",
     [](auto& s) {
         // The count covers the records numbered 0 and 1, and both are written so that only the
         // bad position sets them apart.
         s.setInt("map0_loose_objects", 2);
         // The last three fields are the position, so this item lies at a height of -1000 while
         // the next lies at 0.1.
         text(s, "map0_loose_0", "1/3/0/0/-1000/0");
         text(s, "map0_loose_1", "1/3/0/2/0.1/8");
     },
     [](auto& t) {
         EXPECT_EQ(SaveSystem::instance->looseItems.size(), 1u) << "the good one lies there";
         // The stored count goes from 2 to 1, so the dropped record is not looked for again at the
         // next start.
         EXPECT_EQ(t.saved().getInt("map0_loose_objects"), 1);
     },
     "map0_loose_0"},
    {"LooseItemCountHuge", [](auto& s) { s.setInt("map0_loose_objects", kMax); },
     [](auto& t) { EXPECT_EQ(t.saved().getInt("map0_loose_objects"), 0); }, "map0_loose_objects"},
    // the world's points
    {"LootIndexOutsideItsTemplates", [](auto& s) { s.setInt("map_0_lootPoint_1_loot", 99); },
     [](auto& t) { EXPECT_FALSE(t.saved().hasKey("map_0_lootPoint_1_loot")); },
     "map_0_lootPoint_1_loot"},
    {"GrassCountdownHuge", [](auto& s) { s.setInt("map_0_grassPoint_0_timer", kMax); },
     [](auto& t) { EXPECT_LT(t.saved().getInt("map_0_grassPoint_0_timer"), 3600); },
     "map_0_grassPoint_0_timer"},
    {"LootCountdownHuge", [](auto& s) { s.setInt("map_0_lootPoint_1_timer", kMax); },
     [](auto& t) { EXPECT_LT(t.saved().getInt("map_0_lootPoint_1_timer"), 3600); },
     "map_0_lootPoint_1_timer"},
    {"NodeHitPointsNotANumber", [](auto& s) { text(s, "map_0_grassPoint_0_resources_0", "NaN"); },
     [](auto&) {}, "map_0_grassPoint_0_resources_0"},
};

// The last argument names each test after its case, so a single one can be picked with a filter.
// GoogleTest needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(StoredKeys, StoredValuesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
