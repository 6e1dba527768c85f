/*
 * Checks how a ParticleSystem emits, moves and retires its particles. Emit and EmitAt add them at
 * once, with no frame needed, and rt.frame then ages them and applies gravity and drag. Direction,
 * speed, colour and life vary from one particle to the next, so many checks test a range and not
 * an exact value.
 */
#include "engine/render/particles.h"
#include "engine/scene/runtime.h"
#include "engine/scene/transform.h"

#include <gtest/gtest.h>

namespace {

class ParticlesTest : public ::testing::Test {
protected:
    engine::ParticleSystem* make() {
        engine::GameObject* o = rt.scene.createObject("chips");
        // Away from the origin, so a burst that ignored the object's place would be noticed.
        o->transform().setPosition({1.f, 2.f, 3.f});
        return o->addComponent<engine::ParticleSystem>();
    }
    engine::Runtime rt;
};

TEST_F(ParticlesTest, BurstStartsAtThePointWithinTheConeAndColourRange) {
    engine::ParticleSystem* ps = make();
    ps->color = {0.5f, 0.4f, 0.3f, 1.f};
    ps->colorVariation = {0.1f, 0.1f, 0.1f, 0.f};
    ps->spread = 30.f;
    ps->Emit(20);
    ps->EmitAt({-4.f, 0.f, 0.f}, 5);
    ASSERT_EQ(ps->particles().size(), 25u);
    for (std::size_t i = 0; i < 25; ++i) {
        const engine::Particle& p = ps->particles()[i];
        EXPECT_EQ(p.position, i < 20 ? glm::vec3(1.f, 2.f, 3.f) : glm::vec3(-4.f, 0.f, 0.f));
        const glm::vec3 dir = glm::normalize(p.velocity);
        // The cone opens around +Y. For a unit direction y is the cosine of the angle from it, so
        // 30 degrees allows no less than about 0.866.
        EXPECT_GE(dir.y, std::cos(glm::radians(30.f)) - 1e-4f) << i;
        EXPECT_LE(glm::length(p.velocity), ps->speed + 1e-4f);
        EXPECT_NEAR(p.color.r, 0.5f, 0.1001f);
        // The alpha variation is 0, so this one must match exactly.
        EXPECT_EQ(p.color.a, 1.f);
        EXPECT_EQ(p.age, 0.f);
    }
    ps->Emit(0);
    ps->Emit(-3);
    EXPECT_EQ(ps->particles().size(), 25u);
}

TEST_F(ParticlesTest, ParticlesFallUnderGravityAndDieAtTheirLife) {
    engine::ParticleSystem* ps = make();
    // With no starting speed and no drag, any velocity seen below comes from gravity.
    ps->speed = 0.f;
    ps->gravity = 10.f;
    ps->drag = 0.f;
    ps->life = 0.5f;
    ps->Emit(10);
    rt.frame(0.02f);
    ASSERT_EQ(ps->particles().size(), 10u);
    for (const engine::Particle& p : ps->particles()) {
        EXPECT_LT(p.position.y, 2.f); // falling, not drifting up or standing
        EXPECT_LT(p.velocity.y, 0.f);
        EXPECT_NEAR(p.age, 0.02f, 1e-6f);
    }
    // Every particle lives between 70% and all of its life, then it is gone.
    for (int i = 0; i < 16; ++i) {
        rt.frame(0.02f);
    }
    EXPECT_FALSE(ps->particles().empty()); // 0.34 s in, none has reached 0.35
    for (int i = 0; i < 10; ++i) {
        rt.frame(0.02f);
    }
    EXPECT_TRUE(ps->particles().empty()); // 0.54 s in
}

TEST_F(ParticlesTest, DragSlowsAndTheCapDropsTheOldest) {
    engine::ParticleSystem* ps = make();
    ps->gravity = 0.f;
    ps->drag = 5.f;
    ps->life = 10.f;
    ps->maxParticles = 8;
    ps->Emit(6);
    const float before = glm::length(ps->particles()[0].velocity);
    rt.frame(0.1f);
    // Drag decays the speed exponentially: 5 times 0.1 s gives exp(-0.5), leaving about 61
    // percent.
    EXPECT_NEAR(glm::length(ps->particles()[0].velocity), before * std::exp(-0.5f), 1e-4f);

    ps->EmitAt({9.f, 9.f, 9.f}, 5); // 11 wanted, 8 kept: the newest five and three old
    ASSERT_EQ(ps->particles().size(), 8u);
    int fresh = 0;
    for (const engine::Particle& p : ps->particles()) {
        // An age of exactly 0 marks the particles emitted since the last frame; the three kept
        // from the first burst are 0.1 s old.
        fresh += p.age == 0.f ? 1 : 0;
    }
    EXPECT_EQ(fresh, 5);
    ps->Emit(50); // a burst bigger than the cap fills it with its own
    ASSERT_EQ(ps->particles().size(), 8u);
    for (const engine::Particle& p : ps->particles()) {
        EXPECT_EQ(p.age, 0.f);
    }
}

} // namespace
