#include "ui/ui_fixture.h"

#include "engine/ui/ui_tree.h"

#include <gtest/gtest.h>

namespace {

using engine::InputEvent;
using engine::MouseButton;

class Pointers : public UiFixture {
protected:
    // A full-screen look area behind a pad (pixels 200..400) with a knob
    // (250..350) that has no handler of its own, and a cover (800..1000 x
    // 200..400) that handles nothing but hides the look area behind it.
    Pointers() {
        look = logged(box("Look", nullptr, 0, 0, 1920, 1080));
        pad = logged(box("Pad", nullptr, 300, 300, 300, 300));
        knob = box("Knob", pad, 75, 75, 150, 150);
        cover = box("Cover", nullptr, 1200, 300, 300, 300);
    }
    engine::GameObject* logged(engine::GameObject* o) {
        o->addComponent<PointerLog>()->out = &events;
        return o;
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }

    std::vector<std::string> events;
    engine::GameObject *look, *pad, *knob, *cover;
};

TEST_F(Pointers, APressGoesToTheFrontMostTargetOrBubblesToItsNearestHandler) {
    struct Case {
        glm::vec2 at;
        const char* hit;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {{300, 300}, "Knob", {"Pad down -1 300,300", "Pad up -1 300,300 from 300,300"}},
        {{210, 390}, "Pad", {"Pad down -1 210,390", "Pad up -1 210,390 from 210,390"}},
        {{900, 300}, "Cover", {}}, // covered: the look area behind gets nothing
        {{600, 600}, "Look", {"Look down -1 600,600", "Look up -1 600,600 from 600,600"}},
        {{-5, 300}, nullptr, {}}, // off the canvas
    };
    for (const Case& c : cases) {
        frame({InputEvent::mouseMove(c.at), InputEvent::mouseDown(MouseButton::Left)});
        engine::GameObject* pressed = pointers.pressedObject(engine::kLeftMousePointer);
        EXPECT_EQ(pressed ? pressed->name() : std::string("none"), c.hit ? c.hit : "none");
        frame({InputEvent::mouseUp(MouseButton::Left)});
        EXPECT_EQ(pointers.pressedObject(engine::kLeftMousePointer), nullptr);
        EXPECT_EQ(take(), c.seen) << c.at.x << "," << c.at.y;
    }
}

TEST_F(Pointers, DragsAndTheReleaseFollowThePressedElementAfterThePointerLeavesIt) {
    frame({InputEvent::touchDown(0, {300, 300})});
    frame({InputEvent::touchMove(0, {500, 300})}); // off the pad, over the look area
    frame();                                       // no movement, no drag
    frame({InputEvent::touchMove(0, {850, 350})}); // over the cover
    frame({InputEvent::touchUp(0)});
    frame({InputEvent::touchMove(0, {10, 10})}); // nothing is down any more
    // Touch 0 also works the mouse for scripts, but is routed once, as a touch.
    EXPECT_EQ(take(), (std::vector<std::string>{
                          "Pad down 0 300,300",
                          "Pad drag 0 500,300 by 200,0 from 300,300",
                          "Pad drag 0 850,350 by 350,50 from 300,300",
                          "Pad up 0 850,350 from 300,300",
                      }));
}

TEST_F(Pointers, TheMouseAndTwoTouchesAreRoutedIndependently) {
    frame({InputEvent::mouseMove({600, 600}), InputEvent::mouseDown(MouseButton::Left),
           InputEvent::touchDown(1, {700, 100}), InputEvent::touchDown(0, {250, 250})});
    EXPECT_EQ(take(), (std::vector<std::string>{"Pad down 0 250,250", "Look down 1 700,100",
                                                "Look down -1 600,600"}));
    frame({InputEvent::touchMove(1, {710, 90}), InputEvent::mouseMove({630, 600})});
    EXPECT_EQ(take(), (std::vector<std::string>{"Look drag 1 710,90 by 10,-10 from 700,100",
                                                "Look drag -1 630,600 by 30,0 from 600,600"}));
    // Touch 0 moves onto the look area and lifts there: its release is the pad's.
    frame({InputEvent::touchMove(0, {650, 650}), InputEvent::touchUp(0),
           InputEvent::mouseDown(MouseButton::Right)});
    EXPECT_EQ(take(),
              (std::vector<std::string>{"Pad drag 0 650,650 by 400,400 from 250,250",
                                        "Pad up 0 650,650 from 250,250", "Look down -2 630,600"}));
    frame({InputEvent::touchUp(1), InputEvent::mouseUp(MouseButton::Left),
           InputEvent::mouseUp(MouseButton::Right)});
    EXPECT_EQ(take(), (std::vector<std::string>{"Look up 1 710,90 from 700,100",
                                                "Look up -1 630,600 from 600,600",
                                                "Look up -2 630,600 from 630,600"}));
}

TEST_F(Pointers, AnImageThatIsNoTargetLetsPressesThroughUntilItBecomesOne) {
    // The run field sits on the look area; it takes presses only while asked.
    engine::GameObject* field = logged(box("RunField", nullptr, 900, 600, 300, 300));
    auto* image = field->getComponent<engine::Image>();
    image->raycastTarget = false;
    auto tap = [&] {
        // Pressed and released inside one frame: both are delivered.
        frame({InputEvent::mouseMove({700, 500}), InputEvent::mouseDown(MouseButton::Left),
               InputEvent::mouseUp(MouseButton::Left)});
        std::vector<std::string> seen = take();
        return seen.empty() ? std::string("nobody")
                            : seen.front().substr(0, seen.front().find(' '));
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* receiver;
    };
    const Step steps[] = {
        {"not a target", [] {}, "Look"},
        {"made a target", [&] { image->raycastTarget = true; }, "RunField"},
        {"image switched off", [&] { image->setEnabled(false); }, "Look"},
        {"image back on", [&] { image->setEnabled(true); }, "RunField"},
        {"handler switched off: the image still covers",
         [&] { field->getComponent<PointerLog>()->setEnabled(false); }, "nobody"},
        {"hidden", [&] { field->setActive(false); }, "Look"},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(tap(), s.receiver) << s.what;
    }
}

TEST_F(Pointers, APressedElementThatIsHiddenOrDestroyedGetsNoMoreEvents) {
    frame({InputEvent::touchDown(0, {300, 300}), InputEvent::touchDown(1, {600, 600})});
    take();
    pad->setActive(false);
    rt.scene.destroy(look);
    frame({InputEvent::touchMove(0, {320, 300}), InputEvent::touchMove(1, {620, 600})});
    frame({InputEvent::touchUp(0), InputEvent::touchUp(1)});
    EXPECT_TRUE(take().empty());
}

// A panel nested in the HUD can be a layer of its own: in front of a whole
// later canvas, or modal, when it takes every press on the screen.
TEST_F(Pointers, LayersAreHitInTheirSortOrderAndAModalOneTakesEveryPress) {
    engine::GameObject* top = rt.scene.createObject("Top");
    top->addComponent<engine::Canvas>()->sortOrder = 5;
    logged(box("Banner", top, 0, 900, 1920, 180)); // pixels y 600..720
    // A panel under the first canvas, placed by its own rectangle there.
    engine::GameObject* panel = logged(box("Panel", nullptr, 600, 600, 600, 450));
    auto* layer = panel->addComponent<engine::Canvas>();
    logged(box("PanelButton", panel, 100, 100, 200, 100)); // pixels 467..600 x 467..533
    auto hitAt = [&](glm::vec2 p) {
        const std::vector<engine::GameObject*> hits = engine::raycastUi(rt.scene, p);
        return hits.empty() ? std::string("none") : hits.front()->name();
    };
    frame();
    EXPECT_EQ(hitAt({500, 650}), "Banner") << "an ordinary nested canvas is part of the HUD";
    EXPECT_EQ(hitAt({500, 500}), "PanelButton");

    layer->overrideSorting = true;
    layer->sortOrder = 9;
    frame();
    EXPECT_EQ(hitAt({500, 650}), "Panel") << "the layer is in front of the later canvas";
    EXPECT_EQ(hitAt({500, 500}), "PanelButton");
    EXPECT_EQ(hitAt({300, 300}), "Knob") << "outside it, what lies behind is hit";

    layer->modal = true;
    frame();
    struct Case {
        glm::vec2 at;
        const char* hit;
    };
    const Case cases[] = {
        {{500, 500}, "PanelButton"}, {{500, 650}, "Panel"}, {{300, 300}, "Panel"},
        {{900, 300}, "Panel"},       {{10, 700}, "Panel"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hitAt(c.at), c.hit) << c.at.x << "," << c.at.y;
        frame({InputEvent::mouseMove(c.at), InputEvent::mouseDown(MouseButton::Left)});
        frame({InputEvent::mouseUp(MouseButton::Left)});
        const std::vector<std::string> seen = take();
        ASSERT_EQ(seen.size(), 2u) << c.at.x << "," << c.at.y;
        EXPECT_EQ(seen[0].substr(0, seen[0].find(' ')), c.hit) << "nothing behind it reacts";
    }
    EXPECT_TRUE(engine::Canvas::modalShown(rt.scene));

    // Sorted below the banner's canvas, the modal layer still holds what lies
    // under it, but the banner in front of it is hit.
    layer->sortOrder = 1;
    frame();
    EXPECT_EQ(hitAt({500, 650}), "Banner");
    EXPECT_EQ(hitAt({300, 300}), "Panel");

    panel->setActive(false);
    frame();
    EXPECT_FALSE(engine::Canvas::modalShown(rt.scene));
    EXPECT_EQ(hitAt({300, 300}), "Knob");
}

} // namespace
