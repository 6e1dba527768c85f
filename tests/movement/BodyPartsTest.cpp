/*
 * Drives one player body through ladders, sitting, crate pushing, a hazard and water, checking
 * positions and component state after simulated frames. The player is built before a test's own
 * objects are added; input then comes from the static joystick value or from queued key events.
 * Time passes through frames at the fixture's own step, or through step where the frame time
 * matters. Control of the body passes between two components: while the ladder component is
 * enabled the walking one is disabled, and leaving the ladder swaps them back.
 */
#include "movement/BodyFixture.h"

#include "movement/DEADZONE.h"
#include "movement/LadderArea.h"
#include "movement/MoveInWater.h"
#include "movement/PlayerWaterMove.h"

namespace {

using Pello::MoveConditions;

class BodyPartsTest : public BodyFixture {
protected:
    void SetUp() override { store.setInt("TutorialID", 3); }

    // A ladder whose face looks along -z toward the player, 4 units tall,
    // 0.2 deep, standing on the ground at base.
    GameObject* ladderAt(glm::vec3 base) {
        GameObject* o = scene.createObject("Ladder");
        o->transform().localPosition = base + glm::vec3(0.f, 2.f, 0.f);
        o->transform().setLocalEulerAngles({0.f, 90.f, 0.f}); // local +x to -z
        auto* shape = o->addComponent<engine::MeshRenderer>();
        // Sizes are in local axes, so after the quarter turn the 0.2 lies along world z and the
        // 1.2 along world x. A ladder at z 2 therefore has its face at z 1.9.
        shape->size = {0.2f, 4.f, 1.2f};
        auto* trigger = o->addComponent<engine::BoxCollider>();
        // The trigger reaches 0.4 to each side of the centre, 0.3 beyond the face, so a ladder at
        // z 2 is touched from z 1.6 on.
        trigger->size = {0.8f, 4.f, 1.4f};
        trigger->isTrigger = true;
        o->addComponent<Pello::LadderArea>();
        return o;
    }
    // Takes the ladder directly, without a walk into its trigger. Note the argument order: the end
    // point goes before the beginning one.
    void cling(GameObject* l) {
        auto* area = l->getComponent<Pello::LadderArea>();
        ladder->Cling(l->transform(), area->endLadderPosition, area->begginLadderPosition);
    }
};

TEST_F(BodyPartsTest, LadderIsTakenClimbedAndLeftAtTheTop) {
    build({0.f, 0.55f, 0.f});
    ladderAt({0.f, 0.f, 2.f});
    frames(5);
    Pello::Joystick::InputV = {0.f, 1.f};
    bool climbed = false;
    float startYaw = 0.f, hangZ = 0.f;
    for (int i = 0; i < 300; ++i) {
        frames(1);
        if (ladder->enabled() && !climbed) {
            climbed = true;
            EXPECT_FALSE(body->enabled());
        }
        if (climbed && !ladder->enabled()) {
            break;
        }
        // The frame that lets go breaks out above, so after the loop both values belong to the
        // last frame spent on the ladder, in spite of the name startYaw.
        startYaw = engine::yawDegrees(player->transform().rotation());
        hangZ = position().z;
    }
    ASSERT_TRUE(climbed);
    EXPECT_FALSE(ladder->enabled());
    EXPECT_TRUE(body->enabled());
    EXPECT_NEAR(position().y, 4.f, 1e-4f) << "left at the top corner's height, not past it";
    // The face is at 1.9, so this check and the next keep the gap between capsule and ladder from
    // 0 up to 0.1.
    EXPECT_LE(hangZ + cc->radius, 2.f - 0.1f) << "the body hangs clear of the ladder's face";
    EXPECT_GT(hangZ, 2.f - 0.1f - cc->radius - 0.1f);
    EXPECT_NEAR(startYaw, 0.f, 1e-3f) << "faces the ladder (along +z)";
    EXPECT_GT(body->moveDiraction.z, 0.f) << "and goes on over the top";
}

TEST_F(BodyPartsTest, TouchingALadderWithoutPushingEndsTheClimbAtOnce) {
    build({0.f, 0.55f, 1.f}); // already inside the trigger
    ladderAt({0.f, 0.f, 1.5f});
    std::vector<MoveConditions> heard;
    body->AddMoveConditionListener([&](MoveConditions c) { heard.push_back(c); });
    frames(1);
    frames(1);
    EXPECT_FALSE(ladder->enabled());
    EXPECT_TRUE(body->enabled());
    EXPECT_FALSE(ladder->climbed);
    // The flags above would read the same had the ladder never been touched; the Climb report
    // proves it was taken and then let go within the two frames.
    EXPECT_NE(std::find(heard.begin(), heard.end(), MoveConditions::Climb), heard.end());
}

TEST_F(BodyPartsTest, PullingBackLeavesTheLadderOnTheGroundAtEveryFrameRate) {
    for (const float fps : {30.f, 60.f, 75.f, 144.f, 240.f}) {
        SCOPED_TRACE(fps);
        // Each rate gets a freshly loaded scene, so the ladder has to be added after loadNow, and
        // nothing is carried over from the previous rate's climb.
        scene.registerScene(1, [this](engine::Scene&) { build({0.f, 0.55f, 0.f}); });
        scene.loadNow(1);
        GameObject* l = ladderAt({0.f, 0.f, 2.f});
        frames(3);
        const float rest = position().y; // where the body stands on the floor
        player->transform().localPosition = {0.f, 2.5f, 1.6f};
        cling(l);
        Pello::Joystick::InputV = {0.f, -1.f};
        float seconds = 0.f;
        // The 4 second cap ends the loop if the ladder never lets go; the enabled check below then
        // fails.
        while (ladder->enabled() && seconds < 4.f) {
            step(1, 1.f / fps);
            seconds += 1.f / fps;
        }
        EXPECT_FALSE(ladder->enabled());
        EXPECT_TRUE(body->enabled());
        // From 2.5 down to a rest height near 0.52 is about 1.98 units, which must take 1.98 /
        // climbSpeed seconds whatever the frame time.
        EXPECT_NEAR(seconds, (2.5f - rest) / ladder->climbSpeed, 0.1f) << "at climbing speed";
        step(5, 1.f / fps);
        EXPECT_NEAR(position().y, rest, 1e-3f) << "standing where it stood before";
        EXPECT_LT(position().z, 1.6f) << "and it walks back off";
        // InputV is static, so without this reset the pull could reach the settling frames of the
        // next rate.
        Pello::Joystick::InputV = glm::vec2(0.f);
    }
}

TEST_F(BodyPartsTest, ALadderTakenFromAboveIsClimbedDownByHoldingOn) {
    build({0.f, 4.05f, 3.8f});
    solid("Ledge", {0.f, 1.75f, 4.f}, {4.f, 3.5f, 2.f}); // its edge at z 3, its top at 3.5
    GameObject* l = ladderAt({0.f, 0.f, 2.9f});          // up to 4
    frames(3);
    // The ledge top at 3.5 plus the 0.52 from floor to body centre. The ladder trigger spans z 2.5
    // to 3.3, so at z 3.8 the body does not hold the ladder yet.
    ASSERT_NEAR(position().y, 4.02f, 0.01f);
    ASSERT_FALSE(ladder->enabled());
    // Turned round, forward is -z: the same push that climbs when facing the ladder must lead down
    // when it is taken from the ledge side.
    player->transform().setRotation(engine::angleAxis(180.f, {0.f, 1.f, 0.f}));
    Pello::Joystick::InputV = {0.f, 1.f}; // on toward the edge
    float fastest = 0.f;
    bool took = false;
    // Runs until the ladder has been taken and then let go; took keeps the first half of that
    // condition once the ladder is disabled again.
    for (int i = 0; i < 300 && !(took && !ladder->enabled()); ++i) {
        const float y = position().y;
        frames(1);
        took = took || ladder->enabled();
        // The drop of one frame as a speed. Upward moves give negative values and do not count,
        // while one frame of falling faster than the climb would show up here.
        fastest = std::max(fastest, (y - position().y) / kDt);
    }
    ASSERT_TRUE(took);
    EXPECT_FALSE(ladder->enabled());
    EXPECT_LT(position().y, 0.6f) << "at the foot";
    EXPECT_LE(fastest, ladder->climbSpeed + 0.01f) << "climbed down, never fell";
    // Letting go and pushing again climbs up: forward faces the ladder again.
    Pello::Joystick::InputV = glm::vec2(0.f);
    frames(2);
    player->transform().localPosition = {0.f, 2.f, 2.4f};
    cling(l);
    Pello::Joystick::InputV = {0.f, 1.f};
    // Read after the cling, so that a shift made by taking the ladder is not mistaken for
    // climbing.
    const float y0 = position().y;
    frames(5);
    EXPECT_GT(position().y, y0);
}

TEST_F(BodyPartsTest, OnALadderThereIsNoGravity) {
    build({0.f, 0.55f, 0.f});
    GameObject* l = ladderAt({0.f, 0.f, 2.f});
    frames(3);
    player->transform().localPosition = {0.f, 2.f, 1.6f};
    cling(l);
    // One short push comes first, because a ladder held without any push is let go at once, as the
    // touching test shows.
    Pello::Joystick::InputV = {0.f, 0.5f};
    frames(1);
    Pello::Joystick::InputV = {0.f, 0.f};
    const float y = position().y;
    frames(20);
    EXPECT_TRUE(ladder->enabled());
    // Exact equality is meant: even a tiny sink per frame would add up while the player hangs
    // still.
    EXPECT_EQ(position().y, y);
}

TEST_F(BodyPartsTest, LadderTurnIsLimitedToSixtyDegreesAndTheOffsetCarriesOver) {
    build({0.f, 0.55f, 0.f});
    GameObject* l = ladderAt({0.f, 0.f, 2.f});
    frames(2);
    // The two end points are given by hand, 40 units apart, instead of being read from LadderArea.
    ladder->Cling(l->transform(), {0.f, 0.f, 0.f}, {0.f, 40.f, 0.f});
    touchField->touchDist = {1000.f, 0.f};
    Pello::Joystick::InputV = {0.f, 0.2f};
    ladder->RotatePlayer();
    EXPECT_EQ(ladder->rotateAngle.y, 60.f);
    EXPECT_NEAR(engine::yawDegrees(player->transform().rotation()), 60.f, 1e-3f);
    ladder->ClimbDown();
    // The second cling comes with no drag at all, so the 60 degrees read below can only be the
    // offset kept from the first climb.
    ladder->Cling(l->transform(), {0.f, 0.f, 0.f}, {0.f, 40.f, 0.f});
    touchField->touchDist = {0.f, 0.f};
    ladder->RotatePlayer();
    EXPECT_EQ(ladder->rotateAngle.y, 60.f);
}

TEST_F(BodyPartsTest, SittingLowersTheCapsuleSlowsTheWalkAndNeedsRoomToStand) {
    build({0.f, 0.55f, 0.f});
    sit->sitHeight = 0.6f;
    sit->rayLength = 0.5f;
    sit->sitSpeed = 1.f;
    frames(10); // settled on the floor
    const float rest = position().y;
    std::vector<MoveConditions> heard;
    body->AddMoveConditionListener([&](MoveConditions c) { heard.push_back(c); });
    Pello::RunField::inRunField = true;
    sit->Sit();
    frames(30);
    // The standing capsule is 1 tall, so its feet are at rest - 0.5. Seated at 0.6 the centre must
    // drop by 0.2, to about 0.32, to leave them there.
    EXPECT_NEAR(position().y - cc->height / 2.f, rest - 0.5f, 1e-4f) << "the feet stay put";
    EXPECT_FALSE(Pello::RunField::inRunField) << "sitting ends the run lock";
    EXPECT_NEAR(cc->height, 0.6f, 1e-4f);
    EXPECT_EQ(body->walkSpeed, 1.f);
    // A low ceiling right above the seated head.
    GameObject* ceiling = solid("Ceiling", {0.f, 1.05f, 0.f}, {4.f, 0.2f, 4.f});
    frames(1);
    sit->Sit();
    frames(5);
    EXPECT_TRUE(sit->isSit) << "no room: stays seated";
    ceiling->transform().localPosition = {0.f, 3.f, 0.f};
    frames(1);
    sit->Sit();
    frames(30);
    EXPECT_FALSE(sit->isSit);
    EXPECT_NEAR(cc->height, 1.f, 1e-4f);
    EXPECT_EQ(body->walkSpeed, 3.f);
    EXPECT_NEAR(position().y, rest, 1e-4f) << "standing as high as before";
    // If the capsule shrank about its centre, the feet would hang 0.2 above the floor and a Fall
    // would be heard.
    for (MoveConditions c : heard) {
        EXPECT_NE(c, MoveConditions::Fall) << "sitting and standing never leave the ground";
    }
}

TEST_F(BodyPartsTest, RunningIntoACratePushesItAwayAndAlongTheVelocity) {
    build({0.f, 0.55f, 0.f});
    // The crate's centre is 0.3 to the right of the walking line, which gives the push a sideways
    // part; straight ahead, v.x would have nothing to show.
    GameObject* crate = solid("Crate", {0.3f, 0.5f, 1.6f}, {1.f, 1.f, 1.f});
    auto* rb = crate->addComponent<engine::Rigidbody>();
    rb->mass = 2.f;
    frames(3);
    Pello::Joystick::InputV = {0.f, 1.f};
    glm::vec3 v{0.f};
    // Stops on the first frame with a measurable velocity, so the direction checked is that of the
    // first push.
    for (int i = 0; i < 60 && glm::length(v) < 1e-3f; ++i) {
        frames(1);
        v = rb->velocity();
    }
    ASSERT_GT(glm::length(v), 1e-3f) << "the crate was pushed";
    EXPECT_GT(v.z, 0.f) << "along the body's velocity";
    EXPECT_GT(v.x, 0.f) << "and away from the body";
}

TEST_F(BodyPartsTest, HazardSetsHealthToZeroOnContactAndOnEveryStepAfter) {
    build({0.f, 0.55f, 0.f});
    GameObject* thorn = solid("Thorn", {0.f, 0.5f, 0.9f}, {1.f, 1.f, 1.f});
    thorn->addComponent<DEADZONE>();
    // A second hazard out of reach: merely having one in the scene must leave the health at 100.
    GameObject* rock = solid("Rock", {5.f, 0.5f, 5.f}, {1.f, 1.f, 1.f});
    rock->addComponent<DEADZONE>();
    frames(2);
    EXPECT_EQ(info->hp, 100.f);
    Pello::Joystick::InputV = {0.f, 1.f};
    int i = 0;
    for (; i < 60 && info->hp > 0.f; ++i) {
        frames(1);
    }
    ASSERT_EQ(info->hp, 0.f);
    for (int k = 0; k < 3; ++k) {
        // Health is raised again while the push goes on, so a hazard acting only on first contact
        // would leave 50 here.
        info->hp = 50.f;
        frames(1);
        EXPECT_EQ(info->hp, 0.f) << "while the contact lasts";
    }
}

TEST_F(BodyPartsTest, WaterProbeDecidesTheWaterStateFromWhatIsAbove) {
    build({0.f, 0.55f, 0.f});
    GameObject* panel = scene.createObject("Overlay");
    GameObject* bubbles = scene.createObject("Bubbles");
    auto* probe = player->addComponent<PlayerWaterMove>();
    probe->Distance = 3.f;
    probe->jj = body;
    probe->panel = panel;
    probe->booble = bubbles;
    // Makes a thin slab whose tag decides what the probe reports. It is a trigger, so it does not
    // block the body, yet the probe must still hit it.
    auto surface = [&](const char* tag, float y) {
        GameObject* s = solid(tag, {0.f, y, 0.f}, {10.f, 0.1f, 10.f});
        s->getComponent<engine::BoxCollider>()->isTrigger = true;
        s->setTag(tag);
        return s;
    };
    frames(1);
    EXPECT_FALSE(body->inWater);
    EXPECT_FALSE(panel->activeSelf());
    GameObject* water = surface("Water", 2.f);
    frames(1);
    EXPECT_TRUE(body->inWater);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_GT(probe->hit.distance, 1.f);
    // At 30 the slab is far beyond the probe's reach of 3, leaving the Deep one as the only
    // surface above.
    water->transform().localPosition.y = 30.f;
    GameObject* deep = surface("Deep", 2.f);
    frames(1);
    EXPECT_TRUE(body->inWater);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(bubbles->activeSelf());
    // Something else between the player and the surface keeps the state.
    GameObject* leaf = solid("Leaf", {0.f, 1.2f, 0.f}, {3.f, 0.1f, 3.f});
    frames(1);
    EXPECT_TRUE(body->inWater);
    EXPECT_TRUE(panel->activeSelf());
    // The leaf has to go too: while it is above the player the old state is kept. With both gone
    // nothing is in reach, and state, overlay, bubbles and hit are all cleared.
    scene.destroy(leaf);
    scene.destroy(deep);
    frames(2);
    EXPECT_FALSE(body->inWater);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(bubbles->activeSelf());
    EXPECT_EQ(probe->hit.distance, 0.f);
}

TEST_F(BodyPartsTest, WaterMoverSinksSlowlyAndRisesWithTheButtonUnderASurface) {
    build({0.f, 0.55f, 0.f});
    GameObject* swimmer = scene.createObject("Seed");
    // Ten units away on x and z, outside the 10 wide slab added later. The swimmer obeys the probe
    // on the player, so it is the surface above the player that counts.
    swimmer->transform().localPosition = {10.f, 5.f, 10.f};
    swimmer->addComponent<engine::CharacterController>()->height = 0.6f;
    auto* mover = swimmer->addComponent<MoveInWater>();
    auto* probe = player->addComponent<PlayerWaterMove>();
    probe->jj = body;
    mover->pw = probe;
    frames(1);
    const float y0 = swimmer->transform().position().y;
    step(60, 1.f / 60.f);
    // The sinking speed is itself 40 times the frame time, so the frame time enters twice: 40 / 60
    // / 60 is 0.0111 a frame, or 0.667 over 60 frames.
    EXPECT_NEAR(y0 - swimmer->transform().position().y, 60 * 40.f / 3600.f, 0.01f)
        << "about 0.011 a frame at 60 frames a second";
    // Swim-up needs a surface above the probe.
    scripted.next(engine::InputEvent::keyDown(engine::Key::Space));
    step(1, 1.f / 60.f);
    const float y1 = swimmer->transform().position().y;
    step(10, 1.f / 60.f);
    EXPECT_LT(swimmer->transform().position().y, y1);
    GameObject* s = solid("Surface", {0.f, 2.f, 0.f}, {10.f, 0.1f, 10.f});
    s->getComponent<engine::BoxCollider>()->isTrigger = true;
    s->setTag("Water");
    step(1, 1.f / 60.f);
    const float y2 = swimmer->transform().position().y;
    step(30, 1.f / 60.f);
    // The key is still held from before. Rising at 6 less the sinking speed of 0.667 gives 5.33 a
    // second, or about 2.67 units in 30 frames.
    EXPECT_NEAR(swimmer->transform().position().y - y2, 30 * (6.f - 40.f / 60.f) / 60.f, 0.02f);
}

} // namespace
