// The keys behind a modal panel: held back while it is up, let go when it
// opens, and passed on again once it closes; Escape and the back key, which
// close panels, always pass.
#include "app/ModalKeyGate.h"
#include "app/SdlInput.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

namespace {

using engine::InputEvent;
using engine::Key;

TEST(ModalKeyGate, KeysPassOnlyWhileNoModalPanelIsUp) {
    engine::Runtime rt;
    engine::ScriptedInput source;
    ModalKeyGate gate(rt);
    gate.setSource(&source);
    engine::InputSystem input(&gate);
    rt.addSystem(&input);
    engine::GameObject* hud = rt.scene.createObject("Hud");
    hud->addComponent<engine::Canvas>();
    engine::GameObject* panel = rt.scene.createObject("Panel", hud);
    panel->addComponent<engine::RectTransform>();
    panel->addComponent<engine::Canvas>()->modal = true;
    panel->setActive(false);

    struct Step {
        const char* what;
        std::vector<InputEvent> events;
        bool panelUp;
        bool tabPressed, wHeld, spaceReleased, escapePressed = false, backPressed = false;
    };
    const Step steps[] = {
        {"walking", {InputEvent::keyDown(Key::W)}, false, false, true, false},
        {"the panel opens: W is let go", {}, true, false, false, false},
        {"Tab under the panel", {InputEvent::keyDown(Key::Tab)}, true, false, false, false},
        {"W under the panel", {InputEvent::keyDown(Key::W)}, true, false, false, false},
        {"a release under the panel", {InputEvent::keyUp(Key::Space)}, true, false, false, true},
        {"Escape closes panels",
         {InputEvent::keyDown(Key::Escape)},
         true,
         false,
         false,
         false,
         true},
        {"so does the back key",
         {InputEvent::keyDown(Key::Back)},
         true,
         false,
         false,
         false,
         false,
         true},
        {"the panel closes", {InputEvent::keyDown(Key::Tab)}, false, true, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        panel->setActive(s.panelUp);
        for (const InputEvent& e : s.events) {
            source.next(e);
        }
        if (std::string(s.what) == "a release under the panel") {
            // Space went down just before the panel opened.
            panel->setActive(false);
            source.next(InputEvent::keyDown(Key::Space));
            rt.frame(1.f / 60.f);
            panel->setActive(true);
        }
        rt.frame(1.f / 60.f);
        EXPECT_EQ(rt.input.keyPressed(Key::Tab), s.tabPressed);
        EXPECT_EQ(rt.input.keyHeld(Key::W), s.wHeld);
        EXPECT_EQ(rt.input.keyPressed(Key::Escape), s.escapePressed);
        EXPECT_EQ(rt.input.keyPressed(Key::Back), s.backPressed);
        if (s.spaceReleased) {
            EXPECT_FALSE(rt.input.keyHeld(Key::Space));
        }
    }
}

// A phone's back button arrives from SDL as its AC Back key; replays name it.
TEST(ModalKeyGate, ThePhonesBackButtonIsTheBackKey) {
    EXPECT_EQ(keyFromScancode(270), Key::Back); // SDL_SCANCODE_AC_BACK
    EXPECT_EQ(engine::keyName(Key::Back), "Back");
    EXPECT_EQ(engine::keyFromName("back"), Key::Back);
}

} // namespace
