// Enemy points: the first enemy at the first check, the record rewritten at
// every check and written in the frame of a death, a restart that brings the
// recorded enemy back (or, dead, removes it with its loot), the countdown
// after it is gone, and stored records that are no enemy.
#include "EnemyFixture.h"

#include "engine/mathf.h"
#include "support/ScopedCulture.h"
#include "world/BoxController.h"

#include <glm/gtc/epsilon.hpp>

namespace {

// Empty pieces are kept, so the result holds one field more than there are separators: "a||b"
// gives three fields and an empty string gives one empty field. Callers therefore assert the size
// before they index.
std::vector<std::string> fieldsOf(const std::string& record) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at; (at = record.find('|', from)) != std::string::npos; from = at + 1) {
        out.push_back(record.substr(from, at - from));
    }
    out.push_back(record.substr(from));
    return out;
}

class MobPointTest : public EnemyFixture {
protected:
    // The helpers look things up again on every call, because the enemy and its record come and go
    // within a single test.
    MobPoint& point(std::size_t p = 0) { return *points[p]; }
    std::optional<std::string> record(std::size_t p = 0) { return text(point(p).EnemyKey()); }
    EnemyController* enemy(std::size_t p = 0) { return point(p).current_enemy.get(); }
};

TEST_F(MobPointTest, TheFirstEnemyComesAtTheFirstCheckAndItsRecordIsRewrittenAtEveryCheck) {
    // A spider at home stands still, so its record can be compared with it.
    mobs = {MobSetup{.type = Types::Spider, .spawn_timer = 3, .position = {6.f, 0.f, 6.f}}};
    reload();
    // The first check falls on the 16th frame after a reload: fifteen frames leave the point empty
    // and one more fills it.
    frames(15);
    EXPECT_FALSE(enemy()) << "no check yet";
    frames(1);
    ASSERT_TRUE(enemy());
    EXPECT_EQ(enemy()->BasePoint.get(), &point().gameObject());
    // The full countdown is stored as the enemy appears, not when it is gone, so a restart in
    // between still finds it.
    EXPECT_EQ(store.getInt(point().TimerKey(), -1), 3);
    ASSERT_TRUE(record());
    std::vector<std::string> f = fieldsOf(*record());
    // Fields 0-2 are the position, 3-6 the rotation as x, y, z, w, 7-9 the scale, 10 the health
    // and 11 the id_box.
    ASSERT_EQ(f.size(), 12u);
    EXPECT_EQ(f[10], "100");
    EXPECT_EQ(f[11], "99999999");

    // 55.5 and 1.25 are exact in binary, so their text can be compared without rounding.
    enemy()->hp = 55.5f;
    enemy()->transform().localScale = glm::vec3(1.25f);
    checks(1);
    f = fieldsOf(*record());
    EXPECT_EQ(f[10], "55.5");
    EXPECT_EQ(f[7], "1.25");
    EXPECT_EQ(*record(), MobPoint::Record(*enemy())) << "its placement as it is now";
    const std::string before = *record();
    // From home at (6, 0, 6) this is about 3.6 units, near enough for the spider to stay where it
    // is put.
    enemy()->agent->Warp({8.f, 0.f, 9.f});
    checks(1);
    EXPECT_NE(*record(), before);
    EXPECT_EQ(fieldsOf(*record())[0], "8");
    EXPECT_EQ(*record(), MobPoint::Record(*enemy()));

    // Gone: the record goes at the next check, and the (spawn_timer + 1)-th
    // check brings the next one.
    scene.destroy(&enemy()->gameObject());
    checks(1);
    EXPECT_FALSE(record());
    EXPECT_EQ(store.getInt(point().TimerKey(), -1), 2);
    // From 2, these checks count to 1 and then 0. Reaching 0 brings nothing yet; the check that
    // finds 0 already stored brings the enemy and stores 3 again.
    checks(2);
    EXPECT_FALSE(enemy());
    EXPECT_EQ(store.getInt(point().TimerKey(), -1), 0);
    checks(1);
    EXPECT_TRUE(enemy());
    EXPECT_EQ(store.getInt(point().TimerKey(), -1), 3);
}

TEST_F(MobPointTest, ARestartBringsTheRecordedEnemyBackInAnyCulture) {
    for (const char* culture : {"en-US", "de-DE"}) {
        SCOPED_TRACE(culture);
        // Set before the record is built, so formatFloat writes the fractions the way this culture
        // does.
        ScopedCulture scoped(culture);
        // Within 5 units of home, so it stands as it was recorded.
        mobs = {MobSetup{.type = Types::Spider, .position = {0.f, 0.f, 6.f}}};
        const std::string half = engine::text::formatFloat(0.7071068f);
        // Zero, 0.7071, zero, 0.7071 is a quarter turn about Y, hence the 90 degrees below. The
        // place (3, 0, 4) is about 3.6 units from home at (0, 0, 6).
        store.setText("map_0_enemyPoint_0_enemy", "3|0|4|0|" + half + "|0|" + half + "|1|1|1|" +
                                                      engine::text::formatFloat(42.5f) + "|7");
        reload();
        // One frame is far short of the first check, so an enemy here can only come from the
        // record.
        frames(1);
        ASSERT_TRUE(enemy());
        const glm::vec3 at = enemy()->transform().position();
        EXPECT_NEAR(at.x, 3.f, 0.05f);
        EXPECT_NEAR(at.y, 0.f, 0.2f) << "on the ground";
        EXPECT_NEAR(at.z, 4.f, 0.05f);
        EXPECT_NEAR(engine::yawDegrees(enemy()->transform().rotation()), 90.f, 0.1f);
        EXPECT_EQ(enemy()->hp, 42.5f);
        EXPECT_EQ(enemy()->id_box, 7);
        EXPECT_EQ(enemy()->BasePoint.get(), &point().gameObject());
        EXPECT_EQ(enemiesAlive(), 1);
    }
}

struct DeathCase {
    EnemyController::Types type;
    int boxes; // loot boxes lying in the world after the restart
};

// Runs the same death for a kind that leaves nothing in the world and for one that leaves a loot
// box, since the restart must treat their storages differently.
class MobPointDeathTest : public MobPointTest, public testing::WithParamInterface<DeathCase> {};

TEST_P(MobPointDeathTest, AnEnemyKilledInTheFrameOfItsDeathIsGoneAfterTheRestartWithItsLoot) {
    const DeathCase c = GetParam();
    mobs = {MobSetup{.type = c.type, .spawn_timer = 3}};
    reload();
    checks(1);
    ASSERT_TRUE(enemy());
    frames(3);
    // Health is set directly and a single frame follows, so the point has just that frame to
    // notice the death and write it down.
    enemy()->hp = 0.f;
    frames(1);
    // Without this guard, the zero health below could come from an ordinary check instead of the
    // death itself.
    ASSERT_LT(mobController->timer, 0.9f) << "no check since the death";
    // A missing record becomes one empty field, so the size assertion fails cleanly and no empty
    // optional is read.
    const std::vector<std::string> f = fieldsOf(record().value_or(""));
    ASSERT_EQ(f.size(), 12u);
    EXPECT_EQ(f[10], "0") << "written in the frame of the death";
    // Both kinds have taken storage 0, but only the fighter's record names it; the box's record
    // keeps the value a living enemy has.
    EXPECT_EQ(f[11], c.type == Types::Box ? "99999999" : "0");
    EXPECT_TRUE(store.hasKey("lootbox_id_0_have"));

    reload(); // killed here
    frames(1);
    EXPECT_FALSE(enemy());
    EXPECT_EQ(enemiesAlive(), 0) << "no live enemy beside what it left";
    EXPECT_EQ(lootBoxes(), c.boxes);
    EXPECT_EQ(store.hasKey("lootbox_id_0_have"), c.type == Types::Box)
        << "the storage of a dead enemy goes, a box's stays";
    EXPECT_FALSE(store.hasKey(BoxController::SlotKey(true, 0, 0)));
    // The stored 3 counts down to 0 over three checks, and the fourth brings the next enemy.
    checks(3);
    EXPECT_FALSE(enemy()) << "the countdown stored when it appeared runs first";
    EXPECT_FALSE(record());
    checks(1);
    EXPECT_TRUE(enemy());
    EXPECT_EQ(lootBoxes(), c.boxes) << "never a second box";
}

INSTANTIATE_TEST_SUITE_P(Kinds, MobPointDeathTest,
                         testing::Values(DeathCase{EnemyController::Types::Attack, 0},
                                         DeathCase{EnemyController::Types::Box, 1}));

TEST_F(MobPointTest, ARecordThatIsNoEnemyLeavesThePointEmpty) {
    struct Case {
        const char* what;
        std::string text;
    };
    // A valid record: position (1, 0, 2), no turn, unit scale, health 80, storage 0. Most cases
    // below spoil one thing in it, such as the rotation with all four parts zero.
    const std::string good = "1|0|2|0|0|0|1|1|1|1|80|0";
    const Case cases[] = {
        {"short", "1|0|2|0|0|0|1|1|1|1|80"},
        {"long", good + "|5"},
        {"unparseable", "1|0|x|0|0|0|1|1|1|1|80|0"},
        {"another culture", "1,5|0|2|0|0|0|1|1|1|1|80|0"},
        {"storage not whole", "1|0|2|0|0|0|1|1|1|1|80|0.5"},
        {"no rotation", "1|0|2|0|0|0|0|1|1|1|80|0"},
        {"null", "null"},
        {"blank", " "},
        {"empty", ""},
    };
    mobs = {MobSetup{.type = Types::Spider, .position = {0.f, 0.f, 10.f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so a line logged for an earlier record cannot satisfy the check
        // below.
        log.clear();
        store.setText("map_0_enemyPoint_0_enemy", c.text);
        reload();
        frames(1);
        EXPECT_FALSE(enemy());
        EXPECT_EQ(enemiesAlive(), 0);
        EXPECT_TRUE(log.contains("map_0_enemyPoint_0_enemy")) << "a log line says why";
        checks(1);
        EXPECT_TRUE(enemy()) << "an empty point with no countdown brings one";
        // The enemy that just came stored its own countdown, which would otherwise carry over into
        // the next case.
        store.deleteKey(point().TimerKey());
    }
    store.setInt("map_0_enemyPoint_0_enemy", 3); // a record of another kind
    reload();
    frames(1);
    EXPECT_FALSE(enemy());
    // The counterpart to the cases: the unspoiled record does bring an enemy in the first frame,
    // so the refusals above come from what was changed.
    store.setText("map_0_enemyPoint_0_enemy", good);
    reload();
    frames(1);
    EXPECT_TRUE(enemy()) << "the same fields as a record are one";
}

} // namespace
