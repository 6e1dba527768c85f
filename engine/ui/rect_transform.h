#pragma once
// Placement of an interface element: a rectangle laid out inside its parent's
// rectangle. The anchors are fractions of the parent's rectangle (min and max;
// equal anchors pin a point, different ones stretch with the parent); the
// pivot is a fraction of the element's own rectangle; sizeDelta is the size
// beyond the anchors' span; anchoredPosition places the pivot relative to the
// anchors' reference point (the anchors' span weighted by the pivot).
//
// Units are those of the canvas (its reference resolution); the canvas scale
// factor turns them into screen pixels. Screen points are pixels with the
// origin at the bottom-left and y up. Elements are axis-aligned: the game
// object's 3D transform takes no part in the layout. An object without a
// RectTransform between a canvas and an element passes its parent's rectangle
// through unchanged. An element under no canvas lays out in the screen at
// scale 1.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <glm/glm.hpp>

namespace engine {

class Canvas;
class Camera;

struct Rect {
    glm::vec2 min{0.f};
    glm::vec2 max{0.f};

    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    // The lower edges belong to the rectangle, the upper ones to its neighbour.
    bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
    }
    Rect scaled(float s) const { return {min * s, max * s}; }
    Rect intersect(const Rect& o) const;
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Script<RectTransform> {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 sizeDelta{100.f};
    glm::vec2 anchoredPosition{0.f};

    // Own rectangle in canvas units with the pivot at (0, 0).
    Rect rect() const;
    glm::vec2 size() const { return canvasRect().size(); }
    // In canvas units, from the canvas's bottom-left corner.
    Rect canvasRect() const;
    // In screen pixels.
    Rect screenRect() const;
    // The pivot on the screen in pixels; setting it moves the element there
    // by changing anchoredPosition.
    glm::vec2 position() const;
    void setPosition(glm::vec2 screen);
    // Screen pixels per canvas unit (1 without a canvas).
    float scaleFactor() const;
    // The root canvas the element belongs to; null when there is none.
    Canvas* canvas() const;

    // A screen point as a point of this rectangle relative to its pivot, in
    // canvas units. False when the point cannot be mapped; for a screen-space
    // canvas, the only kind there is, it always can (camera is not needed).
    bool screenToLocal(glm::vec2 screen, const Camera* camera, glm::vec2& local) const;
    bool containsScreenPoint(glm::vec2 screen, const Camera* camera = nullptr) const;

    // The rectangle of an element with these values inside parent (same units).
    Rect layoutIn(const Rect& parent) const;

    void fields(FieldVisitor& v) override {
        v.field("anchorMin", anchorMin);
        v.field("anchorMax", anchorMax);
        v.field("pivot", pivot);
        v.field("sizeDelta", sizeDelta);
        v.field("anchoredPosition", anchoredPosition);
    }

private:
    struct Frame {
        Rect parent; // canvas units
        float scale = 1.f;
        Canvas* canvas = nullptr;
        bool isCanvas = false; // this element is the root canvas itself
    };
    Frame frame() const;
};

} // namespace engine
