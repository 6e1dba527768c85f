/*
 * Keeps a process-wide list of live canvases, filled on enable and emptied on disable or
 * destruction, and answers scene-wide questions from it: which canvases draw, in what order, and
 * whether a modal one is up. The list does not own its entries. Scale and size are computed on
 * every call from the current screen, so nothing is cached that a resize could make stale.
 */
#include "engine/ui/canvas.h"

#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Canvases that are live (shown and enabled), in no order.
std::vector<Canvas*> g_live;
std::uint64_t g_nextSequence = 0;
} // namespace

Canvas::Canvas() : m_sequence(g_nextSequence++) {}

Canvas::Canvas(const Canvas& other)
    : Script<Canvas>(other), referenceResolution(other.referenceResolution),
      matchHeight(other.matchHeight), sortOrder(other.sortOrder),
      overrideSorting(other.overrideSorting), modal(other.modal), backdrop(other.backdrop),
      m_sequence(g_nextSequence++) {}

Canvas::~Canvas() {
    // Does nothing after onDisable; otherwise it keeps a dangling pointer out of the list.
    std::erase(g_live, this);
}

void Canvas::onEnable() {
    if (std::find(g_live.begin(), g_live.end(), this) == g_live.end()) {
        g_live.push_back(this);
    }
}

void Canvas::onDisable() {
    std::erase(g_live, this);
}

glm::vec2 Canvas::screenSize() const {
    const Runtime* rt = Runtime::current();
    return rt ? rt->input.screenSize() : referenceResolution;
}

float Canvas::scaleFactor() const {
    const glm::vec2 screen = screenSize();
    if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f || screen.x <= 0.f ||
        screen.y <= 0.f) {
        // The logarithms need positive sizes, and size() divides by this result.
        return 1.f;
    }
    const float m = std::clamp(matchHeight, 0.f, 1.f);
    // Blending logarithms gives a geometric mean: a 3840x1080 screen at matchHeight 0.5 gives
    // sqrt(2 * 1), about 1.41.
    const float byWidth = std::log(screen.x / referenceResolution.x);
    const float byHeight = std::log(screen.y / referenceResolution.y);
    return std::exp(byWidth + (byHeight - byWidth) * m);
}

glm::vec2 Canvas::size() const {
    return screenSize() / scaleFactor();
}

std::vector<Canvas*> Canvas::roots(const Scene& scene) {
    std::vector<Canvas*> out;
    for (Canvas* c : g_live) {
        if (&c->gameObject().scene() != &scene) {
            continue;
        }
        const GameObject* p = c->gameObject().parent();
        while (p && !p->getComponent<Canvas>()) {
            p = p->parent();
        }
        if (!p || c->drawsAsLayer()) {
            out.push_back(c);
        }
    }
    // List order follows enabling, so equal sortOrder falls back to the unique creation number.
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder
                                            : a->m_sequence < b->m_sequence;
    });
    return out;
}

bool Canvas::modalShown(const Scene& scene) {
    for (const Canvas* c : g_live) {
        // A canvas awaiting destruction may still be listed, but no longer counts.
        if (c->modal && &c->gameObject().scene() == &scene && !c->gameObject().destroyPending()) {
            return true;
        }
    }
    return false;
}

} // namespace engine
