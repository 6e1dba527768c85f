// Enemies on the navigation mesh: a hit road ant hunts and bites when its
// attack animation lands, through armour and only within reach; the other
// kinds ignore being hit; a spider sees only what its eye's ray reaches and
// walks home when it loses the player; a dead enemy leaves its loot once
// and is removed 120 s later.
#include "EnemyFixture.h"

#include "engine/render/debug_draw.h"
#include "world/BoxController.h"

#include <glm/gtc/epsilon.hpp>

namespace {

// Places enemies by hand at chosen distances from the player, steps frames of 1/16 s and reads the
// outcome from the animator, the agent, the save store or the debug lines. SetUp loads the scene
// and runs one frame, so each test starts in a running world. Loops over cases either reload the
// scene or destroy the enemy and run a frame, so that one case does not leak into the next. A
// reload makes new objects, so enemy pointers must be taken again after it. No enemy points are
// set up, so the enemies here are the ones a test placed.
class EnemyControllerTest : public EnemyFixture {
protected:
    void SetUp() override {
        reload();
        frames(1);
    }
    // Frames until the enemy's attack animation starts; -1 if it never does.
    int framesUntilBiting(const EnemyController& e, int limit) {
        // Steps before it looks, so the count starts at 1: an attack that begins in the very next
        // frame gives 1, and 0 is not a possible result.
        for (int f = 1; f <= limit; ++f) {
            frames(1);
            if (biting(e)) {
                return f;
            }
        }
        return -1;
    }
};

TEST_F(EnemyControllerTest, ARoadAntHitFromBehindHuntsThePlayer) {
    struct Case {
        float behind;
        bool atOnce;
    };
    // The attack distance of a hunting ant is 2, so 1.5 is already within it and 4 leaves about 2
    // units to walk.
    for (const Case c : {Case{1.5f, true}, Case{4.f, false}}) {
        SCOPED_TRACE(c.behind);
        reload();
        putPlayer({0.f, 0.f, -c.behind});
        EnemyController* ant = place(Types::Attack, {0.f, 0.f, 0.f}); // faces away
        frames(2);
        // The calm state is pinned first; without it the target check after the hit could pass on
        // an ant that was hunting all along.
        ASSERT_FALSE(ant->agressiv);
        ASSERT_NE(ant->Target, playerBody) << "a calm ant goes for the road";

        const float atHit = flatDistance(ant->gameObject(), *playerBody);
        // Lowering hp does not by itself tell the ant about the hit in this test; the call below
        // stands for the rest of what a hit does.
        ant->hp -= 10.f;
        ant->SetAgressive();
        EXPECT_EQ(ant->Target, playerBody);
        EXPECT_EQ(ant->AttackDistance, 2.f);
        EXPECT_EQ(ant->ViewDistance, 10.f);
        EXPECT_EQ(ant->DetectionDistance, 5.f);

        // At speed 2 the 2 missing units take about 1 s, or 16 frames, so a limit of 80 frames (5
        // s) leaves ample room for turning and path finding.
        const int waited = framesUntilBiting(*ant, 80);
        ASSERT_GT(waited, 0) << "it never attacked";
        const float d = flatDistance(ant->gameObject(), *playerBody);
        if (c.atOnce) {
            EXPECT_EQ(waited, 1);
            EXPECT_NEAR(d, atHit, 0.15f) << "it stopped where it was hit";
        } else {
            EXPECT_GT(waited, 8) << "it walked first";
            // One frame of walking covers 2 * 0.0625 = 0.125 units, so the margin of 0.15 allows
            // for a single frame's step.
            EXPECT_LE(d, 2.f + 0.15f) << "attacks on reaching 2 units";
            EXPECT_GT(d, 1.5f);
            const glm::vec3 toPlayer = glm::normalize(
                flat(playerBody->transform().position() - ant->transform().position()));
            EXPECT_GT(glm::dot(flat(ant->transform().forward()), toPlayer), 0.95f)
                << "it turned to the player";
        }
        EXPECT_TRUE(ant->agent->isStopped()) << "stands while it bites";
        EXPECT_FALSE(walking(*ant));
    }
}

TEST_F(EnemyControllerTest, ABiteLandsThroughArmourOnlyOnAPlayerStillInReach) {
    struct Case {
        int armor;
        bool stepsAway;
        float hpAfter;
    };
    // Armour works as a percentage of the bite of 20: 25 leaves 20 * 0.75 = 15, so 100 drops to
    // 85, and 100 leaves nothing. The last case has no armour, so only the distance can save the
    // player.
    const Case cases[] = {
        {0, false, 80.f}, {25, false, 85.f}, {100, false, 100.f}, {0, true, 100.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "armour " << c.armor << " away " << c.stepsAway);
        reload();
        player->hp = 100.f;
        player->armor_body = c.armor; // the total is worked out every frame
        putPlayer({0.f, 0.f, -1.5f});
        EnemyController* ant = place(Types::Attack, {0.f, 0.f, 0.f});
        frames(1);
        ant->SetAgressive();
        // From 1.5 units the attack must begin in the first frame; the frame counts below are
        // measured from there.
        ASSERT_EQ(framesUntilBiting(*ant, 2), 1);
        frames(1);
        EXPECT_TRUE(ant->attack) << "the animation's start event";
        // The player leaves after the attack has begun, which shows that reach is judged when the
        // bite lands and not when the animation starts.
        if (c.stepsAway) {
            putPlayer({0.f, 0.f, -8.f}); // beyond the bite's reach of 5
        }
        // Counting the frame that entered the attack, 1 + 1 + 4 = 6 frames have run. The next 3
        // make 9, or 0.5625 s, just past the bite event, and 6 more make 15, or 0.9375 s, just
        // past the end event but before the one-second clip is over.
        frames(4); // 0.375 s into the attack: not landed yet
        EXPECT_EQ(player->hp, 100.f);
        frames(3); // past 0.5 s
        EXPECT_FLOAT_EQ(player->hp, c.hpAfter);
        frames(6); // past 0.9 s
        EXPECT_FALSE(ant->attack) << "the animation's end event";
    }
}

TEST_F(EnemyControllerTest, BeingHitChangesNothingButARoadAnt) {
    // The player stands 1.5 units away, close enough to tempt an attack, so a box ant that keeps
    // quiet does so because of its kind and not because of distance.
    for (Types type : {Types::Box, Types::Spider}) {
        SCOPED_TRACE(static_cast<int>(type));
        putPlayer({0.f, 0.f, -1.5f});
        EnemyController* e = place(type, {0.f, 0.f, 0.f});
        frames(2);
        // Kept as a plain address for comparison only; the target found in the first two frames
        // must be the same one after the call.
        const engine::GameObject* target = e->Target.get();
        const std::array<float, 3> distances{e->AttackDistance, e->ViewDistance,
                                             e->DetectionDistance};
        e->SetAgressive();
        EXPECT_EQ(e->Target.get(), target);
        EXPECT_FALSE(e->agressiv);
        EXPECT_EQ((std::array<float, 3>{e->AttackDistance, e->ViewDistance, e->DetectionDistance}),
                  distances);
        // Only the box ant is checked for biting, since a spider does attack a player this near
        // without being hit. 40 frames are 2.5 s.
        if (type == Types::Box) {
            EXPECT_EQ(framesUntilBiting(*e, 40), -1) << "a box ant never bites";
        }
        // The removal is completed by the frame that follows, so the next kind starts without this
        // enemy standing on the same spot.
        scene.destroy(&e->gameObject());
        frames(1);
    }
}

TEST_F(EnemyControllerTest, ASpiderSeesOnlyWhatItsEyesRayReaches) {
    enum class Does { Walks, Bites, Stands };
    struct Case {
        const char* what;
        glm::vec3 player;
        bool wall;
        bool inView;
        Does does;
    };
    // Each refusal has one cause. The player beside the spider is about as far off as the one it
    // sees, but from the eye at z 0.2 the angle is atan(10 / 0.8), about 85 degrees, against a
    // half cone of 45. The last case shows that a near player is bitten without being seen.
    const Case cases[] = {
        {"ahead in the open", {0.f, 0.f, 10.f}, false, true, Does::Walks},
        {"ahead behind a wall", {0.f, 0.f, 10.f}, true, false, Does::Stands},
        {"beside, outside the cone", {10.f, 0.f, 1.f}, false, false, Does::Stands},
        {"ahead beyond sight", {0.f, 0.f, 16.f}, false, false, Does::Stands},
        {"behind within reach", {0.f, 0.f, -2.9f}, false, false, Does::Bites},
    };
    engine::GameObject* wall = scene.createObject("Wall");
    wall->addComponent<engine::BoxCollider>()->size = {4.f, 2.f, 0.2f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // At z 5 the wall, 2 high and 4 wide, stands between eye and player; at 50 it is beyond
        // every player position. It has to be moved before putPlayer, whose sync passes the new
        // positions to the physics world that the ray is cast in.
        wall->transform().localPosition = {0.f, 1.f, c.wall ? 5.f : 50.f};
        putPlayer(c.player);
        EnemyController* spider = place(Types::Spider, {0.f, 0.f, 0.f});
        frames(1);
        // The spider has the player as its target in every case, even unseen, so the differences
        // below come from sight and distance and not from the choice of target.
        ASSERT_EQ(spider->Target, playerBody);
        EXPECT_EQ(spider->InView(), c.inView);
        frames(4);
        EXPECT_EQ(walking(*spider), c.does == Does::Walks);
        EXPECT_EQ(biting(*spider), c.does == Does::Bites);
        // Biting and standing both hold the agent still; the animator checks above tell the two
        // apart.
        EXPECT_EQ(spider->agent->isStopped(), c.does != Does::Walks);
        scene.destroy(&spider->gameObject());
        frames(1);
    }
}

TEST_F(EnemyControllerTest, ASpiderThatLosesThePlayerWalksHomeAndStopsWithinFiveUnits) {
    engine::GameObject* home = scene.createObject("Home");
    home->transform().localPosition = {0.f, 0.f, 0.f};
    EnemyController* homing = place(Types::Spider, {0.f, 0.f, 12.f});
    // Set before the first frame runs, so the spider has its home from the start. The other one
    // keeps an empty BasePoint.
    homing->BasePoint = home;
    EnemyController* unhomed = place(Types::Spider, {6.f, 0.f, 12.f});
    frames(1);
    const glm::vec3 unhomedAt = unhomed->transform().position();

    // The distance home at the start of each frame, and the first frame
    // that ends with the spider standing.
    std::vector<float> before{flatDistance(homing->gameObject(), *home)};
    int stoppedAt = -1;
    // From 12 units to under 5 is 7 units, about 3.5 s or 56 frames at speed 2; 160 frames are the
    // limit so that a spider that never stops fails instead of looping on.
    for (int f = 1; f <= 160 && stoppedAt < 0; ++f) {
        frames(1);
        before.push_back(flatDistance(homing->gameObject(), *home));
        if (!walking(*homing)) {
            stoppedAt = f;
        }
    }
    // Also guards the indexes below, which reach back to stoppedAt - 2.
    ASSERT_GT(stoppedAt, 10) << "it walked home first";
    const auto at = static_cast<std::size_t>(stoppedAt);
    // before[f] is the distance after frame f, so frame f began at before[f - 1]. Had it stopped
    // in frame 57, before[56] would be the first value under 5 and before[55] the last one not
    // under it.
    EXPECT_LT(before[at - 1], 5.f) << "stopped within 5 units";
    EXPECT_GE(before[at - 2], 5.f) << "on the first frame that began there";
    EXPECT_TRUE(homing->agent->isStopped());
    // One more second: a spider still walking would cover 2 units and end near 3, below the limit
    // of 4.
    frames(16);
    EXPECT_GT(flatDistance(homing->gameObject(), *home), 4.f) << "stays stopped";
    EXPECT_FALSE(walking(*homing));

    // The tolerance of 0.05 is less than the 0.125 units of one walking frame, so even a single
    // step would show.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(unhomed->transform().position(), unhomedAt, 0.05f)))
        << "without a home it stands where it is";
    EXPECT_FALSE(walking(*unhomed));
}

TEST_F(EnemyControllerTest, ABoxAntDropsOneBoxHowEverLongItLiesDead) {
    EnemyController* ant = place(Types::Box, {0.f, 0.f, 0.f}, 90.f);
    frames(2);
    // Exactly 0 already counts as dead; the other loot test goes below 0.
    ant->hp = 0.f;
    frames(1);
    ASSERT_EQ(lootBoxes(), 1);
    engine::GameObject* box = scene.findWithTag("LootBox");
    EXPECT_EQ(box->parent(), nullptr) << "detached into the world";
    // Made on the carrier's back, it comes down onto the floor under it (top at 0).
    const glm::vec3 onBack = ant->transform().transformPoint({0.f, 1.f, 0.f});
    EXPECT_TRUE(glm::all(
        glm::epsilonEqual(box->transform().position(), glm::vec3(onBack.x, 0.f, onBack.z), 1e-3f)))
        << "on the ground, not hanging in the air";
    EXPECT_FALSE(ant->boxOnEnemy->activeSelf()) << "the carried box is hidden";
    // The store starts without boxes, so the first one gets number 0; a second drop would show up
    // under number 1 below.
    EXPECT_EQ(box->getComponent<BoxWithLoot>()->id_box, 0);
    ASSERT_EQ(save->lootElements.size(), 1u);
    EXPECT_EQ(save->lootElements[0].get(), box);
    EXPECT_EQ(store.getInt("map0_loot_objects", 0), 1) << "the list is saved at once";
    EXPECT_TRUE(ant->zombie->getBool("death"));

    checks(10);
    EXPECT_EQ(lootBoxes(), 1);
    EXPECT_EQ(save->lootElements.size(), 1u);
    EXPECT_FALSE(store.hasKey("lootbox_id_1_have")) << "no second storage number";
    // 10 + 111 checks make 121 s since the death frame, one second more than the body is kept.
    checks(111);
    EXPECT_EQ(scene.findAllWithTag("Enemy").size(), 0u) << "removed after 120 s";
    EXPECT_EQ(lootBoxes(), 1) << "its box stays";
}

TEST_F(EnemyControllerTest, ADeadEnemyLeavesItsLootOnceAndTakesItAlongAfter120Seconds) {
    EnemyController* ant = place(Types::Attack, {0.f, 0.f, 0.f});
    frames(2);
    ant->hp = -5.f;
    frames(1);
    EXPECT_EQ(ant->id_box, 0);
    EXPECT_TRUE(ant->have_loot);
    // Three is the countLootinBox of the template, filled by picks from only two loot items, so
    // repeats are expected.
    EXPECT_EQ(ant->items.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const std::optional<std::string> slot = text(BoxController::SlotKey(true, 0, k));
        ASSERT_TRUE(slot) << k;
        // Either loot item may be picked for a slot. Their templates carry the same number as id
        // and stack size, and 0 hit points, hence 1/1/0 or 2/2/0.
        EXPECT_TRUE(*slot == "1/1/0" || *slot == "2/2/0") << *slot;
    }
    EXPECT_FALSE(store.hasKey(BoxController::SlotKey(true, 0, 3)));
    EXPECT_TRUE(ant->agent->isStopped());

    // With the death frame this is just over 119 s, still short of 120; the two seconds below
    // carry it past.
    frames(16 * 119);
    EXPECT_FALSE(ant->gameObject().destroyPending());
    EXPECT_FALSE(store.hasKey("lootbox_id_1_have")) << "the loot was made once";
    frames(16 * 2);
    EXPECT_EQ(scene.findAllWithTag("Enemy").size(), 0u);
    // Unlike the box of a box ant, which stays in the world, this loot belongs to the body, so its
    // records leave the store together with it.
    for (const char* key : {"lootbox_id_0_have", "lootbox_id_0_spawn", "lootbox_id_0_boxSlots_0"}) {
        EXPECT_FALSE(store.hasKey(key)) << key;
    }
}

TEST_F(EnemyControllerTest, AnyDeadEnemyCompletesTutorialStep15Only) {
    struct Case {
        int step, after;
    };
    // 14 and 16 are the neighbours of 15: a test on "at least" or "at most" 15 would move one of
    // them.
    for (const Case c : {Case{15, 16}, Case{14, 14}, Case{16, 16}}) {
        SCOPED_TRACE(c.step);
        store.setInt("TutorialID", c.step);
        EnemyController* spider = place(Types::Spider, {0.f, 0.f, 0.f});
        frames(2);
        EXPECT_EQ(store.getInt("TutorialID"), c.step) << "alive";
        spider->hp = 0.f;
        frames(1);
        EXPECT_EQ(store.getInt("TutorialID"), c.after);
        // A dead enemy would otherwise lie there for 120 s and still be in the scene when the next
        // step number is written.
        scene.destroy(&spider->gameObject());
        frames(1);
    }
}

TEST_F(EnemyControllerTest, TheViewConeIsDrawnAliveAndDead) {
    // The switch and the list of lines are shared by the whole process, so they are reset at the
    // end for the tests that follow.
    engine::DebugDraw::setEnabled(true);
    EnemyController* spider = place(Types::Spider, {0.f, 0.f, 0.f});
    frames(1);
    for (float hp : {100.f, 0.f}) {
        SCOPED_TRACE(hp);
        spider->hp = hp;
        // Emptied just before the frame, so the count of two is what a single frame draws.
        engine::DebugDraw::clear();
        frames(1);
        std::vector<engine::DebugLine> cone;
        for (const engine::DebugLine& l : engine::DebugDraw::lines()) {
            if (l.color == engine::DebugDraw::kYellow) {
                cone.push_back(l);
            }
        }
        ASSERT_EQ(cone.size(), 2u);
        // Both edges are 45 degrees from forward, which two equal lines would also satisfy; the
        // gap between their ends proves that they differ.
        EXPECT_GT(glm::distance(cone[0].to, cone[1].to), 1.f) << "one edge on each side";
        const glm::vec3 eye = spider->EnemyEye->transform().position();
        for (const engine::DebugLine& l : cone) {
            EXPECT_TRUE(glm::all(glm::epsilonEqual(l.from, eye, 1e-5f)));
            EXPECT_NEAR(glm::distance(l.from, l.to), spider->ViewDistance, 1e-3f);
            EXPECT_NEAR(glm::degrees(std::acos(glm::dot(glm::normalize(l.to - l.from),
                                                        spider->EnemyEye->transform().forward()))),
                        45.f, 0.01f);
        }
    }
    engine::DebugDraw::clear();
    engine::DebugDraw::setEnabled(false);
}

} // namespace
