// Grass points: a wholly felled group comes back after its countdown; the
// group's hit points reach the store in the frame a node falls and whenever
// the group is felled or restored, so a restart finds it as it was left.
#include "WorldPointsFixture.h"
#include "engine/text/text.h"

namespace {

class GrassPointTest : public WorldPointsFixture {
protected:
    GrassPointTest() { grass = {GrassSetup{}}; } // three nodes of 30, spawn_timer 5

    GrassPoint& point() { return *grassPoints[0]; }
    ResourcesItem& node(int k) { return *nodes[0][static_cast<std::size_t>(k)]; }
    bool shown(int k) { return node(k).gameObject().activeSelf(); }
    std::optional<std::string> hp(int k) { return text(point().ResourceKey(k)); }
    void fellAll() {
        for (int k = 0; k < 3; ++k) {
            node(k).hp = -5.f; // a hit that lands past 0
        }
    }
};

TEST_F(GrassPointTest, WhollyFelledGroupComesBackAtFullHitPointsOnTheSixthCheck) {
    reload();
    fellAll();
    checks(5);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(shown(k)) << k;
    }
    EXPECT_EQ(integer(point().TimerKey()), 0);

    checks(1);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(shown(k));
        EXPECT_EQ(node(k).hp, 30.f);
        EXPECT_EQ(hp(k), "30");
    }
    EXPECT_EQ(integer(point().TimerKey()), 5) << "a full delay for the next felling";
}

TEST_F(GrassPointTest, TheStoreHoldsTheFelledHitPointsInTheFrameTheNodeFalls) {
    struct Case {
        const char* what;
        std::vector<int> before; // felled in an earlier frame
        int now;                 // felled in the frame looked at
        int hit;                 // hit down to 21 in that frame; -1: none
        std::vector<std::string> stored;
    };
    const Case cases[] = {
        {"one of three", {}, 1, 0, {"21", "0", "30"}},
        {"the last of three", {0, 2}, 1, -1, {"0", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* key :
             {"map_0_grassPoint_0_timer", "map_0_grassPoint_0_resources_0",
              "map_0_grassPoint_0_resources_1", "map_0_grassPoint_0_resources_2"}) {
            store.deleteKey(key);
        }
        reload();
        frames(1); // start-up; the first check is three frames away
        for (int k : c.before) {
            node(k).hp = -5.f;
        }
        frames(1);
        node(c.now).hp = -5.f;
        if (c.hit >= 0) {
            node(c.hit).hp = 21.f;
        }
        frames(1);
        ASSERT_EQ(grassController->timer, 3 * kFrame) << "no check ran";
        EXPECT_FALSE(store.hasPendingChanges()) << "committed with the frame";
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(hp(k), c.stored[static_cast<std::size_t>(k)]) << k;
        }

        // Killed there: the felled nodes stay down beside the drops they made.
        reload();
        frames(1);
        for (int k = 0; k < 3; ++k) {
            const float stored = std::stof(c.stored[static_cast<std::size_t>(k)]);
            EXPECT_EQ(shown(k), stored > 0.f) << k;
            EXPECT_EQ(node(k).hp, stored) << k;
        }
    }
}

// Each check stores the hit points as they are now, in the culture of now,
// and puts back a record that was changed or deleted behind the point's back.
TEST_F(GrassPointTest, EachCheckStoresTheHitPointsOfNowWhateverTheStoreHeld) {
    reload();
    checks(1);
    EXPECT_EQ(hp(0), "30");
    node(0).hp = 12.5f;
    checks(1);
    EXPECT_EQ(hp(0), "12.5");
    store.setText(point().ResourceKey(0), "7");
    store.deleteKey(point().ResourceKey(1));
    checks(1);
    EXPECT_EQ(hp(0), "12.5");
    EXPECT_EQ(hp(1), "30");
    ASSERT_TRUE(engine::text::setCulture("de-DE"));
    checks(1);
    EXPECT_EQ(hp(0), "12,5");
    ASSERT_TRUE(engine::text::setCulture("en-US"));
    checks(1);
    EXPECT_EQ(hp(0), "12.5");
}

TEST_F(GrassPointTest, FelledGroupStaysFelledAcrossARestartUntilItsCountdownEnds) {
    reload();
    fellAll();
    checks(3); // 5, 4, 3: two left
    reload();
    checks(2);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(shown(k)) << k;
    }
    checks(1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(shown(k)) << k;
    }

    // Killed right after the restore: the group stands again at once.
    reload();
    checks(3);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(shown(k));
        EXPECT_EQ(node(k).hp, 30.f);
    }
    EXPECT_EQ(integer(point().TimerKey()), 5);
}

TEST_F(GrassPointTest, StoredHitPointsThatDoNotParseAreIgnored) {
    struct Case {
        const char* what;
        std::function<void(engine::SaveStore&, const std::string&)> write;
        float hp;
        bool shown;
        bool logged;
    };
    auto as = [](const char* t) {
        return [t](engine::SaveStore& s, const std::string& key) { s.setText(key, t); };
    };
    const Case cases[] = {
        {"a number", as("7.5"), 7.5f, true, false},
        {"felled", as("0"), 0.f, false, false},
        {"not a number", as("abc"), 30.f, true, true},
        {"another culture's decimal comma", as("12,5"), 30.f, true, true},
        {"infinite", as("∞"), 30.f, true, true},
        {"not a number at all", as("NaN"), 30.f, true, true},
        {"beyond a float", as("1E+39"), 30.f, true, true},
        {"empty", as(""), 30.f, true, true},
        {"stored as an int", [](engine::SaveStore& s, const std::string& key) { s.setInt(key, 0); },
         30.f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        const std::string key = "map_0_grassPoint_0_resources_1";
        c.write(store, key);
        reload();
        frames(1);
        EXPECT_EQ(node(1).hp, c.hp);
        EXPECT_EQ(shown(1), c.shown);
        EXPECT_EQ(log.contains(key + " '"), c.logged);
        EXPECT_TRUE(shown(0) && shown(2)) << "the other nodes are untouched";
    }
}

} // namespace
