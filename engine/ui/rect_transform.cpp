/*
 * Works out where an element lies from its anchors and those of its ancestors. Nothing is cached:
 * frame() walks the parents on each call and yields the parent rectangle, canvas and scale, on
 * which the other queries build. Layout stays in canvas units, and the scale is applied last to
 * get screen pixels. Changed anchors therefore show at once, at a cost that grows with the depth
 * of the tree.
 */
#include "engine/ui/rect_transform.h"

#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/canvas.h"

#include <algorithm>
#include <vector>

namespace engine {

Rect Rect::intersect(const Rect& o) const {
    Rect r{glm::max(min, o.min), glm::min(max, o.max)};
    // For 0..10 and 20..30 the line above gives min 20 and max 10; max is raised to 20, so
    // contains fails for every point instead of the size going negative.
    r.max = glm::max(r.min, r.max); // an empty overlap keeps a zero size
    return r;
}

// Example on one axis: parent 0..1000, anchors 0 and 1, pivot 0.5, sizeDelta -20, anchoredPosition
// 5. The size is 980, the pivot lands at 505, and the result is 15..995.
Rect RectTransform::layoutIn(const Rect& parent) const {
    const glm::vec2 lo = parent.min + anchorMin * parent.size();
    const glm::vec2 hi = parent.min + anchorMax * parent.size();
    const glm::vec2 size = (hi - lo) + sizeDelta;
    const glm::vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;
    const glm::vec2 min = pivotAt - size * pivot;
    return {min, min + size};
}

RectTransform::Frame RectTransform::frame() const {
    // Walk up to the top-most canvas; the rectangles met on the way are laid
    // out from the canvas down.
    std::vector<const RectTransform*> chain;
    std::size_t valid = 0;
    Frame f;
    const GameObject& self = gameObject();
    if (Canvas* c = self.getComponent<Canvas>()) {
        f.canvas = c;
        f.isCanvas = true;
    }
    for (const GameObject* p = self.parent(); p; p = p->parent()) {
        if (const auto* r = p->getComponent<RectTransform>()) {
            chain.push_back(r);
        }
        if (Canvas* c = p->getComponent<Canvas>()) {
            f.canvas = c;
            f.isCanvas = false;
            // Each canvas found higher up replaces the one before, so the top-most wins. valid
            // counts the rectangles below it and leaves out its own, just pushed: for a panel
            // under a canvas that has a RectTransform, the chain holds 2 and valid is 1.
            valid = chain.size() - (p->getComponent<RectTransform>() ? 1 : 0);
        }
    }
    if (!f.canvas) {
        valid = chain.size();
        const Runtime* rt = Runtime::current();
        f.parent = {glm::vec2(0.f), rt ? rt->input.screenSize() : glm::vec2(1920.f, 1080.f)};
        f.scale = 1.f;
    } else {
        f.parent = f.canvas->rect();
        f.scale = f.canvas->scaleFactor();
    }
    // The chain runs from the nearest parent outwards, so it is laid out from its far end.
    for (std::size_t i = valid; i-- > 0;) {
        f.parent = chain[i]->layoutIn(f.parent);
    }
    return f;
}

Rect RectTransform::canvasRect() const {
    const Frame f = frame();
    // For the root canvas, frame() already returns the canvas's own rectangle; its anchors are not
    // applied.
    return f.isCanvas ? f.parent : layoutIn(f.parent);
}

Rect RectTransform::rect() const {
    const glm::vec2 s = size();
    return {-pivot * s, (glm::vec2(1.f) - pivot) * s};
}

Rect RectTransform::screenRect() const {
    const Frame f = frame();
    return (f.isCanvas ? f.parent : layoutIn(f.parent)).scaled(f.scale);
}

glm::vec2 RectTransform::position() const {
    const Frame f = frame();
    const Rect r = f.isCanvas ? f.parent : layoutIn(f.parent);
    return (r.min + r.size() * pivot) * f.scale;
}

void RectTransform::setPosition(glm::vec2 screen) {
    const Frame f = frame();
    if (f.isCanvas || f.scale <= 0.f) {
        return; // a canvas covers the screen; it does not move
    }
    const glm::vec2 lo = f.parent.min + anchorMin * f.parent.size();
    const glm::vec2 hi = f.parent.min + anchorMax * f.parent.size();
    // The pivot formula of layoutIn solved for anchoredPosition. With scale 2, target pixel 600
    // and an anchor reference point at 500, it becomes 300 - 500 = -200.
    anchoredPosition = screen / f.scale - (lo + (hi - lo) * pivot);
}

float RectTransform::scaleFactor() const {
    return frame().scale;
}

Canvas* RectTransform::canvas() const {
    return frame().canvas;
}

bool RectTransform::screenToLocal(glm::vec2 screen, const Camera* /*camera*/,
                                  glm::vec2& local) const {
    const Frame f = frame();
    // A scale of zero or less cannot be divided by; local is then left as it was.
    if (f.scale <= 0.f) {
        return false;
    }
    const Rect r = f.isCanvas ? f.parent : layoutIn(f.parent);
    local = screen / f.scale - (r.min + r.size() * pivot);
    return true;
}

bool RectTransform::containsScreenPoint(glm::vec2 screen, const Camera* /*camera*/) const {
    return screenRect().contains(screen);
}

} // namespace engine
