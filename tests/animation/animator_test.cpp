/*
 * Checks the Animator by running it in a real Runtime: each test gives an object a controller,
 * built in code or read from scene JSON, runs frames of a fixed length and reads back state, time,
 * events, transforms or log lines. The expected numbers rest on one frame order: scripts update
 * first, then the animator takes at most one transition and advances the resulting state by the
 * whole frame. A state entered in a 0.125 s frame is therefore already 0.125 s old when that frame
 * ends. Many steps are binary fractions such as 0.125 or 0.25, whose sums are exact in float.
 */
#include "engine/animation/animation_components.h"
#include "engine/animation/animator.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_loader.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::AnimationCondition;
using engine::AnimationEvent;
using engine::AnimationKey;
using engine::AnimationState;
using engine::AnimationTransition;
using engine::Animator;
using engine::AnimatorController;
using engine::GameObject;

// Leaves motion, events and speed at their defaults; a test that needs them sets them on the
// returned state. Without tracks such a state has only timing.
AnimationState makeState(std::string name, float length, bool loop = false) {
    AnimationState s;
    s.name = std::move(name);
    s.length = length;
    s.loop = loop;
    return s;
}

// The threshold matters to the number modes (greater, less, equals, notEquals); for "true",
// "false" and "trigger" the default is simply left in place.
AnimationCondition when(std::string parameter, std::string mode, float threshold = 0.f) {
    return {std::move(parameter), std::move(mode), threshold};
}

// With no conditions and no exit time the result carries nothing to wait for, so callers add one
// or the other; the one exception is in the bad-data test, where an end state is missing.
AnimationTransition go(std::string from, std::string to,
                       std::vector<AnimationCondition> conditions = {}) {
    AnimationTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.conditions = std::move(conditions);
    return t;
}

// exitTime is in passes of the source state, not seconds: 1 means its end, and 2.5 on a looping
// 0.25 s state means 0.625 s.
AnimationTransition afterExit(std::string from, std::string to, float exitTime) {
    AnimationTransition t = go(std::move(from), std::move(to));
    t.hasExitTime = true;
    t.exitTime = exitTime;
    return t;
}

// Swing on "hit", back to Idle at the end of the swing.
AnimatorController swingController(float swingLength = 0.25f) {
    AnimatorController c;
    c.triggers = {"hit"};
    // Idle comes first and no defaultState is named, so the controller starts in Idle.
    c.states = {makeState("Idle", 1.f, true), makeState("Swing", swingLength)};
    // Only the way into Swing uses the trigger; the way back depends on time alone. With the
    // default 0.25 s swing and 0.125 s frames, Swing is current after two frames and Idle after
    // the third.
    c.transitions = {go("Idle", "Swing", {when("hit", "trigger")}),
                     afterExit("Swing", "Idle", 1.f)};
    return c;
}

// Records what it is told, so that tests can read the order of calls.
class Listener : public engine::Script<Listener>, public engine::AnimationEventReceiver {
public:
    std::vector<std::string> heard;
    // Runs after the name is recorded, so a test can destroy objects or note the call order from
    // inside the dispatch.
    std::function<void(std::string_view)> onEvent;
    void onAnimationEvent(std::string_view name) override {
        heard.emplace_back(name);
        if (onEvent) {
            onEvent(name);
        }
    }
};

// Runs a function in its update, before every late step.
class Driver : public engine::Script<Driver> {
public:
    // Empty by default, so a Driver can also serve as a plain component, for example as the owner
    // of an event handler.
    std::function<void()> onUpdate;
    void update() override {
        if (onUpdate) {
            onUpdate();
        }
    }
};

// Shared set-up for the animator tests. Member order matters: log must exist before logGuard
// redirects to it, and rt must exist before scene refers to its scene. Destruction runs the other
// way, so the runtime goes first while the log can still receive lines. obj does not own the
// object it points to.
class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() : logGuard(log) {}

    Animator* make(AnimatorController c) {
        // A later call in the same test points obj at the new object; the earlier one stays in the
        // scene until the test destroys it.
        obj = scene.createObject("Thing");
        // The pose is set before the Animator is added, so this is the rest pose it works from.
        // Neither position nor rotation is neutral, which lets a test tell an offset added to the
        // rest pose from a value written over it.
        obj->transform().localPosition = rest;
        obj->transform().localRotation = engine::angleAxis(30.f, {0.f, 1.f, 0.f});
        return obj->addComponent<Animator>(std::move(c));
    }
    void step(int frames, float dt) {
        for (int i = 0; i < frames; ++i) {
            // dt is the frame length before scaling; timeScale and the speeds apply on top of it.
            rt.frame(dt);
        }
    }
    // What the animation added to the position. It means something only for objects built by make,
    // whose rest position is the fixture's.
    glm::vec3 offset() const { return obj->transform().localPosition - rest; }

    engine::MemoryLogSink log;
    engine::ScopedLogSink logGuard;
    engine::Runtime rt;
    engine::Scene& scene = rt.scene;
    GameObject* obj = nullptr;
    const glm::vec3 rest{1.f, 2.f, 3.f};
};

// --- transitions -------------------------------------------------------

struct ConditionCase {
    // Names the row when it fails.
    const char* what;
    // Runs once on the fresh animator, before its only frame.
    std::function<void(Animator&)> set;
    const char* expected;
};

// GoogleTest finds this overload through the type's namespace and prints the row's name instead of
// its raw bytes.
void PrintTo(const ConditionCase& c, std::ostream* os) {
    *os << c.what;
}

class AnimatorConditionTest : public AnimatorTest,
                              public ::testing::WithParamInterface<ConditionCase> {};

// Every transition leaves Idle and differs only in its condition, so the state reached after one
// frame tells which condition held.
TEST_P(AnimatorConditionTest, TakesTheTransitionWhoseConditionHolds) {
    AnimatorController c;
    c.floatParameters = {{"Move", 0.f}};
    c.intParameters = {{"Count", 0}};
    // grounded starts true because its transition waits for false; with the opposite default the
    // row that sets nothing would leave Idle. Count starts at 0 for the same reason, against
    // notEquals 0.
    c.boolParameters = {{"open", false}, {"grounded", true}};
    c.triggers = {"hit"};
    for (const char* s : {"Idle", "Fast", "Back", "Open", "Air", "Three", "NotZero", "Hit"}) {
        c.states.push_back(makeState(s, 1.f, true));
    }
    // The list order decides when several conditions hold: Count 3 satisfies both "equals 3" and
    // "notEquals 0", and the "int equals" row expects the earlier one, Three.
    c.transitions = {go("Idle", "Fast", {when("Move", "greater", 0.5f)}),
                     go("Idle", "Back", {when("Move", "less", -0.5f)}),
                     go("Idle", "Open", {when("open", "true")}),
                     go("Idle", "Air", {when("grounded", "false")}),
                     go("Idle", "Three", {when("Count", "equals", 3.f)}),
                     go("Idle", "NotZero", {when("Count", "notEquals", 0.f)}),
                     go("Idle", "Hit", {when("hit", "trigger")})};
    Animator* a = make(std::move(c));
    GetParam().set(*a);
    step(1, 0.02f);
    EXPECT_EQ(a->currentStateName(), GetParam().expected) << GetParam().what;
}

// The rows that expect Idle check that something does not fire: the untouched defaults, a value
// exactly on the "greater" threshold (0.5 against 0.5), and a trigger reset before the frame.
INSTANTIATE_TEST_SUITE_P(
    Conditions, AnimatorConditionTest,
    ::testing::Values(
        ConditionCase{"defaults satisfy nothing", [](Animator&) {}, "Idle"},
        ConditionCase{"greater is strict", [](Animator& a) { a.setFloat("Move", 0.5f); }, "Idle"},
        ConditionCase{"float greater", [](Animator& a) { a.setFloat("Move", 0.6f); }, "Fast"},
        ConditionCase{"float less", [](Animator& a) { a.setFloat("Move", -0.6f); }, "Back"},
        ConditionCase{"bool true", [](Animator& a) { a.setBool("open", true); }, "Open"},
        ConditionCase{"bool false", [](Animator& a) { a.setBool("grounded", false); }, "Air"},
        ConditionCase{"int equals", [](Animator& a) { a.setInt("Count", 3); }, "Three"},
        ConditionCase{"int not equals", [](Animator& a) { a.setInt("Count", 2); }, "NotZero"},
        ConditionCase{"trigger", [](Animator& a) { a.setTrigger("hit"); }, "Hit"},
        ConditionCase{"reset trigger",
                      [](Animator& a) {
                          // Both calls come before the frame, so the animator sees the trigger
                          // already cleared.
                          a.setTrigger("hit");
                          a.resetTrigger("hit");
                      },
                      "Idle"}));

// Follows a trigger through its use and then through a wait. The frame that enters Swing brings it
// to 0.125 s, the next to 0.25 s, and the exit is taken at the start of the third.
TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
    Animator* a = make(swingController(0.25f));
    a->setTrigger("hit");
    step(1, 0.125f);
    EXPECT_EQ(a->currentStateName(), "Swing");
    step(1, 0.125f); // the swing reaches its end
    EXPECT_EQ(a->currentStateName(), "Swing");
    step(1, 0.125f); // and leaves at exit time
    EXPECT_EQ(a->currentStateName(), "Idle");
    // One second in Idle would be ample for a leftover trigger to start another swing.
    step(8, 0.125f);
    EXPECT_EQ(a->currentStateName(), "Idle") << "one trigger, one swing";

    // A trigger that no transition of the current state uses waits for one.
    a->setTrigger("hit");
    step(1, 0.125f);
    // Swing's only transition does not use the trigger, so it stays set.
    a->setTrigger("hit"); // during the swing
    // The first frame finishes the swing and the second returns to Idle. The waiting trigger is
    // not used in that second frame, because one frame takes one transition; it acts in the next.
    step(2, 0.125f);
    EXPECT_EQ(a->currentStateName(), "Idle");
    step(1, 0.125f);
    EXPECT_EQ(a->currentStateName(), "Swing");
}

// The exit time is compared with the time reached by earlier frames. Four frames of 0.125 s bring
// Swing to 0.5 and it is still current; the fifth frame sees 0.5 and leaves.
TEST_F(AnimatorTest, ExitTimeLeavesAtTheNormalisedTimeAndWaitsForConditions) {
    AnimatorController c;
    c.boolParameters = {{"go", false}};
    c.states = {makeState("Swing", 1.f), makeState("Idle", 1.f), makeState("Spin", 0.25f, true),
                makeState("Done", 1.f)};
    c.transitions = {afterExit("Swing", "Idle", 0.5f), afterExit("Idle", "Spin", 0.5f),
                     afterExit("Spin", "Done", 2.5f)};
    // Gives the Idle to Spin transition an exit time and a condition together; both must hold.
    c.transitions[1].conditions = {when("go", "true")};
    Animator* a = make(std::move(c));

    step(4, 0.125f);
    EXPECT_EQ(a->currentStateName(), "Swing");
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.5f);
    step(1, 0.125f);
    EXPECT_EQ(a->currentStateName(), "Idle");

    step(10, 0.125f); // exit time long past, but the condition is false
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(a->normalizedTime(), 1.f) << "a non-looping state holds at its end";
    // The exit time is already behind, so the condition alone decides and the next frame leaves.
    a->setBool("go", true);
    step(1, 0.125f);
    EXPECT_EQ(a->currentStateName(), "Spin");

    // A looping state counts passes: 2.5 passes of 0.25 s is 0.625 s.
    step(3, 0.125f);
    // Spin was entered with 0.125 s on it; three more frames make 0.5 s, which is two passes of
    // 0.25 s. The count is not wrapped back to 0 at each pass, or an exit time above 1 could not
    // be reached.
    EXPECT_EQ(a->currentStateName(), "Spin");
    EXPECT_FLOAT_EQ(a->normalizedTime(), 2.f);
    step(1, 0.125f);
    EXPECT_EQ(a->currentStateName(), "Spin");
    EXPECT_FLOAT_EQ(a->normalizedTime(), 2.5f);
    step(1, 0.125f);
    EXPECT_EQ(a->currentStateName(), "Done");
}

// The any-state transition is listed last yet must win over the one from Idle when both hold. As
// "dead" stays true, it also has to be passed over while Death is current.
TEST_F(AnimatorTest, AnyStateTransitionsComeFirstAndNeverReenterTheirTarget) {
    AnimatorController c;
    c.boolParameters = {{"dead", false}};
    c.triggers = {"hit"};
    c.states = {makeState("Idle", 1.f, true), makeState("Swing", 1.f), makeState("Death", 1.f)};
    c.transitions = {go("Idle", "Swing", {when("hit", "trigger")}),
                     go(AnimationTransition::kAnyState, "Death", {when("dead", "true")})};
    Animator* a = make(std::move(c));
    a->setTrigger("hit");
    a->setBool("dead", true);
    step(1, 0.125f);
    EXPECT_EQ(a->currentStateName(), "Death");
    step(3, 0.125f);
    EXPECT_EQ(a->currentStateName(), "Death");
    // Four frames of 0.125 s in Death, counting the one that entered it. A restart each frame
    // would leave 0.125 here.
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.5f) << "a held bool must not restart the state";
}

// Update runs before the animator's step, so a trigger set there takes effect in the same frame.
// Moving the animator ahead of update would delay it by one.
TEST_F(AnimatorTest, ParametersSetInUpdateActInTheSameFrame) {
    Animator* a = make(swingController());
    auto* d = obj->addComponent<Driver>();
    d->onUpdate = [a] {
        if (a->isInState("Idle")) {
            a->setTrigger("hit");
        }
    };
    step(1, 0.02f);
    EXPECT_EQ(a->currentStateName(), "Swing");
}

// --- play and names -------------------------------------------------------

TEST_F(AnimatorTest, PlaySwitchesAtOnceAndRestarts) {
    AnimatorController c;
    c.states = {makeState("Walk", 1.f, true), makeState("Jump", 1.f)};
    // An event at time 0 shows whether each entry into the state fires it, since it lies exactly
    // at the start.
    c.states[1].events = {{"takeoff", 0.f}};
    Animator* a = make(std::move(c));
    int takeoffs = 0;
    a->addEventHandler("takeoff", [&] { ++takeoffs; });
    step(3, 0.125f);
    ASSERT_EQ(a->currentStateName(), "Walk");

    a->play("Jump");
    // Checked before any frame runs: play changes the state and resets the time inside the call
    // itself.
    EXPECT_TRUE(a->isInState("Jump"));
    EXPECT_FALSE(a->isInState("Walk"));
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.f);
    step(2, 0.125f);
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.25f);
    // One entry, one event: the second frame does not fire the event at 0 again.
    EXPECT_EQ(takeoffs, 1);

    a->play("Jump"); // the current state, from its start again
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.f);
    step(1, 0.125f);
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.125f);
    // Playing the current state counts as a new entry, so its event at 0 fires a second time.
    EXPECT_EQ(takeoffs, 2);
}

// Repeats the same mistakes for three rounds, because a script would make them every frame and
// must not fill the log. Setting and reading the same bad name share one log line.
TEST_F(AnimatorTest, UnknownNamesAreLoggedOnceAndChangeNothing) {
    AnimatorController c = swingController();
    c.floatParameters = {{"Move", 0.25f}};
    Animator* a = make(std::move(c));
    for (int i = 0; i < 3; ++i) {
        a->setFloat("Mvoe", 1.f);
        a->setTrigger("hti");
        a->play("Nowhere");
        a->setBool("Move", true); // a float, not a bool
        // Reading an unknown parameter gives 0, and reading a float as a bool gives false.
        EXPECT_EQ(a->getFloat("Mvoe"), 0.f);
        EXPECT_FALSE(a->getBool("Move"));
        step(1, 0.02f);
    }
    // The quotes are part of the searched text, so only lines that name exactly this word are
    // counted.
    EXPECT_EQ(log.count("'Mvoe'"), 1);
    EXPECT_EQ(log.count("'hti'"), 1);
    EXPECT_EQ(log.count("'Nowhere'"), 1);
    EXPECT_EQ(log.count("'Move'"), 1);
    // The rejected setBool must leave the float's own value alone.
    EXPECT_FLOAT_EQ(a->getFloat("Move"), 0.25f);
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_FALSE(a->hasParameter("Mvoe"));
}

// Each transition has one defect: an unknown parameter, a mode that does not suit a bool, a
// missing target and a missing source. None may be taken, not even as if its condition were
// absent, so the animator stays in A.
TEST_F(AnimatorTest, BadControllerDataIsWarnedAboutAndNeverTaken) {
    AnimatorController c;
    c.defaultState = "Missing";
    c.boolParameters = {{"open", false}};
    c.states = {makeState("A", 1.f), makeState("B", 1.f)};
    c.transitions = {go("A", "B", {when("opne", "true")}), go("A", "B", {when("open", "greater")}),
                     go("A", "Nowhere"), go("Elsewhere", "B")};
    Animator* a = make(std::move(c));
    // With "open" true, a "greater" condition that treated the bool as 1 against threshold 0 would
    // pass; it has to be refused for its mode.
    a->setBool("open", true);
    step(3, 0.02f);
    EXPECT_EQ(a->currentStateName(), "A") << "the first state stands in for a missing default";
    for (const char* fragment :
         {"'Missing'", "'opne'", "'greater' does not apply", "'Nowhere'", "'Elsewhere'"}) {
        EXPECT_EQ(log.count(fragment), 1) << fragment;
    }
}

// --- events -------------------------------------------------------------

struct LoopCase {
    // Length of one pass. The events sit at 0 and at half of it, so 0.5 s gives 0 and 0.25 s.
    float length;
    float dt;
    // Times dt this gives the total run. The first three rows of the table all come to 1.25 s, two
    // and a half passes of 0.5 s, with "b" due exactly at the end. The last row runs 0.5 s through
    // a 0.0625 s loop: eight passes and the "a" that opens the ninth, 17 letters.
    int frames;
    const char* expected; // a: the event at 0, b: the one half way
};

void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << "length " << c.length << ", dt " << c.dt << ", " << c.frames << " frames";
}

class AnimatorLoopEventTest : public AnimatorTest,
                              public ::testing::WithParamInterface<LoopCase> {};

// The same stretch of time must give the same event sequence whether a pass takes many frames or
// one frame covers several passes. An event that falls exactly on a frame's end belongs to that
// frame and must not be repeated by the next.
TEST_P(AnimatorLoopEventTest, FiresOncePerPassWhateverTheFrameTime) {
    const LoopCase& p = GetParam();
    AnimatorController c;
    c.states = {makeState("Walk", p.length, true)};
    // The events must come out in time order, not in list order.
    c.states[0].events = {{"b", p.length / 2.f}, {"a", 0.f}}; // listed out of order
    Animator* a = make(std::move(c));
    std::string seq;
    a->addEventHandler("a", [&] { seq += 'a'; });
    a->addEventHandler("b", [&] { seq += 'b'; });
    step(p.frames, p.dt);
    EXPECT_EQ(seq, p.expected) << "length " << p.length << " dt " << p.dt;
}

// Every row runs whole passes up to a time that lands exactly on an event.
INSTANTIATE_TEST_SUITE_P(FrameTimes, AnimatorLoopEventTest,
                         ::testing::Values(LoopCase{0.5f, 1.f / 64.f, 80, "ababab"},
                                           LoopCase{0.5f, 0.25f, 5, "ababab"},
                                           LoopCase{0.5f, 5.f / 16.f, 4, "ababab"},
                                           LoopCase{0.0625f, 0.25f, 2, "ababababababababa"}));

TEST_F(AnimatorTest, EventOfAOneShotStateFiresOnceAlsoWhenJumpedOver) {
    // The short frame approaches the events step by step. The long one passes "land" in its first
    // frame (0.3 s) and would reach 0.6 s in its second, beyond the state's end at 0.5 s.
    for (float dt : {0.05f, 0.3f}) {
        AnimatorController c;
        c.states = {makeState("Swing", 0.5f)};
        c.states[0].events = {{"land", 0.2f}, {"end", 0.5f}};
        Animator* a = make(std::move(c));
        std::string seq;
        a->addEventHandler("land", [&] { seq += 'L'; });
        a->addEventHandler("end", [&] { seq += 'E'; });
        step(1, dt);
        if (dt > 0.2f) {
            EXPECT_EQ(seq, "L") << "one frame past the event";
        }
        // Far longer than the state, so a state held at its end would show it if "end" fired more
        // than once.
        step(30, dt);
        EXPECT_EQ(seq, "LE") << "dt " << dt;
        scene.destroy(obj);
        // Destruction takes effect at the end of a frame; this one clears the object away before
        // the next round makes its own.
        step(1, dt);
    }
}

// Sets up everyone who could hear the event: a live handler, an enabled receiver, and several who
// must not hear it, namely a disabled receiver, one on another object, a removed handler and one
// whose owner was destroyed. Only the first two may appear, handler first.
TEST_F(AnimatorTest, EventsReachHandlersThenEnabledReceiversOnTheSameObject) {
    AnimatorController c;
    c.states = {makeState("Swing", 1.f)};
    c.states[0].events = {{"UseTools", 0.25f}};
    Animator* a = make(std::move(c));
    auto* on = obj->addComponent<Listener>();
    auto* off = obj->addComponent<Listener>();
    off->setEnabled(false);
    GameObject* other = scene.createObject("Other");
    // Enabled, but on another object: events are not broadcast through the scene.
    auto* elsewhere = other->addComponent<Listener>();
    auto* owner = other->addComponent<Driver>();

    std::vector<std::string> order;
    on->onEvent = [&](std::string_view) { order.push_back("receiver"); };
    a->addEventHandler("UseTools", [&] { order.push_back("handler"); });
    a->addEventHandler(
        "UseTools", [&] { order.push_back("owned"); }, owner);
    // The returned id is the only way to take this handler off again, as it was added without an
    // owner.
    const int removed = a->addEventHandler("UseTools", [&] { order.push_back("removed"); });
    a->removeEventHandler(removed);
    scene.destroy(owner);
    step(1, 0.02f); // the owner is gone at the end of this frame

    // The event lies at 0.25 s. The single frame before ended at 0.02 s, so the owner is gone well
    // before these frames reach it.
    step(15, 0.02f);
    EXPECT_EQ(order, (std::vector<std::string>{"handler", "receiver"}));
    EXPECT_TRUE(off->heard.empty());
    EXPECT_TRUE(elsewhere->heard.empty());
}

// Destroying the object from inside a callback must stop the rest of that event's listeners and
// the later event of the same frame, although destruction itself waits for the frame's end.
TEST_F(AnimatorTest, ListenerThatDestroysTheObjectEndsTheDispatch) {
    AnimatorController c;
    c.states = {makeState("Die", 1.f)};
    c.states[0].events = {{"a", 0.1f}, {"b", 0.2f}};
    for (bool byReceiver : {false, true}) {
        // The controller is copied, not moved, since both rounds need it.
        Animator* a = make(c);
        auto* first = obj->addComponent<Listener>();
        auto* second = obj->addComponent<Listener>();
        int later = 0;
        auto destroy = [this] { scene.destroy(obj); };
        if (byReceiver) {
            first->onEvent = [&](std::string_view) { destroy(); };
        } else {
            a->addEventHandler("a", destroy);
        }
        a->addEventHandler("b", [&] { ++later; });
        // Counts calls for either event, so even the second receiver of "a" must stay silent after
        // the first listener has destroyed the object.
        second->onEvent = [&](std::string_view) { ++later; };
        step(1, 0.3f); // both events lie in this frame
        EXPECT_EQ(later, 0) << (byReceiver ? "receiver" : "handler");
        EXPECT_EQ(scene.find("Thing"), nullptr);
        step(2, 0.3f);
    }
}

// The frame is long enough to pass both events, but "a" leaves Swing, so "b" no longer belongs to
// the current state.
TEST_F(AnimatorTest, HandlerThatSwitchesStateStopsTheOldStatesEvents) {
    AnimatorController c;
    c.states = {makeState("Swing", 1.f), makeState("Idle", 1.f)};
    c.states[0].events = {{"a", 0.1f}, {"b", 0.2f}};
    Animator* a = make(std::move(c));
    int bs = 0;
    a->addEventHandler("a", [&] { a->play("Idle"); });
    a->addEventHandler("b", [&] { ++bs; });
    step(1, 0.3f);
    EXPECT_EQ(a->currentStateName(), "Idle");
    // The rest of the 0.3 s frame is not spent on the new state; it starts at 0.
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.f);
    EXPECT_EQ(bs, 0);
}

// --- poses ----------------------------------------------------------------

TEST_F(AnimatorTest, KeyframesInterpolateAndAStateWithoutTracksRestoresTheRestPose) {
    AnimatorController c;
    c.boolParameters = {{"open", false}};
    c.states = {makeState("Opening", 1.f), makeState("Closed", 1.f)};
    c.states[0].motion.positionKeys = {{0.f, {0.f, 0.f, 0.f}}, {1.f, {0.f, 2.f, -4.f}}};
    c.states[0].motion.rotationKeys = {{0.f, {0.f, 0.f, 0.f}}, {1.f, {0.f, 90.f, 0.f}}};
    c.transitions = {go("Opening", "Closed", {when("open", "false")})};
    // Starts the parameter at true, so the transition that waits for false does not leave Opening
    // in the first frame.
    c.boolParameters[0].value = true;
    Animator* a = make(std::move(c));

    step(4, 0.125f);
    EXPECT_NEAR(offset().y, 1.f, 1e-5f);
    EXPECT_NEAR(offset().z, -2.f, 1e-5f);
    EXPECT_NEAR(engine::yawDegrees(obj->transform().localRotation), 30.f + 45.f, 1e-3f)
        << "the offset turns on top of the rest rotation";

    a->setBool("open", false);
    step(1, 0.125f);
    EXPECT_EQ(a->currentStateName(), "Closed");
    // An exact comparison: the rest pose is restored as it was, with no remainder of the
    // interpolation.
    EXPECT_EQ(obj->transform().localPosition, rest);
    EXPECT_NEAR(engine::yawDegrees(obj->transform().localRotation), 30.f, 1e-3f);
}

TEST_F(AnimatorTest, LoopingKeysStartOverEachPass) {
    AnimatorController c;
    c.states = {makeState("Sway", 1.f, true)};
    c.states[0].motion.positionKeys = {{0.f, {0.f, 0.f, 0.f}}, {1.f, {4.f, 0.f, 0.f}}};
    make(std::move(c));
    // Pose time wraps with the loop even though the normalised time keeps counting, so 1.25 s
    // samples the keys at 0.25 s and gives 4 * 0.25 = 1.
    step(5, 0.25f); // 1.25 s: a quarter into the second pass
    EXPECT_NEAR(offset().x, 1.f, 1e-5f);
}

TEST_F(AnimatorTest, CrossFadeBlendsLinearlyFromTheOldPose) {
    AnimatorController c;
    c.boolParameters = {{"down", false}};
    c.states = {makeState("Raised", 1.f, true), makeState("Rest", 1.f, true)};
    // A single key holds its value through the whole state, so the only change in height comes
    // from the fade.
    c.states[0].motion.positionKeys = {{0.f, {0.f, 1.f, 0.f}}};
    c.transitions = {go("Raised", "Rest", {when("down", "true")})};
    c.transitions[0].duration = 0.5f;
    Animator* a = make(std::move(c));
    step(1, 0.125f);
    EXPECT_NEAR(offset().y, 1.f, 1e-6f);

    a->setBool("down", true);
    // The frame that starts the fade already counts towards it: two frames are 0.25 s of 0.5 s, so
    // half of the old height of 1 is left. The third frame leaves a quarter and the fourth ends
    // the fade.
    step(2, 0.125f);
    EXPECT_TRUE(a->inTransition());
    // During the fade the target is already the current state.
    EXPECT_EQ(a->currentStateName(), "Rest");
    EXPECT_NEAR(offset().y, 0.5f, 1e-5f);
    step(1, 0.125f);
    EXPECT_NEAR(offset().y, 0.25f, 1e-5f);
    step(1, 0.125f);
    EXPECT_FALSE(a->inTransition());
    EXPECT_EQ(obj->transform().localPosition, rest);
}

struct BlendCase {
    // Value of the blend parameter; the table also goes outside the thresholds 0 and 1.
    float move;
    // Expected height of the bob at its crest, and its depth at the trough.
    float amplitude;
};

void PrintTo(const BlendCase& c, std::ostream* os) {
    *os << "Move " << c.move;
}

class AnimatorBlendTest : public AnimatorTest, public ::testing::WithParamInterface<BlendCase> {};

// Sorted by threshold the motions bob by 0 at 0, 0.1 at 0.5 and 0.3 at 1. Values between two
// thresholds mix those two neighbours linearly: 0.75 lies half way from 0.1 to 0.3 and gives 0.2.
TEST_P(AnimatorBlendTest, BlendStateMixesTheBobByItsParameter) {
    AnimatorController c;
    c.floatParameters = {{"Move", 0.f}};
    AnimationState s = makeState("Locomotion", 1.f, true);
    s.blendParameter = "Move";
    s.motions.resize(3);
    s.motions[0].threshold = 1.f; // listed out of order on purpose
    s.motions[0].motion.bobAmplitude = {0.f, 0.3f, 0.f};
    s.motions[0].motion.bobFrequency = 1.f;
    // Has no bob of its own, so it acts as standing still.
    s.motions[1].threshold = 0.f;
    s.motions[2].threshold = 0.5f;
    s.motions[2].motion.bobAmplitude = {0.f, 0.1f, 0.f};
    s.motions[2].motion.bobFrequency = 1.f;
    c.states = {s};
    Animator* a = make(std::move(c));
    a->setFloat("Move", GetParam().move);
    step(1, 0.25f); // the crest of a 1 Hz sine
    EXPECT_NEAR(offset().y, GetParam().amplitude, 1e-5f) << "Move " << GetParam().move;
    // Brings the time to 0.75 s, three quarters of the 1 s period.
    step(2, 0.25f); // the trough
    EXPECT_NEAR(offset().y, -GetParam().amplitude, 1e-5f) << "Move " << GetParam().move;
}

// The last two rows lie outside the thresholds and must take the nearest motion as it is: 2 gives
// 0.3 and -1 gives 0, with nothing extrapolated.
INSTANTIATE_TEST_SUITE_P(Move, AnimatorBlendTest,
                         ::testing::Values(BlendCase{0.f, 0.f}, BlendCase{0.25f, 0.05f},
                                           BlendCase{0.5f, 0.1f}, BlendCase{0.75f, 0.2f},
                                           BlendCase{1.f, 0.3f}, BlendCase{2.f, 0.3f},
                                           BlendCase{-1.f, 0.f}));

// A state held at its end shows one pose frame after frame; that pose still
// follows the blend parameter and is written over whatever moved the object.
TEST_F(AnimatorTest, AHeldPoseFollowsItsBlendParameterAndIsWrittenEveryFrame) {
    AnimatorController c;
    c.floatParameters = {{"Open", 0.f}};
    AnimationState s = makeState("Door", 0.5f);
    s.blendParameter = "Open";
    s.motions.resize(2);
    s.motions[0].threshold = 0.f;
    s.motions[0].motion.positionKeys = {{0.f, {0.f, 0.f, 0.f}}};
    s.motions[1].threshold = 1.f;
    s.motions[1].motion.positionKeys = {{0.f, {0.f, 2.f, 0.f}}};
    c.states = {s};
    Animator* a = make(std::move(c));
    // The state is 0.5 s long and does not loop, so one frame already takes it to the end. Its
    // time stands still afterwards and only the parameter can change the pose.
    step(3, 0.5f); // held at its end from the first frame on
    EXPECT_NEAR(offset().y, 0.f, 1e-6f);
    a->setFloat("Open", 0.5f);
    step(1, 0.5f);
    // Half way between the offsets 0 and 2.
    EXPECT_NEAR(offset().y, 1.f, 1e-6f);
    a->setFloat("Open", 1.f);
    step(1, 0.5f);
    EXPECT_NEAR(offset().y, 2.f, 1e-6f);

    auto* d = obj->addComponent<Driver>();
    // Pushes the object before each animator step. If an unchanged pose were skipped as already
    // written, the push would remain visible.
    d->onUpdate = [this] { obj->transform().localPosition += glm::vec3(5.f, 5.f, 0.f); };
    step(2, 0.5f);
    EXPECT_NEAR(offset().x, 0.f, 1e-6f);
    EXPECT_NEAR(offset().y, 2.f, 1e-6f);
}

// The counterpart of the held pose: with no tracks in any state the animator must leave the
// transform to others, even while it changes states. Five frames of movement by 1 must all remain.
TEST_F(AnimatorTest, ObjectWithoutTracksIsNeverMoved) {
    Animator* a = make(swingController());
    auto* d = obj->addComponent<Driver>();
    d->onUpdate = [this] { obj->transform().localPosition.x += 1.f; };
    a->setTrigger("hit");
    step(5, 0.1f);
    EXPECT_FLOAT_EQ(obj->transform().localPosition.x, rest.x + 5.f);
}

// --- parts ----------------------------------------------------------------

engine::AnimationTrack track(std::string target) {
    engine::AnimationTrack t;
    // A plain name is looked for at any depth below the object; a path such as "Body/Head" is
    // followed step by step.
    t.target = std::move(target);
    return t;
}

TEST_F(AnimatorTest, TracksMoveNamedDescendantsFromTheirRestPoses) {
    AnimatorController c;
    c.boolParameters = {{"walk", true}};
    c.states = {makeState("Walk", 1.f, true), makeState("Stay", 1.f, true)};
    engine::AnimationTrack leg = track("LegL1"); // found below Legs
    leg.rotationKeys = {{0.f, {0.f, 0.f, 0.f}}, {0.5f, {0.f, 40.f, 0.f}}, {1.f, {0.f, 0.f, 0.f}}};
    engine::AnimationTrack head = track("Body/Head");
    head.positionKeys = {{0.f, {0.f, 0.f, 0.f}}, {1.f, {0.f, 0.f, 0.4f}}};
    // The last track names no part. It must cost one warning and leave the other two working.
    c.states[0].motion.tracks = {leg, head, track("Nowhere")};
    c.transitions = {go("Walk", "Stay", {when("walk", "false")})};
    Animator* a = make(std::move(c));
    // The parts are created after the Animator was added, so its targets cannot be settled before
    // the first frame.
    GameObject* body = scene.createObject("Body", obj);
    GameObject* headObj = scene.createObject("Head", body);
    headObj->transform().localPosition = {0.f, 0.5f, 0.8f};
    GameObject* legs = scene.createObject("Legs", obj);
    GameObject* legObj = scene.createObject("LegL1", legs);
    legObj->transform().localRotation = engine::angleAxis(-10.f, {0.f, 1.f, 0.f});
    GameObject* tail = scene.createObject("Head", obj); // a later namesake, not on the path
    tail->transform().localPosition = {0.f, 0.f, -1.f};
    auto* d = obj->addComponent<Driver>();
    d->onUpdate = [this] { obj->transform().localPosition.x += 1.f; };

    // At 0.25 s the leg is half way to its key at 0.5 s, 20 of 40 degrees, and the head a quarter
    // of the way to 0.4, which is 0.1. Each is added to the part's own rest pose.
    step(5, 0.05f); // 0.25 s
    EXPECT_NEAR(engine::yawDegrees(legObj->transform().localRotation), -10.f + 20.f, 1e-3f);
    EXPECT_NEAR(headObj->transform().localPosition.z, 0.8f + 0.1f, 1e-5f);
    EXPECT_NEAR(headObj->transform().localPosition.y, 0.5f, 1e-6f);
    // A search by the last name alone could have found this one.
    EXPECT_EQ(tail->transform().localPosition, glm::vec3(0.f, 0.f, -1.f));
    EXPECT_FLOAT_EQ(obj->transform().localPosition.x, rest.x + 5.f)
        << "the object itself has no tracks and is never written";
    EXPECT_EQ(log.count("'Nowhere'"), 1);

    a->setBool("walk", false);
    step(1, 0.05f);
    EXPECT_EQ(a->currentStateName(), "Stay");
    // Stay has no tracks at all, yet it has to put back the parts that Walk moved.
    EXPECT_NEAR(engine::yawDegrees(legObj->transform().localRotation), -10.f, 1e-3f)
        << "a state without the part's track holds it at rest";
    EXPECT_EQ(headObj->transform().localPosition, glm::vec3(0.f, 0.5f, 0.8f));
    step(3, 0.05f);
    EXPECT_EQ(log.count("'Nowhere'"), 1) << "warned once";
}

// Runs a part through blending and a cross-fade in turn. The parameter at 0.5 lies half way
// between an empty motion and one that lifts the arm by 2, so the arm stands at 1.
TEST_F(AnimatorTest, PartsBlendAndCrossFadeLikeTheObject) {
    AnimatorController c;
    c.floatParameters = {{"Move", 0.5f}};
    c.boolParameters = {{"down", false}};
    AnimationState loco = makeState("Locomotion", 1.f, true);
    loco.blendParameter = "Move";
    loco.motions.resize(2);
    loco.motions[1].threshold = 1.f;
    engine::AnimationTrack arm = track("Arm");
    arm.positionKeys = {{0.f, {0.f, 2.f, 0.f}}};
    loco.motions[1].motion.tracks = {arm};
    c.states = {loco, makeState("Rest", 1.f, true)};
    c.transitions = {go("Locomotion", "Rest", {when("down", "true")})};
    c.transitions[0].duration = 0.5f;
    Animator* a = make(std::move(c));
    GameObject* armObj = scene.createObject("Arm", obj);

    step(1, 0.125f);
    EXPECT_NEAR(armObj->transform().localPosition.y, 1.f, 1e-5f) << "half way between motions";
    a->setBool("down", true);
    step(2, 0.125f); // half way through the fade
    // Two frames are 0.25 s of the 0.5 s fade, so half of the blended height of 1 remains.
    EXPECT_NEAR(armObj->transform().localPosition.y, 0.5f, 1e-5f);
    step(2, 0.125f);
    EXPECT_FALSE(a->inTransition());
    EXPECT_EQ(armObj->transform().localPosition, glm::vec3(0.f));
}

// --- time -----------------------------------------------------------------

TEST_F(AnimatorTest, TimeScaleZeroFreezesTimeEventsTransitionsAndPose) {
    AnimatorController c = swingController(1.f);
    c.states[0].motion.bobAmplitude = {0.f, 1.f, 0.f};
    c.states[0].motion.bobFrequency = 0.25f;
    c.states[0].events = {{"tick", 0.5f}};
    Animator* a = make(std::move(c));
    int ticks = 0;
    a->addEventHandler("tick", [&] { ++ticks; });
    step(2, 0.125f);
    const float t = a->normalizedTime();
    const glm::vec3 pose = obj->transform().localPosition;

    rt.time.timeScale = 0.f;
    // Set while time stands still: the trigger must be kept and not used until time runs again.
    a->setTrigger("hit");
    // At normal speed these frames would be 2.5 s, enough to pass the tick several times.
    step(20, 0.125f);
    EXPECT_FLOAT_EQ(a->normalizedTime(), t);
    EXPECT_EQ(obj->transform().localPosition, pose);
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_EQ(ticks, 0);

    rt.time.timeScale = 1.f;
    // The first running frame takes the waiting trigger.
    step(1, 0.125f);
    EXPECT_EQ(a->currentStateName(), "Swing");
}

// The state's speed, the animator's speed and the time scale multiply. The three values differ in
// where they are set, so leaving any one out changes the result.
TEST_F(AnimatorTest, SpeedsScaleTheStateTime) {
    AnimatorController c;
    c.states = {makeState("Walk", 1.f, true)};
    c.states[0].speed = 2.f;
    Animator* a = make(std::move(c));
    a->speed = 0.5f;
    rt.time.timeScale = 0.5f;
    step(4, 0.25f); // 1 s real, 0.5 s scaled, times 0.5 and 2
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.5f);
}

// --- scene data and copies -------------------------------------------------

class ToolAction : public engine::Script<ToolAction>, public engine::AnimationEventReceiver {
public:
    // Counts calls, so an event that fires twice shows as 2.
    int hits = 0;
    // The comparison adds 1 for the awaited name and 0 for any other.
    void onAnimationEvent(std::string_view name) override { hits += name == "UseTools"; }
};

// Builds from JSON what the other tests build in code, and checks it through behaviour:
// parameters, blending, an any-state transition ("*"), events, exit time and fade.
TEST_F(AnimatorTest, SceneDataDescribesTheWholeController) {
    // The component types must be registered before the scene is built, since the JSON names them
    // by text.
    engine::registerAnimationComponents(engine::ComponentRegistry::global());
    engine::ComponentRegistry::global().add<ToolAction>("AnimatorTestToolAction");
    const char* json = R"({ "objects": [ { "name": "Axe", "position": [0, 1, 0], "components": [
      { "type": "AnimatorTestToolAction" },
      { "type": "Animator", "defaultState": "Idle", "speed": 1,
        "floatParameters": [ { "name": "Move", "value": 0.5 } ],
        "boolParameters": [ { "name": "open", "value": true } ],
        "triggers": [ "hit" ],
        "states": [
          { "name": "Idle", "length": 1, "loop": true, "blendParameter": "Move",
            "motions": [ { "threshold": 0 },
                         { "threshold": 1, "bobAmplitude": [0, 0.2, 0], "bobFrequency": 1 } ] },
          { "name": "Swing", "length": 0.5,
            "rotationKeys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 0.5, "value": [-60, 0, 0] } ],
            "events": [ { "name": "UseTools", "time": 0.25 } ] } ],
        "transitions": [
          { "from": "*", "to": "Swing", "conditions": [ { "parameter": "hit", "mode": "trigger" } ] },
          { "from": "Swing", "to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0.25 } ] }
    ] } ] })";
    std::string error;
    auto doc = engine::SceneDocument::parse(json, error);
    ASSERT_TRUE(doc) << error;
    scene.registerScene(7, engine::sceneBuilder(doc));
    scene.loadNow(7);
    GameObject* axe = scene.find("Axe");
    ASSERT_NE(axe, nullptr);
    obj = axe;
    auto* a = axe->getComponent<Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->getFloat("Move"), 0.5f);
    EXPECT_TRUE(a->getBool("open"));

    const glm::vec3 base(0.f, 1.f, 0.f);
    step(1, 0.25f);
    EXPECT_EQ(a->currentStateName(), "Idle");
    // Move at 0.5 lies half way between no bob and a bob of 0.2, and 0.25 s is the crest at 1 Hz,
    // hence 0.1.
    EXPECT_NEAR(axe->transform().localPosition.y - base.y, 0.1f, 1e-5f);

    a->setTrigger("hit");
    // The first frame enters Swing and reaches the event at 0.25 s; the second reaches the swing's
    // end, where it is still current.
    step(2, 0.25f);
    EXPECT_EQ(a->currentStateName(), "Swing");
    EXPECT_EQ(axe->getComponent<ToolAction>()->hits, 1);
    // Enough for the exit and the 0.25 s fade after it; the event must not fire again on the way.
    step(4, 0.25f);
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_EQ(axe->getComponent<ToolAction>()->hits, 1);
    for (const auto& line : log.lines) {
        // An ignored or misread key would show up as a warning, so nothing above Info is accepted.
        EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
    }
}

// Two copies come from one template with the same part names. Only First is set off, so any
// movement in Second would mean that its tracks reached the wrong copy's parts.
TEST_F(AnimatorTest, SceneTracksMoveEachCopysOwnParts) {
    engine::registerAnimationComponents(engine::ComponentRegistry::global());
    const char* json = R"({ "templates": [ { "name": "Ant", "components": [
      { "type": "Animator", "triggers": [ "attack" ],
        "states": [
          { "name": "Stay", "length": 1, "loop": true },
          { "name": "Attack", "length": 1,
            "tracks": [ { "target": "Head", "rotationKeys": [ { "time": 0, "value": [0, 0, 0] },
                                                              { "time": 1, "value": [40, 0, 0] } ] },
                        { "target": "Leg", "bobAmplitude": [0, 0.5, 0], "bobFrequency": 1 } ] } ],
        "transitions": [ { "from": "Stay", "to": "Attack",
                           "conditions": [ { "parameter": "attack", "mode": "trigger" } ] } ] } ],
      "children": [ { "name": "Head", "position": [0, 0, 1] }, { "name": "Leg" } ] } ],
      "objects": [ { "copyOf": "Ant", "name": "First" }, { "copyOf": "Ant", "name": "Second" } ] })";
    std::string error;
    auto doc = engine::SceneDocument::parse(json, error);
    ASSERT_TRUE(doc) << error;
    scene.registerScene(8, engine::sceneBuilder(doc));
    scene.loadNow(8);
    GameObject* first = scene.find("First");
    GameObject* second = scene.find("Second");
    ASSERT_TRUE(first && second);
    first->getComponent<Animator>()->setTrigger("attack");
    step(1, 0.25f);
    auto pitch = [](GameObject* o) {
        // Reads the rotation about x in degrees, the axis that the Head keys turn.
        return glm::degrees(glm::eulerAngles(o->findChild("Head")->transform().localRotation).x);
    };
    // At 0.25 s the head has turned a quarter of 40 degrees, and the leg's 1 Hz bob is at its
    // crest of 0.5.
    EXPECT_NEAR(pitch(first), 10.f, 1e-3f);
    EXPECT_NEAR(first->findChild("Leg")->transform().localPosition.y, 0.5f, 1e-5f);
    // The track has only rotation keys, so the head's position from the template must survive.
    EXPECT_NEAR(first->findChild("Head")->transform().localPosition.z, 1.f, 1e-6f);
    EXPECT_NEAR(pitch(second), 0.f, 1e-4f);
    EXPECT_EQ(second->findChild("Leg")->transform().localPosition, glm::vec3(0.f));
    for (const auto& line : log.lines) {
        EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
    }
}

// A copy takes over the controller but has its own state and triggers: only a1 may leave Idle, not
// a2 or the template.
TEST_F(AnimatorTest, CopiesOfATemplatePlayOnTheirOwn) {
    AnimatorController c = swingController();
    // At time 0 the event fires in the very frame that enters Swing, so one step is enough.
    c.states[1].events = {{"swing", 0.f}};
    GameObject* t = scene.createTemplate("Ant");
    auto* ta = t->addComponent<Animator>(std::move(c));
    int templateHandlerCalls = 0;
    // Added before the copies are made, so a handler list that was copied along would show up in
    // this count.
    ta->addEventHandler("swing", [&] { ++templateHandlerCalls; });
    auto* a1 = scene.instantiate(*t)->getComponent<Animator>();
    auto* a2 = scene.instantiate(*t)->getComponent<Animator>();
    int copyHandlerCalls = 0;
    a1->addEventHandler("swing", [&] { ++copyHandlerCalls; });
    a1->setTrigger("hit");
    step(1, 0.02f);
    EXPECT_EQ(a1->currentStateName(), "Swing");
    EXPECT_EQ(a2->currentStateName(), "Idle");
    EXPECT_EQ(ta->currentStateName(), "Idle");
    EXPECT_EQ(copyHandlerCalls, 1);
    EXPECT_EQ(templateHandlerCalls, 0) << "handlers stay with the template";
}

} // namespace
