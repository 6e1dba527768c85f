/*
 * Feeds hand-built event lists to Input one frame at a time and checks what a script would read
 * afterwards. Each advance call stands for one frame: it takes that frame's events, and the reads
 * that follow see held state, one-frame edges, axes and touches. Several tests are tables of
 * frames or cases compared in a loop, with small structs gathering several reads so that one
 * comparison covers them. The last test leaves Input aside and checks how TouchIds hands out small
 * numbers for arbitrary finger ids.
 */
#include "engine/input/input.h"
#include "engine/log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::Input;
using engine::InputEvent;
using engine::Key;
using engine::MouseButton;
using engine::TouchPhase;

// Compared as a whole, so a frame fails if any one of the three flags is wrong; the stream
// operator below lets the test framework print them by name.
struct Flags {
    bool held, pressed, released;
    bool operator==(const Flags&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Flags& f) {
    return os << "{held " << f.held << ", pressed " << f.pressed << ", released " << f.released
              << "}";
}

// Every kind of button goes through the same frames: press, hold, release,
// idle, then a tap inside one frame, then idle.
TEST(Input, PressedAndReleasedFlagsLastExactlyOneFrame) {
    struct Kind {
        const char* name;
        InputEvent down, up;
        Flags (*read)(const Input&);
    };
    const Kind kinds[] = {
        {"key", InputEvent::keyDown(Key::W), InputEvent::keyUp(Key::W),
         [](const Input& in) {
             return Flags{in.keyHeld(Key::W), in.keyPressed(Key::W), in.keyReleased(Key::W)};
         }},
        {"mouse", InputEvent::mouseDown(MouseButton::Right),
         InputEvent::mouseUp(MouseButton::Right),
         [](const Input& in) {
             return Flags{in.mouseHeld(MouseButton::Right), in.mousePressed(MouseButton::Right),
                          in.mouseReleased(MouseButton::Right)};
         }},
        {"named button by key", InputEvent::keyDown(Key::Space), InputEvent::keyUp(Key::Space),
         [](const Input& in) {
             return Flags{in.getButton("Jump"), in.getButtonDown("Jump"), in.getButtonUp("Jump")};
         }},
        {"named button fed", InputEvent::buttonDown("Jump"), InputEvent::buttonUp("Jump"),
         [](const Input& in) {
             return Flags{in.getButton("Jump"), in.getButtonDown("Jump"), in.getButtonUp("Jump")};
         }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        Input in;
        // Frame 4 holds a down and an up together: the expected flags are pressed and released
        // both true while held is already false, so a script polling only held would miss the tap.
        const std::vector<engine::InputEvents> frames = {{k.down},       {}, {k.up},          {},
                                                         {k.down, k.up}, {}, {k.down, k.down}};
        const std::vector<Flags> expected =
            {
                {true, true, false},   {true, false, false}, {false, false, true},
                {false, false, false}, {false, true, true},  {false, false, false},
                {true, true, false}, // a repeated down is no second press
            };
        for (std::size_t f = 0; f < frames.size(); ++f) {
            in.advance(frames[f]);
            EXPECT_EQ(k.read(in), expected[f]) << "frame " << f;
        }
    }
}

TEST(Input, AxesReadRawKeysAndTheStrongerOfKeysAndAnAnalogFeed) {
    struct Case {
        std::vector<Key> held;
        float analogHorizontal; // 0: no feed
        float horizontal, vertical;
    };
    // With keys and a feed together the value further from zero wins: D gives 1 against a feed of
    // -0.7, so 1 is read, while A and D cancel to 0 and leave the -0.7 to show.
    const Case cases[] = {
        {{}, 0.f, 0.f, 0.f},
        {{Key::A}, 0.f, -1.f, 0.f},
        {{Key::D}, 0.f, 1.f, 0.f},
        {{Key::A, Key::D}, 0.f, 0.f, 0.f}, // both pressed cancel out
        {{Key::Left}, 0.f, -1.f, 0.f},
        {{Key::Right, Key::A}, 0.f, 0.f, 0.f},
        {{Key::W}, 0.f, 0.f, 1.f},
        {{Key::Down}, 0.f, 0.f, -1.f},
        {{Key::S, Key::Up}, 0.f, 0.f, 0.f},
        {{Key::W, Key::D}, 0.f, 1.f, 1.f},
        {{}, 0.5f, 0.5f, 0.f},
        {{Key::D}, -0.7f, 1.f, 0.f},
        {{Key::A, Key::D}, -0.7f, -0.7f, 0.f},
        {{}, 3.f, 1.f, 0.f}, // a feed is held within -1..1
    };
    for (const Case& c : cases) {
        Input in;
        engine::InputEvents events;
        for (Key k : c.held) {
            events.push_back(InputEvent::keyDown(k));
        }
        if (c.analogHorizontal != 0.f) {
            events.push_back(InputEvent::axis("Horizontal", c.analogHorizontal));
        }
        in.advance(events);
        in.advance({}); // held keys and the feed last beyond their frame
        EXPECT_EQ(in.getAxis("Horizontal"), c.horizontal) << "case " << (&c - cases);
        EXPECT_EQ(in.getAxis("Vertical"), c.vertical) << "case " << (&c - cases);
    }
}

TEST(Input, NamedButtonEdgesCountTheButtonNotEachOfItsKeys) {
    Input in;
    // Two sources press one button here: the mapped Space key and a fed button event. The down
    // edge belongs to the first press and the up edge to the last release, so neither the second
    // press nor the first release shows as an edge.
    in.advance({InputEvent::keyDown(Key::Space)});
    ASSERT_TRUE(in.getButtonDown("Jump"));
    in.advance({InputEvent::buttonDown("Jump")}); // the gamepad joins while Space holds it
    EXPECT_FALSE(in.getButtonDown("Jump"));
    in.advance({InputEvent::keyUp(Key::Space)}); // the gamepad still holds it
    EXPECT_TRUE(in.getButton("Jump"));
    EXPECT_FALSE(in.getButtonUp("Jump"));
    in.advance({InputEvent::buttonUp("Jump")});
    EXPECT_TRUE(in.getButtonUp("Jump"));
    EXPECT_FALSE(in.getButton("Jump"));
}

TEST(Input, UnknownNamesReadZeroAndAreLoggedOnce) {
    engine::MemoryLogSink log;
    engine::ScopedLogSink guard(log);
    Input in;
    in.advance({InputEvent::keyDown(Key::Space), InputEvent::keyDown(Key::D)});
    // Fire is asked for six times through two different methods and still gives one log entry, so
    // the report is kept per name, not per call or per method.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(in.getAxis("Sideways"), 0.f);
        EXPECT_FALSE(in.getButton("Fire"));
        EXPECT_FALSE(in.getButtonDown("Fire"));
    }
    EXPECT_EQ(log.count("'Sideways'"), 1);
    EXPECT_EQ(log.count("'Fire'"), 1);
    // A name a feed has reported is known from then on.
    in.advance({InputEvent::axis("Sideways", 0.25f)});
    EXPECT_EQ(in.getAxis("Sideways"), 0.25f);
}

struct TouchView {
    int id;
    TouchPhase phase;
    glm::vec2 position, delta;
    bool operator==(const TouchView&) const = default;
};

std::vector<TouchView> view(const Input& in) {
    std::vector<TouchView> out;
    for (int i = 0; i < in.touchCount(); ++i) {
        const engine::Touch& t = in.touch(i);
        out.push_back({t.id, t.phase, t.position, t.delta});
    }
    return out;
}

TEST(Input, TouchesAreListedByIdWithTheirPhases) {
    using P = TouchPhase;
    Input in;
    const std::vector<engine::InputEvents> frames = {
        {InputEvent::touchDown(1, {50, 50}), InputEvent::touchDown(0, {10, 10})},
        {InputEvent::touchMove(1, {55, 40}), InputEvent::touchMove(1, {60, 45})},
        {InputEvent::touchUp(0)},
        {},
        // A tap within one frame is down for a frame, then up.
        {InputEvent::touchDown(0, {7, 8}), InputEvent::touchMove(0, {9, 8}),
         InputEvent::touchUp(0)},
        // The finger lifts, and a new one takes its id in the same frame.
        {InputEvent::touchUp(1), InputEvent::touchDown(1, {300, 30})},
        {},
    };
    // Two moves in one frame add up: touch 1 goes from (50, 50) through (55, 40) to (60, 45), so
    // its delta is (10, -5). A lift that shares a frame with its down waits a frame, so touch 0
    // reads Began at (9, 8) and then Ended. When id 1 is lifted and reused at once, Ended is shown
    // first and the new Began comes a frame later.
    const std::vector<std::vector<TouchView>> expected = {
        {{0, P::Began, {10, 10}, {0, 0}}, {1, P::Began, {50, 50}, {0, 0}}},
        {{0, P::Stationary, {10, 10}, {0, 0}}, {1, P::Moved, {60, 45}, {10, -5}}},
        {{0, P::Ended, {10, 10}, {0, 0}}, {1, P::Stationary, {60, 45}, {0, 0}}},
        {{1, P::Stationary, {60, 45}, {0, 0}}},
        {{0, P::Began, {9, 8}, {0, 0}}, {1, P::Stationary, {60, 45}, {0, 0}}},
        {{0, P::Ended, {9, 8}, {0, 0}}, {1, P::Ended, {60, 45}, {0, 0}}},
        {{1, P::Began, {300, 30}, {0, 0}}},
    };
    for (std::size_t f = 0; f < frames.size(); ++f) {
        in.advance(frames[f]);
        EXPECT_EQ(view(in), expected[f]) << "frame " << f;
    }
    EXPECT_EQ(in.touch(5).id, -1); // out of range reads as no touch
    EXPECT_EQ(in.findTouch(0), nullptr);
}

TEST(Input, TheFirstTouchWorksTheMouseForScriptsButNotTheDevice) {
    for (bool drive : {true, false}) {
        SCOPED_TRACE(drive);
        Input in;
        in.touchesDriveMouse = drive;
        // Parks the real pointer at (5, 5), away from both touches, so the later checks can tell
        // device state from touch-driven state.
        in.advance({InputEvent::mouseMove({5, 5})});
        // Id 1 goes down first in the list, yet the mouse is expected at (100, 200), the position
        // of id 0.
        in.advance({InputEvent::touchDown(1, {400, 400}), InputEvent::touchDown(0, {100, 200})});
        EXPECT_EQ(in.mousePressed(MouseButton::Left), drive);
        EXPECT_EQ(in.mousePosition(), drive ? glm::vec2(100, 200) : glm::vec2(5, 5));
        EXPECT_FALSE(in.mouseDevice().button(MouseButton::Left).held);
        EXPECT_EQ(in.mouseDevice().position, glm::vec2(5, 5));
        in.advance({InputEvent::touchMove(0, {130, 190})});
        EXPECT_EQ(in.mouseHeld(MouseButton::Left), drive);
        EXPECT_EQ(in.mouseDelta(), drive ? glm::vec2(30, -10) : glm::vec2(0, 0));
        in.advance({InputEvent::touchUp(0)});
        EXPECT_EQ(in.mouseReleased(MouseButton::Left), drive);
        in.advance({});
        EXPECT_FALSE(in.mouseHeld(MouseButton::Left)); // touch 1 does not take over
    }
}

TEST(TouchIds, NewFingersTakeTheLowestFreeId) {
    engine::TouchIds ids;
    EXPECT_EQ(ids.press(9001), 0);
    EXPECT_EQ(ids.press(42), 1);
    EXPECT_EQ(ids.press(42), 1); // already down
    EXPECT_EQ(ids.release(9001), 0);
    EXPECT_EQ(ids.press(7), 0);
    // 9001 gave back 0 and the new finger 7 took it; 42 still holds 1, so 8 gets 2. That leaves
    // three fingers down, and releasing the unknown 12345 changes nothing.
    EXPECT_EQ(ids.press(8), 2);
    EXPECT_EQ(ids.find(42), 1);
    EXPECT_EQ(ids.release(12345), -1);
    EXPECT_EQ(ids.count(), 3);
}

} // namespace
