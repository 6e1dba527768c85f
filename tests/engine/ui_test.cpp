/*
 * Pins down how two UI widgets treat the values they are given. The slider tests drive one object
 * through ranges and values and compare both the stored value and the handler calls collected on
 * the way, while the image test only checks a clamped amount.
 */
#include "engine/ui/image.h"
#include "engine/ui/slider.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(Slider, SettingClampsToTheRangeAndNotifiesOnlyRealChanges) {
    engine::Slider s;
    std::vector<float> seen;
    s.onValueChanged = [&](float v) { seen.push_back(v); };
    s.setRange(0.5f, 5.f);
    struct Case {
        float set;
        float expect;
    };
    const Case cases[] = {{2.f, 2.f}, {2.f, 2.f}, {9.f, 5.f}, {-1.f, 0.5f}, {NAN, 0.5f}};
    for (const Case& c : cases) {
        s.setValue(c.set);
        EXPECT_EQ(s.value(), c.expect);
    }
    // 0 -> 0.5 (range), 2, 5, 0.5; the repeated 2 and the NaN change nothing.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 2.f, 5.f, 0.5f}));

    s.setValueWithoutNotify(3.f);
    EXPECT_EQ(s.value(), 3.f);
    EXPECT_EQ(seen.size(), 4u);
    s.setRange(0.f, 1.f); // shrinking the range pulls the value in, and says so
    EXPECT_EQ(s.value(), 1.f);
    EXPECT_EQ(seen.back(), 1.f);
    // Rounding is checked apart from clamping: with the range widened to 0..10 the 1 still fits,
    // and 2.6 goes to the nearest whole number, 3, rather than being cut to 2.
    s.setWholeNumbers(true);
    s.setRange(0.f, 10.f);
    s.setValue(2.6f);
    EXPECT_EQ(s.value(), 3.f);
}

TEST(Slider, CopiesDoNotCarryTheHandler) {
    engine::Slider s;
    int calls = 0;
    s.onValueChanged = [&](float) { ++calls; };
    engine::Slider copy(s);
    copy.setValue(0.7f);
    EXPECT_EQ(calls, 0);
}

TEST(Image, FillAmountStaysWithinZeroAndOne) {
    engine::Image img;
    img.setFillAmount(1.7f);
    EXPECT_EQ(img.fillAmount(), 1.f);
    img.setFillAmount(-0.2f);
    EXPECT_EQ(img.fillAmount(), 0.f);
    img.setFillAmount(0.25f);
    EXPECT_EQ(img.fillAmount(), 0.25f);
}

} // namespace
