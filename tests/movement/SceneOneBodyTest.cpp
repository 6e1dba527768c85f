// The player's body in the real scene 1: the pools, the ladder up the stone,
// the two thumbs and the frame rate, through the game's own input.
#include "core/Records.h"
#include "engine/input/key.h"
#include "engine/mathf.h"
#include "engine/store/save_store.h"
#include "movement/LadderArea.h"
#include "movement/PelloLadderMovement.h"
#include "movement/PlayerWaterMove.h"
#include "movement/SceneOneFixture.h"

#include <cmath>

namespace {

using engine::Key;
using Pello::MoveConditions;

class SceneOneBody : public SceneOneFixture {
protected:
    Pello::PelloLadderMovement& ladder() {
        return *player().getComponent<Pello::PelloLadderMovement>();
    }
    PlayerWaterMove& probe() {
        return *rt().scene.find("Player/WaterProbe")->getComponent<PlayerWaterMove>();
    }
    void face(float yaw) {
        player().transform().setRotation(engine::angleAxis(yaw, {0.f, 1.f, 0.f}));
        body().rotateAngle.y = yaw;
    }
    float storedYaw() {
        const auto q = records::parseRotation(session->store().getText("CameraRotate"), '/');
        return q ? engine::yawDegrees(*q) : NAN;
    }
};

struct Pool {
    const char* name;
    glm::vec3 deepest; // the body's centre standing on the floor
    glm::vec2 middle;  // of the pool's square
    float halfSize;
};
const Pool kPools[] = {{"pond", {-16.f, -4.48f, -4.f}, {-18.f, -6.f}, 6.f},
                       {"puddle", {16.f, -0.68f, -4.f}, {18.f, -6.f}, 6.f}};

TEST_F(SceneOneBody, EachPoolIsLeftFromItsDeepestPointByHoldingForwardAndSpace) {
    for (const Pool& pool : kPools) {
        for (const float yaw : {0.f, 135.f}) {
            SCOPED_TRACE(std::string(pool.name) + " facing " + std::to_string(yaw));
            // Stored on the floor, as the last run left it.
            const glm::vec3 p = pool.deepest;
            session->store().setText("PlayerPosition", records::joinFloats({p.x, p.y, p.z}, '/'));
            frame(0.02f);
            open();
            ASSERT_NEAR(position().y, p.y, 0.1f);
            face(yaw);
            frames(2, 1.f / 60.f);
            EXPECT_TRUE(body().inWater) << "the floor is under water";
            key(Key::W, true);
            key(Key::Space, true);
            int changes = 0;
            bool was = body().inWater;
            auto walking = [&] {
                return !body().inWater && capsule().isGrounded() &&
                       body().moveCondition != MoveConditions::Climb;
            };
            for (int i = 0; i < 600 && !walking(); ++i) {
                frame(1.f / 60.f);
                changes += body().inWater != was;
                was = body().inWater;
            }
            EXPECT_TRUE(walking()) << "out within ten seconds";
            frames(20, 1.f / 60.f); // a few steps on
            key(Key::W, false);
            key(Key::Space, false);
            frames(10, 1.f / 60.f);
            EXPECT_FALSE(body().inWater);
            EXPECT_TRUE(capsule().isGrounded());
            EXPECT_NEAR(position().y, 0.52f, 0.01f) << "on the bank";
            const glm::vec2 off = glm::abs(glm::vec2(position().x, position().z) - pool.middle);
            EXPECT_GT(std::max(off.x, off.y), pool.halfSize) << "outside the pool";
            EXPECT_EQ(changes, 1) << "out of the water once, without flickering";
        }
    }
}

TEST_F(SceneOneBody, AtTheSurfaceTheWaterStateHoldsAndTheEyeIsAboveTheWater) {
    const glm::vec3 pond = kPools[0].deepest;
    place(pond);
    frames(2, 1.f / 60.f);
    key(Key::Space, true); // up from the floor and on at the surface
    engine::GameObject* overlay = rt().scene.find("DeepOverlay");
    ASSERT_NE(overlay, nullptr);
    bool sawOverlay = false;
    int waterChanges = 0, overlayChanges = 0;
    bool water = body().inWater, shown = overlay->activeSelf();
    for (int i = 0; i < 300; ++i) {
        frame(1.f / 60.f);
        sawOverlay = sawOverlay || overlay->activeSelf();
        waterChanges += body().inWater != water;
        overlayChanges += overlay->activeSelf() != shown;
        water = body().inWater;
        shown = overlay->activeSelf();
    }
    EXPECT_TRUE(sawOverlay) << "under water on the way up";
    EXPECT_TRUE(body().inWater);
    EXPECT_EQ(waterChanges, 0);
    EXPECT_EQ(overlayChanges, 1) << "hidden once the eye is out, and it stays so";
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_GT(body().cameraVert->transform().position().y, -0.45f) << "the eye above the water";
}

TEST_F(SceneOneBody, TheLadderFootIsLeftAtEveryFrameRateAndItsTopClimbedDown) {
    engine::GameObject* hint =
        rt().scene.find("Ladder")->getComponent<Pello::LadderArea>()->hint.get();
    ASSERT_NE(hint, nullptr);
    for (const float fps : {30.f, 60.f, 144.f, 240.f}) {
        SCOPED_TRACE(fps);
        const float dt = 1.f / fps;
        place({10.f, 0.52f, 6.6f}); // in front of the ladder, facing it
        face(0.f);
        run(0.3f, dt);
        EXPECT_FALSE(hint->activeSelf()) << "not yet at the ladder";
        place({10.f, 0.52f, 7.2f}); // at its foot, in its area
        run(0.3f, dt);
        EXPECT_FALSE(ladder().enabled());
        EXPECT_TRUE(hint->activeSelf()) << "standing at the foot: say how to climb";
        key(Key::W, true);
        run(1.5f, dt);
        ASSERT_TRUE(ladder().enabled()) << "pushing forward climbs";
        EXPECT_FALSE(hint->activeSelf());
        key(Key::W, false);
        key(Key::S, true);
        run(3.f, dt);
        EXPECT_FALSE(ladder().enabled());
        EXPECT_TRUE(body().enabled());
        EXPECT_NEAR(position().y, 0.52f, 0.01f) << "back on the ground";
        EXPECT_FALSE(hint->activeSelf()) << "it has climbed";
        key(Key::S, false);
        place({10.f, 0.52f, 5.f}); // away, out of the area
        run(0.2f, dt);
    }
    // From the stone's top, walking on over the ladder's edge.
    place({10.f, 6.52f, 8.5f});
    face(180.f);
    run(0.2f, 1.f / 60.f);
    key(Key::W, true);
    float fastest = 0.f;
    bool took = false;
    for (int i = 0; i < 600 && !(took && !ladder().enabled()); ++i) {
        const float y = position().y;
        frame(1.f / 60.f);
        took = took || ladder().enabled();
        fastest = std::max(fastest, (y - position().y) * 60.f);
    }
    key(Key::W, false);
    ASSERT_TRUE(took);
    EXPECT_NEAR(position().y, 0.52f, 0.01f) << "down at the foot";
    EXPECT_LE(fastest, ladder().climbSpeed + 0.01f) << "climbed down, never fell";
}

} // namespace
