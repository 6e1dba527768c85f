#include "core/PauseMenu.h"

#include "core/SaveSystem.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/text/records.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"

#include <algorithm>

namespace {

// The canvas an object is drawn and hit with: its nearest layer, else the
// outermost canvas above it.
const engine::Canvas* drawnWith(const engine::GameObject& o) {
    const engine::Canvas* outer = nullptr;
    for (const engine::GameObject* p = &o; p; p = p->parent()) {
        if (const auto* c = p->getComponent<engine::Canvas>()) {
            if (c->drawsAsLayer()) {
                return c;
            }
            outer = c;
        }
    }
    return outer;
}

bool shown(const engine::Canvas& c) {
    return c.isActiveAndEnabled() && !c.gameObject().destroyPending();
}

engine::GameObject* frontModal() {
    const std::vector<engine::Canvas*> layers = engine::Canvas::roots(engine::scene());
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if ((*it)->modal && shown(**it)) {
            return &(*it)->gameObject();
        }
    }
    return nullptr;
}

void setShown(const engine::Ref<engine::GameObject>& o, bool on) {
    if (o) {
        o->setActive(on);
    }
}

} // namespace

void PauseMenu::fields(engine::FieldVisitor& v) {
    v.field("menu", menu);
    v.field("controlsPanel", controlsPanel);
    v.field("closers", closers);
}

void PauseMenu::update() {
    const engine::Input& in = engine::input();
    if (!in.keyPressed(engine::Key::Escape) && !in.keyPressed(engine::Key::Back)) {
        return;
    }
    if (frontModal() != m_frontModal.get()) {
        return; // taken already this frame by the layer that was in front
    }
    Back();
}

void PauseMenu::lateUpdate() {
    m_frontModal = frontModal();
}

void PauseMenu::onDestroy() {
    // A scene that goes away under the menu must not leave the world frozen;
    // a runtime that is going away itself needs nothing.
    engine::Runtime* rt = engine::Runtime::current();
    if (m_open && rt && &rt->scene == &gameObject().scene()) {
        rt->time.timeScale = m_timeScale;
    }
}

void PauseMenu::Back() {
    const std::vector<engine::Canvas*> layers = engine::Canvas::roots(engine::scene());
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const engine::Canvas& layer = **it;
        if (!shown(layer)) {
            continue;
        }
        const engine::GameObject* o = &layer.gameObject();
        if (o == controlsPanel.get()) {
            CloseControls();
            return;
        }
        if (o == menu.get()) {
            Resume();
            return;
        }
        for (const engine::Ref<engine::Button>& closer : closers) {
            engine::Button* b = closer.get();
            if (b && b->isActiveAndEnabled() && drawnWith(b->gameObject()) == &layer) {
                b->click();
                return;
            }
        }
        if (layer.modal) {
            return;
        }
    }
    Open();
}

void PauseMenu::Open() {
    if (m_open || !menu) {
        return;
    }
    m_open = true;
    m_timeScale = engine::time().timeScale;
    engine::time().timeScale = 0.f;
    setShown(controlsPanel, false);
    setShown(menu, true);
    SaveNow();
}

void PauseMenu::Resume() {
    if (!m_open) {
        return;
    }
    m_open = false;
    setShown(controlsPanel, false);
    setShown(menu, false);
    engine::time().timeScale = m_timeScale;
}

void PauseMenu::OpenControls() {
    setShown(controlsPanel, true);
}

void PauseMenu::CloseControls() {
    setShown(controlsPanel, false);
}

void PauseMenu::Quit() {
    engine::log("Pause: quit");
    engine::runtime().requestQuit();
}

// Most of the game is in the store the moment it changes; what is not yet
// (where the body has got to since its last step, where loose things have
// rolled) is written now, and the store commits at the end of this frame.
void PauseMenu::SaveNow() {
    SaveSystem* save = SaveSystem::instance.get();
    if (!save) {
        return;
    }
    if (const engine::GameObject* player = save->playerTransform.get()) {
        const glm::vec3 p = player->transform().localPosition;
        engine::store().setText("PlayerPosition",
                                engine::records::joinFloats({p.x, p.y, p.z}, '/'));
    }
    save->SaveInventory();
    save->SaveLoose();
    SaveSystem::ClearBuildPull();
    save->Save_LootBox();
    engine::log("Pause: saved");
}
