#include "engine/ui/ui_tree.h"

#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/text.h"

#include <algorithm>

namespace engine {

namespace {

bool isLayer(const GameObject& o) {
    const Canvas* c = o.getComponent<Canvas>();
    return c && c->enabled() && c->drawsAsLayer();
}

// Rectangles in canvas units while walking; the caller scales them.
void visitTree(GameObject& o, const Rect& rect, const Rect& clip, UiElement& e,
               const std::function<void(const UiElement&)>& visit) {
    e.object = &o;
    e.rect = rect.scaled(e.scale);
    e.clip = clip.scaled(e.scale);
    visit(e);
    Rect childClip = clip;
    if (const Mask* m = o.getComponent<Mask>(); m && m->enabled()) {
        childClip = clip.intersect(rect);
    }
    // Index loop: a visit must not change the tree, but a copy of the list
    // would hide that; the size is read each time.
    const auto& children = o.children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        GameObject& c = *children[i];
        if (!c.activeSelf() || isLayer(c)) {
            continue;
        }
        const RectTransform* r = c.getComponent<RectTransform>();
        visitTree(c, r ? r->layoutIn(rect) : rect, childClip, e, visit);
    }
}

} // namespace

void forEachUiElement(const Scene& scene, const std::function<void(const UiElement&)>& visit) {
    for (Canvas* canvas : Canvas::roots(scene)) {
        UiElement e;
        e.canvas = canvas;
        const RectTransform* placed = canvas->gameObject().getComponent<RectTransform>();
        const Canvas* outer = placed ? placed->canvas() : nullptr;
        if (outer && outer != canvas) {
            // A layer: placed in its outer canvas, at that canvas's scale.
            e.scale = outer->scaleFactor();
            visitTree(canvas->gameObject(), placed->canvasRect(), outer->rect(), e, visit);
        } else {
            e.scale = canvas->scaleFactor();
            const Rect all = canvas->rect();
            visitTree(canvas->gameObject(), all, all, e, visit);
        }
    }
}

bool isPointerTarget(const GameObject& object) {
    for (const Image* i : object.getComponents<Image>()) {
        if (i->enabled() && i->raycastTarget) {
            return true;
        }
    }
    for (const Text* t : object.getComponents<Text>()) {
        if (t->enabled() && t->raycastTarget) {
            return true;
        }
    }
    return false;
}

std::vector<GameObject*> raycastUi(const Scene& scene, glm::vec2 screen) {
    std::vector<GameObject*> hits;
    forEachUiElement(scene, [&](const UiElement& e) {
        if (e.canvas->modal && e.object == &e.canvas->gameObject()) {
            // Back to front: what was hit so far lies behind the modal layer.
            hits.clear();
            hits.push_back(e.object);
            return;
        }
        if (e.rect.contains(screen) && e.clip.contains(screen) && isPointerTarget(*e.object)) {
            hits.push_back(e.object);
        }
    });
    std::reverse(hits.begin(), hits.end()); // drawn last is in front
    return hits;
}

std::vector<GameObject*> raycastUi(glm::vec2 screen) {
    return raycastUi(scene(), screen);
}

} // namespace engine
