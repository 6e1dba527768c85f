/*
 * Drives a button, a slider and a scrolling list built from JSON text, feeding in mouse and touch
 * events frame by frame and reading back colours, values, offsets and sounds. Actions bound in the
 * scene data land in a test script, which writes a line to a shared list for each call, so a test
 * can compare both which actions ran and in what order. The fixture registers the component types
 * and actions first, then parses and builds the scene, and empties the shared list. Cases within a
 * test often build on the state the earlier ones left, so their order matters.
 */
#include "engine/audio/audio.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/button.h"
#include "engine/ui/outline.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_components.h"
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

namespace {

using engine::InputEvent;
using engine::MouseButton;

// Written by the bound actions and by a handler in one test. It is a global because the script's
// methods have no other way to reach the test, and it outlives a test, so the fixture's
// constructor empties it.
std::vector<std::string> g_calls;

// The target of the scene's bindings. Its methods only log, with text the tests compare exactly:
// the Buy button's first binding, with arg 4, gives "add 4", and its second gives "restock".
class UiTestShop : public engine::Script<UiTestShop> {
public:
    void add(int n) { g_calls.push_back("add " + std::to_string(n)); }
    void restock() { g_calls.push_back("restock"); }
};

// A button with three bound actions (one unknown), a slider over 0..20 that
// is 400 pixels wide, and a list of rows that scrolls, all from scene data.
// Pixels: Buy (200,200)..(400,300); slider (600,200)..(1000,240); list
// (200,400)..(600,600) with its first row (200,500)..(600,600).
const char* kScene = R"({ "objects": [
  { "name": "Hud", "components": [ { "type": "Canvas", "sortOrder": 1, "matchHeight": 1,
                                   "referenceResolution": [1920, 1080] } ],
    "children": [
    { "name": "Buy", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "sizeDelta": [300, 150], "anchoredPosition": [300, 300] },
        { "type": "Image", "color": [0.2, 0.4, 0.6, 1], "sprite": "button" },
        { "type": "Button", "onClick": [
            { "target": "Shop", "call": "UiTestShop.add", "arg": 4 },
            { "target": "Shop", "call": "UiTestShop.restock" },
            { "target": "Shop", "call": "UiTestShop.missing" } ] } ],
      "children": [
        { "name": "Caption", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
              "sizeDelta": [0, 0] },
            { "type": "Text", "text": "Buy", "fontSize": 40 },
            { "type": "Outline", "color": [1, 0, 0, 1], "distance": [2, -2] } ] } ] },
    { "name": "Sensitivity", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "sizeDelta": [600, 60], "anchoredPosition": [900, 300] },
        { "type": "Image" },
        { "type": "Slider", "minValue": 0, "maxValue": 20, "value": 5, "fill": "Fill",
          "handle": "Handle",
          "onChange": [ { "target": "Shop", "call": "UiTestShop.add", "arg": 7 } ] } ],
      "children": [
        { "name": "Fill", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1],
              "sizeDelta": [0, 0] }, { "type": "Image" } ] },
        { "name": "Handle", "components": [
            { "type": "RectTransform", "sizeDelta": [30, 60] }, { "type": "Image" } ] } ] },
    { "name": "List", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "sizeDelta": [600, 300], "anchoredPosition": [300, 600] },
        { "type": "Image" }, { "type": "Mask" },
        { "type": "ScrollView", "content": "Rows", "horizontal": false, "vertical": true,
          "wheelStep": 30 } ],
      "children": [
        { "name": "Rows", "components": [
            { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0, 1],
              "sizeDelta": [0, 900] } ],
          "children": [
            { "name": "Row0", "components": [
                { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                  "pivot": [0, 1], "sizeDelta": [0, 150] },
                { "type": "Image" },
                { "type": "Button", "onClick": [
                    { "target": "Shop", "call": "UiTestShop.add", "arg": 100 } ] } ] } ] } ] } ] },
  { "name": "Shop", "components": [ { "type": "Image" }, { "type": "UiTestShop" } ] }
] })";

// Builds a fresh scene from kScene for every test, on top of the runtime, log and pointers that
// UiFixture supplies. Changes to components therefore stay within one test, while the registries
// and g_calls are shared by the whole program.
class Widgets : public UiFixture {
protected:
    Widgets() {
        // Types and actions are looked up by the names written in the scene data, so they are
        // registered before it is parsed and built. UiTestShop.missing is deliberately left out,
        // so that one binding has nothing to run.
        engine::registerUiComponents(engine::ComponentRegistry::global());
        engine::ComponentRegistry::global().add<UiTestShop>("UiTestShop");
        engine::ActionRegistry::global().add("UiTestShop.add", &UiTestShop::add);
        engine::ActionRegistry::global().add("UiTestShop.restock", &UiTestShop::restock);
        g_calls.clear();
        std::string error;
        auto doc = engine::SceneDocument::parse(kScene, error);
        EXPECT_TRUE(doc) << error;
        if (doc) {
            // The batch spans the whole build and ends with this block, so it is closed before the
            // log is checked and before a test body looks at the scene.
            engine::Scene::Batch batch(rt.scene);
            doc->build(rt.scene);
        }
        EXPECT_FALSE(log.contains("scene:")) << "the scene data should read cleanly";
    }
    // Gives null both when the object is missing and when it lacks the component. Many tests use
    // the result without a check, so a name changed in kScene has to be changed in the tests as
    // well.
    template <class T> T* get(const char* name) {
        engine::GameObject* o = rt.scene.find(name);
        return o ? o->getComponent<T>() : nullptr;
    }
    // The move comes before the press in the same frame, so the press lands at the new place. The
    // release gets a frame of its own, which lets the widget pass through its held state.
    void tap(glm::vec2 at, MouseButton b = MouseButton::Left) {
        frame({InputEvent::mouseMove(at), InputEvent::mouseDown(b)});
        frame({InputEvent::mouseUp(b)});
    }
};

TEST_F(Widgets, SceneDataFillsEveryInterfaceComponent) {
    auto* hud = get<engine::Canvas>("Hud");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->sortOrder, 1);
    auto* caption = get<engine::Text>("Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text, "Buy");
    // The scene data does not set this, so false is the default for a text. It is what lets a
    // press on the caption reach the button behind it.
    EXPECT_FALSE(caption->raycastTarget);
    auto* outline = get<engine::Outline>("Caption");
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(outline->distance, glm::vec2(2, -2));
    EXPECT_EQ(get<engine::Image>("Buy")->sprite, "button");
    auto* button = get<engine::Button>("Buy");
    // The unknown action still counts here: reading the scene keeps the binding, and it only fails
    // to run.
    ASSERT_EQ(button->onClick.size(), 3u);
    EXPECT_EQ(button->onClick[0].arg, 4);
    // Shop comes after Hud in the scene data, so this also checks that a binding can name an
    // object that is listed later.
    EXPECT_EQ(button->onClick[0].target.get(), rt.scene.find("Shop"));
    auto* list = get<engine::ScrollView>("List");
    EXPECT_EQ(list->content.get(), get<engine::RectTransform>("Rows"));
    EXPECT_EQ(list->wheelStep, 30.f);
    auto* slider = get<engine::Slider>("Sensitivity");
    EXPECT_EQ(slider->maxValue(), 20.f);
    EXPECT_EQ(slider->value(), 5.f);
    EXPECT_EQ(slider->handle.get(), get<engine::RectTransform>("Handle"));
    // The fill and the handle stand at the value from the start.
    EXPECT_EQ(get<engine::RectTransform>("Fill")->anchorMax.x, 0.25f);
    EXPECT_EQ(get<engine::RectTransform>("Handle")->anchorMin.x, 0.25f);
    auto* buy = get<engine::RectTransform>("Buy");
    // The canvas shows 300 units as 200 pixels, so the right edge at 300 + 300 = 600 units falls
    // on pixel 400.
    EXPECT_NEAR(buy->screenRect().max.x, 400.f, 1e-3f);
}

// The cases share one button and run in the order listed. The caption stays a raycast target after
// the fifth case, and the button stays off after the last, so a new case that needs a working
// button belongs before that one.
TEST_F(Widgets, AClickRunsTheBoundActionsWithTheirArgumentsThenTheHandlers) {
    auto* button = get<engine::Button>("Buy");
    button->clickHandlers.push_back([] { g_calls.push_back("handler"); });
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> calls;
    };
    // Bindings run in the order of the scene data, the unknown third one is passed over, and
    // handlers added in code come last.
    const std::vector<std::string> click = {"add 4", "restock", "handler"};
    const Case cases[] = {
        {"tap on the label, which lets presses through",
         [&] {
             tap({250, 250});
         },
         click},
        {"released off the button",
         [&] {
             frame({InputEvent::mouseMove({300, 250}), InputEvent::mouseDown(MouseButton::Left)});
             frame({InputEvent::mouseMove({700, 700}), InputEvent::mouseUp(MouseButton::Left)});
         },
         {}},
        {"the right button",
         [&] {
             tap({300, 250}, MouseButton::Right);
         },
         {}},
        {"a touch",
         [&] {
             // The point is 10 pixels inside the button's upper right corner at (400,300), so it
             // is still a hit.
             frame({InputEvent::touchDown(0, {390, 290})});
             frame({InputEvent::touchUp(0)});
         },
         click},
        {"the label made a target: the click bubbles to the button",
         [&] {
             get<engine::Text>("Caption")->raycastTarget = true;
             tap({250, 250});
         },
         click},
        {"the button switched off",
         [&] {
             button->setEnabled(false);
             tap({250, 250});
         },
         {}},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        c.act();
        EXPECT_EQ(g_calls, c.calls) << c.what;
    }
    // Three of the cases click the button, yet the unknown name is logged a single time, not once
    // per click.
    EXPECT_EQ(log.count("no action named 'UiTestShop.missing'"), 1);
}

TEST_F(Widgets, AHeldButtonDarkensUntilReleasedAndAClickThatDoesSomethingIsHeard) {
    engine::SilentAudio sound;
    rt.services.audio = &sound;
    auto* image = get<engine::Image>("Buy");
    auto* button = get<engine::Button>("Buy");
    const glm::vec4 rest = image->color;
    // Holding scales red, green and blue by 0.75 and leaves alpha alone: (0.2, 0.4, 0.6, 1)
    // becomes (0.15, 0.3, 0.45, 1). The comparisons below are exact, so the product is formed here
    // with the same factor.
    const glm::vec4 held(glm::vec3(rest) * 0.75f, rest.a);
    struct Case {
        const char* what;
        glm::vec2 releaseAt;
        MouseButton mouse;
        glm::vec4 whileHeld;
        int clicks;
    };
    const Case cases[] = {
        {"a click", {300, 250}, MouseButton::Left, held, 1},
        {"released off the button: no click, still undone", {700, 700}, MouseButton::Left, held, 0},
        {"the right button does not press it", {300, 250}, MouseButton::Right, rest, 0},
    };
    for (const Case& c : cases) {
        sound.requests.clear();
        frame({InputEvent::mouseMove({300, 250}), InputEvent::mouseDown(c.mouse)});
        EXPECT_EQ(image->color, c.whileHeld) << c.what;
        // The expected colour also tells whether the button should count as pressed: a case that
        // expects the held colour expects a press, and one that expects the rest colour does not.
        EXPECT_EQ(button->pressed(), c.whileHeld == held) << c.what;
        frame({InputEvent::mouseMove(c.releaseAt), InputEvent::mouseUp(c.mouse)});
        EXPECT_EQ(image->color, rest) << c.what;
        EXPECT_FALSE(button->pressed()) << c.what;
        EXPECT_EQ(sound.count("click"), c.clicks) << c.what;
    }

    // Hidden while held, it comes back at rest; a recolour made while it was
    // held is kept.
    frame({InputEvent::mouseMove({300, 250}), InputEvent::mouseDown(MouseButton::Left)});
    // The colour is checked with no frame in between, so hiding the button has to undo the
    // darkening at once and not at its next update.
    button->gameObject().setActive(false);
    EXPECT_EQ(image->color, rest);
    button->gameObject().setActive(true);
    // Ends the press that began before the button was hidden, so the next mouseDown starts a new
    // one.
    frame({InputEvent::mouseUp(MouseButton::Left)});
    frame({InputEvent::mouseMove({300, 250}), InputEvent::mouseDown(MouseButton::Left)});
    // The release must not blindly write back the colour saved at the press, or a change made by
    // other code in the meantime would be lost.
    image->color = {1.f, 0.f, 0.f, 1.f};
    frame({InputEvent::mouseUp(MouseButton::Left)});
    EXPECT_EQ(image->color, glm::vec4(1.f, 0.f, 0.f, 1.f));

    // A button with nothing to do is silent.
    button->onClick.clear();
    sound.requests.clear();
    tap({300, 250});
    EXPECT_EQ(sound.count("click"), 0);
    // The audio object is local to this test, so the runtime's pointer to it is cleared before it
    // goes out of scope.
    rt.services.audio = nullptr;
}

// The track runs from pixel 600 to 1000 for values 0 to 20, so 20 pixels are one unit. The touch
// at 800 gives (800 - 600) / 20 = 10.
TEST_F(Widgets, DraggingTheSliderSetsAClampedValueAndNotifies) {
    auto* slider = get<engine::Slider>("Sensitivity");
    std::vector<float> seen;
    slider->onValueChanged = [&](float v) { seen.push_back(v); };
    frame({InputEvent::touchDown(0, {800, 220})});  // the middle: 10
    frame({InputEvent::touchMove(0, {900, 220})});  // 15
    frame({InputEvent::touchMove(0, {1200, 300})}); // past the end, and off it: 20
    frame({InputEvent::touchMove(0, {1300, 300})}); // still 20: no news
    frame({InputEvent::touchMove(0, {100, 220})});  // past the start: 0
    frame({InputEvent::touchUp(0)});
    EXPECT_EQ(seen, (std::vector<float>{10.f, 15.f, 20.f, 0.f}));
    // The binding passes its fixed argument 7, not the slider's value. Five touches led to four
    // changes, so it ran four times.
    EXPECT_EQ(g_calls, (std::vector<std::string>(4, "add 7"))); // the bound action each time
    EXPECT_EQ(get<engine::RectTransform>("Fill")->anchorMax.x, 0.f);

    // The handle now sits on the left end (590..610 pixels); pressing it
    // bubbles to the slider, and dragging it moves the value.
    frame({InputEvent::touchDown(0, {605, 220})});
    // The pressed object is the handle that was hit, even though the slider above it in the tree
    // takes the drag.
    EXPECT_EQ(pointers.pressedObject(0), rt.scene.find("Handle"));
    // The value follows the pointer's place on the track, not the handle's centre: (605 - 600) /
    // 20 = 0.25.
    EXPECT_NEAR(slider->value(), 0.25f, 1e-5f);
    frame({InputEvent::touchMove(0, {700, 220})});
    EXPECT_NEAR(slider->value(), 5.f, 1e-5f);
    EXPECT_NEAR(get<engine::RectTransform>("Handle")->anchorMin.x, 0.25f, 1e-6f);
    frame({InputEvent::touchUp(0)});

    seen.clear();
    // With the left button this press would set 15, so an empty list shows that the right button
    // was ignored both on the press and on the move.
    frame({InputEvent::mouseMove({900, 220}), InputEvent::mouseDown(MouseButton::Right)});
    frame({InputEvent::mouseMove({950, 220})});
    EXPECT_TRUE(seen.empty()) << "only touches and the left button work sliders";
}

TEST_F(Widgets, TheListScrollsByDragsOnItsRowsWithinItsContentUnlessScrollingIsOff) {
    auto* rows = get<engine::RectTransform>("Rows");
    auto* list = get<engine::ScrollView>("List");
    // The first height is where the finger goes down, and each further one is a move in a frame of
    // its own; the list must not be empty. The content keeps its offset between calls, so each
    // result below starts from the one before.
    auto drag = [&](std::vector<float> ys) {
        frame({InputEvent::touchDown(0, {400, ys.front()})});
        for (std::size_t i = 1; i < ys.size(); ++i) {
            frame({InputEvent::touchMove(0, {400, ys[i]})});
        }
        frame({InputEvent::touchUp(0)});
        return rows->anchoredPosition.y;
    };
    // 20 pixels are 30 units; the content is 900 units in a 300-unit view.
    // The finger lifts over the row it pressed, which moved along with it.
    EXPECT_NEAR(drag({550, 570}), 30.f, 1e-3f);
    EXPECT_TRUE(g_calls.empty()) << "a row that scrolled the list is not clicked";
    EXPECT_NEAR(drag({550, 2000}), 600.f, 1e-3f);  // the bottom of the content reached
    // From 600, the 450 pixels down are 675 units, which would overshoot the top. The further move
    // to 50 then checks that the offset stays at 0.
    EXPECT_NEAR(drag({550, 100, 50}), 0.f, 1e-3f); // back to the top, no further
    // 30 pixels are 45 units. The repeated height is a move over no distance and must add nothing.
    EXPECT_NEAR(drag({550, 580, 580}), 45.f, 1e-3f);

    list->setEnabled(false);
    EXPECT_NEAR(drag({550, 600, 700}), 45.f, 1e-3f);
    // Switched off in the middle of a drag: the rest of it does nothing.
    list->setEnabled(true);
    frame({InputEvent::touchDown(0, {400, 500})});
    // 20 pixels add 30 units to the 45 left from before, giving the 75 checked below. The later
    // move to 560 would add 60 more if the disabled list still followed the finger.
    frame({InputEvent::touchMove(0, {400, 520})});
    list->setEnabled(false);
    frame({InputEvent::touchMove(0, {400, 560})});
    frame({InputEvent::touchUp(0)});
    EXPECT_NEAR(rows->anchoredPosition.y, 75.f, 1e-3f);

    list->setEnabled(true);
    // Two notches at a wheelStep of 30 are 60 units, added to 75. A negative notch count moves
    // down the list, which raises the offset.
    frame({InputEvent::mouseMove({300, 450}), InputEvent::scroll({0, -2})});
    EXPECT_NEAR(rows->anchoredPosition.y, 135.f, 1e-3f); // two wheel steps down the list

    // A row tapped without moving is clicked.
    g_calls.clear();
    // At 135 units, or 90 pixels, the first row would lie at 590..690 and the tap at 550 would
    // miss it, so the content is put back at the top.
    rows->anchoredPosition.y = 0.f;
    tap({400, 550});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"add 100"}));
}

} // namespace
