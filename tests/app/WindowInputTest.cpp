// The desktop's devices as the engine's input: coordinates, touches, the
// game controller, and the look mode that drives the look field by mouse.
#include "app/InputTranslator.h"
#include "app/SdlInput.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using engine::InputEvent;
using engine::Key;
using engine::MouseButton;

class InputTranslation : public ::testing::Test {
protected:
    // A high-DPI window: 640x360 units, 1280x720 pixels.
    InputTranslation()
        : t({[] { return glm::ivec2(1280, 720); }, [] { return glm::ivec2(640, 360); },
             [this](bool on) { captures.push_back(on); }, [this] { return realMouse; },
             [](glm::vec2 screen) { return glm::vec2(screen.x * 0.75f, screen.y * 0.5f); }}) {
        drain(); // the screen size
    }
    engine::InputEvents drain() {
        engine::InputEvents out;
        t.take(out);
        return out;
    }

    std::vector<bool> captures;
    glm::vec2 realMouse{100.f, 50.f};
    InputTranslator t;
};

TEST_F(InputTranslation, ReportsTheScreenFirstAndMousePositionsInPixelsFromTheBottom) {
    InputTranslator fresh(
        {[] { return glm::ivec2(1280, 720); }, [] { return glm::ivec2(640, 360); }, [](bool) {},
         [] { return glm::vec2(0.f); }, [](glm::vec2) { return glm::vec2(0.f); }});
    fresh.mouseMotion({10, 20}, {1, 1});
    fresh.mouseButton(1, true, {10, 20});
    engine::InputEvents out;
    fresh.take(out);
    const engine::InputEvents expected{
        InputEvent::screenSize({1280, 720}), InputEvent::mouseMove({20, 680}),
        InputEvent::mouseMove({20, 680}), InputEvent::mouseDown(MouseButton::Left)};
    EXPECT_EQ(out, expected);
    out.clear();
    fresh.take(out);
    EXPECT_TRUE(out.empty()) << "the size is told once";
    fresh.resized();
    fresh.take(out);
    EXPECT_EQ(out, (engine::InputEvents{InputEvent::screenSize({1280, 720})}));

    t.mouseButton(2, true, {0, 0});
    t.mouseButton(4, true, {0, 0}); // a side button the game has no name for
    t.wheel({0, -2});
    EXPECT_EQ(drain(), (engine::InputEvents{InputEvent::mouseMove({0, 720}),
                                            InputEvent::mouseDown(MouseButton::Middle),
                                            InputEvent::scroll({0, -2})}));
}

TEST_F(InputTranslation, FingersAreTouchesNumberedFromZeroInTheirOrder) {
    t.fingerDown(9001, {0.25f, 0.25f});
    t.fingerDown(42, {0.5f, 0.5f});
    t.fingerMove(9001, {0.5f, 0.0f});
    t.fingerUp(9001);
    t.fingerDown(7, {1.f, 1.f});   // takes the lowest free id again
    t.fingerMove(555, {0.f, 0.f}); // a finger never seen going down
    t.fingerUp(555);
    EXPECT_EQ(drain(), (engine::InputEvents{
                           InputEvent::touchDown(0, {320, 540}),
                           InputEvent::touchDown(1, {640, 360}),
                           InputEvent::touchMove(0, {640, 720}),
                           InputEvent::touchUp(0),
                           InputEvent::touchDown(0, {1280, 0}),
                       }));
}

TEST_F(InputTranslation, TheLeftStickFeedsTheAxesPastItsDeadZoneAndAButtonJumps) {
    t.stick(true, 0.1f);    // resting jitter
    t.stick(true, 0.575f);  // half way past the dead zone
    t.stick(true, 0.5771f); // less than a step more
    t.stick(false, -1.f);   // pushed away from the player: forward
    t.stick(false, -1.5f);  // out of range reads as full
    t.jumpButton(true);
    t.jumpButton(false);
    t.controllerRemoved();
    EXPECT_EQ(drain(), (engine::InputEvents{
                           InputEvent::axis("Horizontal", 0.5f),
                           InputEvent::axis("Vertical", 1.f),
                           InputEvent::buttonDown("Jump"),
                           InputEvent::buttonUp("Jump"),
                           InputEvent::axis("Horizontal", 0.f),
                           InputEvent::axis("Vertical", 0.f),
                       }));
}

TEST_F(InputTranslation, HoldingTheRightButtonDragsTheLookFieldWithTheCapturedMouse) {
    t.mouseButton(3, true, {100, 50});
    EXPECT_TRUE(t.looking());
    t.mouseMotion({0, 0}, {5, -2}); // right and up, in window units
    t.mouseButton(1, true, {0, 0}); // the left button is the drag's meanwhile
    t.mouseMotion({0, 0}, {1, 0});
    t.mouseButton(3, false, {0, 0});
    EXPECT_FALSE(t.looking());
    EXPECT_EQ(captures, (std::vector<bool>{true, false}));
    EXPECT_EQ(drain(),
              (engine::InputEvents{
                  InputEvent::mouseMove({960, 360}), InputEvent::mouseDown(MouseButton::Left),
                  InputEvent::mouseMove({970, 364}), InputEvent::mouseMove({972, 364}),
                  InputEvent::mouseUp(MouseButton::Left),
                  InputEvent::mouseMove({200, 620}), // back where the cursor is
              }));
    // The release of the left press made while looking belongs to nobody.
    t.mouseButton(1, false, {100, 50});
    EXPECT_TRUE(drain().empty());
}

TEST_F(InputTranslation, TheLookToggleKeepsLookingUntilToggledOrEscapedAndIsNotPassedOn) {
    t.mouseButton(1, true, {10, 10}); // a drag already going on
    drain();
    t.key(Key::L, true, false);
    t.key(Key::L, false, false);
    EXPECT_TRUE(t.looking());
    EXPECT_EQ(drain(), (engine::InputEvents{InputEvent::mouseUp(MouseButton::Left),
                                            InputEvent::mouseMove({960, 360}),
                                            InputEvent::mouseDown(MouseButton::Left)}));
    t.mouseButton(3, true, {0, 0}); // holding too, then letting go: still toggled on
    t.mouseButton(3, false, {0, 0});
    EXPECT_TRUE(t.looking());
    t.key(Key::Escape, true, false);
    t.key(Key::Escape, false, false);
    EXPECT_FALSE(t.looking());
    EXPECT_EQ(drain(), (engine::InputEvents{InputEvent::mouseUp(MouseButton::Left),
                                            InputEvent::mouseMove({200, 620})}));
    // Outside look mode Esc is the game's; a toggle can also be ended by focus loss.
    t.key(Key::Escape, true, false);
    t.key(Key::Escape, false, false);
    t.key(Key::W, true, false);
    t.key(Key::W, true, true); // key repeat
    t.key(Key::None, true, false);
    t.key(Key::L, true, false);
    t.focusLost();
    EXPECT_FALSE(t.looking());
    const engine::InputEvents out = drain();
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[0], InputEvent::keyDown(Key::Escape));
    EXPECT_EQ(out[1], InputEvent::keyUp(Key::Escape));
    EXPECT_EQ(out[2], InputEvent::keyDown(Key::W));
    EXPECT_EQ(out.back(), InputEvent::mouseMove({200, 620}));
    EXPECT_EQ(captures, (std::vector<bool>{true, false, true, false}));
}

TEST(SdlKeys, ScancodesMapToTheGamesKeyNames) {
    // USB usage numbers, which SDL's scancodes are.
    const std::pair<int, Key> cases[] = {{4, Key::A},           {29, Key::Z},     {30, Key::Digit1},
                                         {39, Key::Digit0},     {44, Key::Space}, {41, Key::Escape},
                                         {40, Key::Enter},      {58, Key::F1},    {69, Key::F12},
                                         {225, Key::LeftShift}, {79, Key::Right}, {0, Key::None},
                                         {104, Key::None}};
    for (const auto& [scancode, key] : cases) {
        EXPECT_EQ(keyFromScancode(scancode), key) << scancode;
    }
}

} // namespace
