/*
 * Pins down three engine helpers: float records written and read under the current culture, the
 * fade time and approach of smoothDamp, and the direction and sign of rotation angles. The record
 * checks outside the German block rely on en-US being in force.
 */
#include "engine/text/records.h"
#include "engine/mathf.h"
#include "engine/text/text.h"
#include "support/ScopedCulture.h"

#include <gtest/gtest.h>

namespace {

TEST(Records, FloatRecordsRoundTripInTheirCultureAndFailInAnother) {
    {
        ScopedCulture c("de-DE");
        const std::string r = engine::records::joinFloats({12.5f, 0.05f, -3.75f}, '/');
        EXPECT_EQ(r, "12,5/0,05/-3,75");
        auto back = engine::records::parseFloats(r, '/', 3);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, (std::vector<float>{12.5f, 0.05f, -3.75f}));
    }
    EXPECT_FALSE(engine::records::parseFloats("12,5/0,05/-3,75", '/', 3))
        << "a German record under en-US";
    EXPECT_FALSE(engine::records::parseFloats("1/2", '/', 3)) << "short";
    EXPECT_FALSE(engine::records::parseFloats("1//3", '/', 3)) << "empty field";
    auto extra = engine::records::parseFloats("0/0.7071068/0/0.7071068/junk", '/', 4);
    ASSERT_TRUE(extra) << "fields beyond the count are not read";
    EXPECT_FLOAT_EQ((*extra)[1], 0.7071068f);
    // There is one field more than there are separators, so empty text is one empty field and
    // "a|b|" ends in an empty third.
    EXPECT_EQ(engine::records::split("", '/').size(), 1u);
    EXPECT_EQ(engine::records::split("a|b|", '|').size(), 3u);
}

TEST(SmoothDamp, FadeToZeroFromOneWithHalfASecondTakesAboutOnePointSevenSeconds) {
    float alpha = 1.f;
    float rate = 0.f;
    float t = 0.f;
    const float dt = 1.f / 60.f;
    // The 10 s limit ends the loop after about 600 steps should the fade stall.
    while (alpha > 0.01f && t < 10.f) {
        alpha = engine::smoothDamp(alpha, 0.f, rate, 0.5f, dt);
        t += dt;
    }
    EXPECT_NEAR(t, 1.7f, 0.1f);
    // It never overshoots.
    float v = 0.f;
    // smoothDamp carries the speed from call to call in rate, so what the fade left there must be
    // cleared before a new movement.
    rate = 0.f;
    for (int i = 0; i < 600; ++i) {
        v = engine::smoothDamp(v, 1.f, rate, 0.5f, dt);
        ASSERT_LE(v, 1.f);
    }
    EXPECT_NEAR(v, 1.f, 1e-5f);
}

TEST(Angles, YawAndAxisAnglesFollowTheLeftHandedFrame) {
    const glm::quat right = engine::angleAxis(90.f, {0, 1, 0});
    EXPECT_NEAR(engine::yawDegrees(right), 90.f, 1e-4f);
    const glm::vec3 f = right * glm::vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1.f, 1e-6f) << "a positive turn about Y looks to the right";
    const glm::vec3 down = engine::angleAxis(30.f, {1, 0, 0}) * glm::vec3(0, 0, 1);
    EXPECT_LT(down.y, 0.f) << "a positive angle about X pitches down";
    // For a turn about X, the quaternion's x is the sine of half the angle: sin 15° = 0.258819.
    EXPECT_NEAR(engine::angleAxis(30.f, {1, 0, 0}).x, 0.258819f, 1e-6f);
}

} // namespace
