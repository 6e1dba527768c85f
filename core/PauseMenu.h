#pragma once
// The pause menu: Resume, Settings, Controls and Quit, over a world that
// stands still. It opens from the HUD's pause button, Escape or the back key
// and saves as it opens, so that a player who leaves from here (or whose
// phone kills the game meanwhile) loses nothing.
//
// What Escape and the back key do, front-most first (look mode has already
// taken them in the window before the game sees them):
//   1. The front-most shown layer is asked first: the controls list closes,
//      the menu resumes, a panel with one of `closers` on it is closed by
//      that button (the settings, a shop, a message, the inventory).
//   2. A modal layer without a closer keeps the key: the ad overlay closes
//      itself, and the death and stage panels want an answer.
//   3. Layers that are not modal and hold no shown closer let it pass on to
//      the ones behind; when nothing takes it, the menu opens.
// A key that arrives in a frame whose front modal layer changed before this
// script's step (an ad that closed itself on it) is not taken a second time.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <vector>

namespace engine {
class Button;
}

class PauseMenu : public engine::Script<PauseMenu> {
public:
    engine::Ref<engine::GameObject> menu;          // a modal layer
    engine::Ref<engine::GameObject> controlsPanel; // a modal layer in front of the menu
    // The close buttons of the panels Escape closes.
    std::vector<engine::Ref<engine::Button>> closers;

    void fields(engine::FieldVisitor& v) override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

    // Button handlers.
    void Open();
    void Resume();
    void OpenControls();
    void CloseControls();
    void Quit();

    // What Escape and the back key do (see above).
    void Back();
    bool IsOpen() const { return m_open; }

private:
    void SaveNow();

    bool m_open = false;
    float m_timeScale = 1.f;                      // what the world ran at before the menu opened
    engine::Ref<engine::GameObject> m_frontModal; // at the end of the last frame
};
