/*
 * Moves a content rectangle by drags and wheel steps and pulls it back when it leaves a gap in the
 * viewport. Both handlers convert their input to canvas units and end in scrollBy, which changes
 * only the content's anchoredPosition.
 */
#include "engine/ui/scroll_view.h"

#include "engine/scene/game_object.h"

namespace engine {

void ScrollView::scrollBy(glm::vec2 distance) {
    RectTransform* c = content.get();
    if (!c) {
        return;
    }
    const bool axis[2] = {horizontal, vertical};
    for (int i = 0; i < 2; ++i) {
        if (axis[i]) {
            c->anchoredPosition[i] += distance[i];
        }
    }
    const RectTransform* v = viewport ? viewport.get() : gameObject().getComponent<RectTransform>();
    if (!v) {
        return;
    }
    // Measured after the move, so the correction sees the new place. With a viewport of 0..200 and
    // content now at 30..530, offset is -30 and the content returns to 0..500.
    const Rect cr = c->canvasRect();
    const Rect vr = v->canvasRect();
    for (int i = 0; i < 2; ++i) {
        if (!axis[i]) {
            continue;
        }
        float offset = 0.f;
        if (cr.size()[i] > vr.size()[i]) {
            if (cr.min[i] > vr.min[i]) {
                offset = vr.min[i] - cr.min[i];
            } else if (cr.max[i] < vr.max[i]) {
                offset = vr.max[i] - cr.max[i];
            }
        } else {
            // Too small to scroll: rests against the top (y) or the left (x).
            offset = i == 0 ? vr.min.x - cr.min.x : vr.max.y - cr.max.y;
        }
        c->anchoredPosition[i] += offset;
    }
}

void ScrollView::onDrag(const PointerEvent& event) {
    if (!isPrimaryPointer(event.pointerId)) {
        return;
    }
    const RectTransform* r = gameObject().getComponent<RectTransform>();
    // Drag deltas are pixels: 30 pixels at scale 1.5 move the content 20 units.
    const float scale = r ? r->scaleFactor() : 1.f;
    if (scale > 0.f) {
        scrollBy(event.delta / scale);
    }
}

void ScrollView::onScroll(const PointerEvent& event) {
    // The wheel turned away from the player shows what lies above: the
    // content moves down.
    scrollBy(-event.scrollDelta * wheelStep);
}

} // namespace engine
