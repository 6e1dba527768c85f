#include "movement/RunField.h"

#include "engine/scene/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"
#include "engine/ui/rect_transform.h"

namespace Pello {

bool RunField::inRunField = false;

void RunField::awake() {
    inRunField = false; // off at every load
    fieldRectTransform = gameObject().getComponent<engine::RectTransform>();
    runFieldOutline = gameObject().getComponent<engine::Outline>();
    ShowOutline(false); // no lock before the first drag
}

// The lock also ends without a release here (sitting down clears it).
void RunField::update() {
    if (!inRunField) {
        ShowOutline(false);
    }
}

void RunField::ShowOutline(bool shown) {
    if (runFieldOutline) {
        runFieldOutline->setEnabled(shown);
    }
}

void RunField::OnDrag(const engine::PointerEvent& e) {
    // A screen-space test: no camera.
    inRunField = fieldRectTransform && fieldRectTransform->screenRect().contains(e.position);
    ShowOutline(inRunField);
}

void RunField::OnPointerDown(const engine::PointerEvent& e) {
    OnDrag(e);
}

void RunField::OnPointerUp(const engine::PointerEvent&) {
    inRunField = false;
    ShowOutline(false);
}

} // namespace Pello
