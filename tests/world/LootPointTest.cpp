// Loot points: new loot after a random delay measured from the taking; the
// taking reaches the store in its own frame; one-of-a-kind pick-ups stay
// taken until their taken records are forgotten; bad data is refused.
#include "WorldPointsFixture.h"

#include <glm/gtc/epsilon.hpp>

namespace {

// Each test describes its points in loot, builds them from the store with reload(), then moves
// time on by single frames or by the controller's checks. A point stores the index of the template
// lying there, the checks left until new loot, and for one-of-a-kind loot a taken mark. Losing the
// loot clears the index in that same frame, while the countdown moves only with the checks. The
// store outlives reload(), so a second reload() stands for a restart.
class LootPointTest : public WorldPointsFixture {
protected:
    LootPoint& point(std::size_t p = 0) { return *lootPoints[p]; }
    // Empty when no index is stored, which after a taking means that nothing lies at the point.
    std::optional<int> lootIndex(std::size_t p = 0) { return integer(point(p).LootKey()); }
};

TEST_F(LootPointTest, NewLootIsLaidAtThe32ndCheckCountedFromTheOneThatNoticedTheTaking) {
    loot = {LootSetup{}}; // two templates, delay 30 to 31
    reload();
    checks(1); // no timer stored: the first check lays
    engine::GameObject* laid = point().current_loot.get();
    ASSERT_NE(laid, nullptr);
    ASSERT_TRUE(lootIndex().has_value());
    // Either template may be drawn, so the expected one is read from the stored index.
    const engine::GameObject& prefab = *point().prefab_loot[static_cast<std::size_t>(*lootIndex())];
    EXPECT_EQ(laid->name(), prefab.name()) << "the stored index names what lies there";
    EXPECT_EQ(laid->parent(), nullptr);
    // Loot lies one unit above its point; the tolerance takes up float rounding.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(
        laid->transform().position(), point().transform().position() + glm::vec3(0, 1, 0), 1e-5f)));
    // A quaternion and its negative are the same rotation, so a dot product near -1 is as good as
    // one near 1.
    EXPECT_GT(std::abs(glm::dot(laid->transform().rotation(), prefab.transform().rotation())),
              1.f - 1e-5f)
        << "the template's rotation";
    // The next delay is stored at the laying already. A range of 30 to 31 gives exactly 30, which
    // makes the counts below exact.
    EXPECT_EQ(integer(point().TimerKey()), 30);

    // This only prepares the taking, which happens within the next frame that runs.
    takeNextFrame(&point());
    frames(4); // the check that notices the taking
    EXPECT_FALSE(point().current_loot);
    // The noticing check leaves the timer at 30, and these 30 bring it to 0 with nothing laid yet.
    // The next one finds 0 and lays: 1 + 30 + 1 = 32.
    checks(30);
    EXPECT_EQ(looseLoot(), 0);
    EXPECT_EQ(integer(point().TimerKey()), 0);
    checks(1);
    EXPECT_EQ(looseLoot(), 1);
    EXPECT_TRUE(point().current_loot);
    EXPECT_EQ(integer(point().TimerKey()), 30);
}

TEST_F(LootPointTest, TheTakingReachesTheStoreInItsOwnFrame) {
    struct Case {
        const char* what;
        bool oneOfAKind;
    };
    for (const Case& c : {Case{"coming back", false}, Case{"one of a kind", true}}) {
        SCOPED_TRACE(c.what);
        // Both cases use one store, so the first one's timer must not delay the second. The index
        // needs no deleting, being gone by the end of a case.
        store.deleteKey("map_0_lootPoint_0_timer");
        store.deleteKey("map_0_lootPoint_0_taken");
        loot = {LootSetup{.oneOfAKind = c.oneOfAKind}};
        reload();
        checks(1);
        ASSERT_TRUE(point().current_loot);
        ASSERT_TRUE(lootIndex().has_value());

        takeNextFrame(&point());
        frames(1);
        // The controller's timer has gained just one frame since the last check, so what is stored
        // below came from the taking itself.
        ASSERT_EQ(lootController->timer, kFrame) << "no check ran";
        EXPECT_FALSE(store.hasPendingChanges()) << "committed with the frame";
        EXPECT_FALSE(lootIndex().has_value());
        EXPECT_EQ(integer(point().TakenKey()),
                  c.oneOfAKind ? std::optional(1) : std::optional<int>());

        // Killed there: the taken item is not laid again beside the one in hand.
        reload();
        // Three checks are far short of the delay of 30, and the one-of-a-kind item is held back
        // by its taken mark.
        checks(3);
        EXPECT_EQ(looseLoot(), 0);
        EXPECT_FALSE(point().current_loot);
    }
}

// Every laying is watched, not only the first: loot laid again after a
// taking and then destroyed where it lies is noticed in that same frame.
TEST_F(LootPointTest, LootLaidAgainIsWatchedUntilItLeaves) {
    loot = {LootSetup{}}; // delay 30 to 31
    reload();
    checks(1);
    takeNextFrame(&point());
    frames(1);
    ASSERT_FALSE(lootIndex().has_value());
    // Only one frame has run since the taking, so the noticing check is among these: 1 + 30 + 1.
    checks(32);
    engine::GameObject* again = point().current_loot.get();
    ASSERT_NE(again, nullptr) << "laid again";
    ASSERT_TRUE(lootIndex().has_value());

    // The loot is destroyed outright rather than picked up, so the point must notice that it is
    // gone, whatever the cause.
    action->next = [this, again] { scene.destroy(again); };
    frames(1);
    EXPECT_FALSE(lootIndex().has_value()) << "the loss is stored in its own frame";
    EXPECT_FALSE(store.hasPendingChanges());
}

TEST_F(LootPointTest, OneOfAKindStaysTakenAcrossRestartsUntilTakenLootIsForgotten) {
    // The first point is taken, the second left alone, and the third is ordinary loot whose
    // records must survive the forgetting.
    loot = {LootSetup{.oneOfAKind = true}, LootSetup{.oneOfAKind = true}, LootSetup{}};
    reload();
    frames(1);
    ASSERT_TRUE(point(0).current_loot) << "lies there from the very first frame";
    ASSERT_TRUE(point(1).current_loot);
    // Remembered to show that a restart brings back the same item and does not draw again.
    const std::optional<int> untouched = lootIndex(1);
    ASSERT_TRUE(untouched.has_value());

    takeNextFrame(&point(0));
    // Ordinary loot would be back after 32 checks, so 40 leave no doubt.
    checks(40);
    EXPECT_FALSE(point(0).current_loot) << "never counts down";
    reload();
    checks(40);
    EXPECT_FALSE(point(0).current_loot);
    EXPECT_EQ(integer(point(0).TakenKey()), 1);
    EXPECT_FALSE(integer(point(0).TimerKey()).has_value()) << "it has no countdown";
    ASSERT_TRUE(point(1).current_loot) << "one not taken lies there across restarts";
    EXPECT_EQ(lootIndex(1), untouched);
    const std::optional<int> timer2 = integer(point(2).TimerKey());
    const std::optional<int> loot2 = lootIndex(2);

    // Clears the stored marks only; the point lays its loot again once it is rebuilt.
    LootController::ForgetTakenLoot();
    EXPECT_FALSE(store.hasKey(point(0).TakenKey()));
    EXPECT_EQ(integer(point(2).TimerKey()), timer2) << "other records stay";
    EXPECT_EQ(lootIndex(2), loot2);
    reload();
    frames(1);
    EXPECT_TRUE(point(0).current_loot) << "laid again at the first frame";
    EXPECT_TRUE(lootIndex(0).has_value());
    EXPECT_TRUE(point(1).current_loot);
    // The third point restores its loot from the stored index, so all three lie there without
    // waiting for a check.
    EXPECT_EQ(looseLoot(), 3);
}

TEST_F(LootPointTest, BadDataIsRefusedOrDropped) {
    // Refused points have no usable template and leave the store alone. Dropped ones erase a bad
    // index and start a full delay. One-of-a-kind loot has no delay, so after the erasing it is
    // laid at once. Laid is the plain case without a record.
    enum class Outcome { Refused, Dropped, DroppedAndLaid, Laid };
    struct Case {
        const char* what;
        LootSetup setup;
        std::function<void(engine::SaveStore&)> stored;
        Outcome outcome;
        int laidIndex; // Laid, DroppedAndLaid
    };
    auto record = [](int index) {
        return [index](engine::SaveStore& s) { s.setInt("map_0_lootPoint_0_loot", index); };
    };
    auto nothing = [](engine::SaveStore&) {};
    // Two templates make 0 and 1 the valid indices. The text "1" is dropped too, as the record
    // must be stored as an integer. Where template 0 is missing, only index 1 can be drawn, so the
    // result is certain.
    const Case cases[] = {
        {"no templates", {.templates = 0}, nothing, Outcome::Refused, 0},
        {"every template missing", {.missing = {0, 1}}, nothing, Outcome::Refused, 0},
        {"a record on a point without templates", {.templates = 0}, record(0), Outcome::Refused, 0},
        {"an index past the templates", {}, record(2), Outcome::Dropped, 0},
        {"a negative index", {}, record(-1), Outcome::Dropped, 0},
        {"an index of a missing template", {.missing = {1}}, record(1), Outcome::Dropped, 0},
        {"an index stored as text",
         {},
         [](engine::SaveStore& s) { s.setText("map_0_lootPoint_0_loot", "1"); },
         Outcome::Dropped,
         0},
        {"one of a kind with a bad index",
         {.oneOfAKind = true, .missing = {0}},
         record(7),
         Outcome::DroppedAndLaid,
         1},
        {"a missing template is never drawn", {.missing = {0}}, nothing, Outcome::Laid, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        for (const char* key : {"map_0_lootPoint_0_loot", "map_0_lootPoint_0_timer"}) {
            store.deleteKey(key);
        }
        c.stored(store);
        // Noted before the points are built, because a refused point must leave even a
        // valid-looking record in place.
        const bool recorded = store.hasKey("map_0_lootPoint_0_loot");
        loot = {c.setup};
        reload();
        frames(1);
        switch (c.outcome) {
        case Outcome::Refused:
            EXPECT_TRUE(log.contains("LootPoint \"Spot0\" has no loot templates"));
            checks(3);
            EXPECT_FALSE(point().current_loot);
            EXPECT_EQ(store.hasKey("map_0_lootPoint_0_loot"), recorded) << "store untouched";
            EXPECT_FALSE(store.hasKey("map_0_lootPoint_0_timer"));
            break;
        case Outcome::Dropped:
            EXPECT_TRUE(log.contains("map_0_lootPoint_0_loot"));
            EXPECT_FALSE(point().current_loot);
            EXPECT_FALSE(lootIndex().has_value());
            // The delay has to be stored here, as a point without a timer would lay at its first
            // check. One frame runs no check, so it is still whole, and the check below takes it
            // to 29.
            EXPECT_EQ(integer(point().TimerKey()), 30) << "a fresh delay";
            checks(1);
            EXPECT_FALSE(point().current_loot);
            EXPECT_EQ(integer(point().TimerKey()), 29);
            break;
        case Outcome::DroppedAndLaid:
        case Outcome::Laid:
            // The key may be logged only where a bad record was dropped; with no record there is
            // nothing to report.
            EXPECT_EQ(log.contains("map_0_lootPoint_0_loot"), c.outcome == Outcome::DroppedAndLaid);
            // One check serves both outcomes: one-of-a-kind loot lies there from the first frame,
            // and ordinary loot without a timer is laid at the first check.
            checks(1);
            ASSERT_TRUE(point().current_loot);
            EXPECT_EQ(lootIndex(), c.laidIndex);
            EXPECT_EQ(point().current_loot->name(), "Loot0_" + std::to_string(c.laidIndex));
            break;
        }
    }
}

} // namespace
