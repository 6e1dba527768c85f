#pragma once
// A screen-space canvas: the root of an interface. Its rectangle is the whole
// screen; its units are those of the reference resolution (1920x1080), scaled
// to the screen by one factor so that the layout keeps its proportions.
//
// The factor matches the height by default (matchHeight = 1): a 1080-unit
// tall canvas fills any screen's height, and a wider or narrower screen shows
// more or less canvas width. 0 matches the width instead; values between blend
// the two geometrically. Canvases draw in sortOrder, then in the order they
// were created; a canvas inside another is an ordinary element of the outer,
// unless it is a layer of its own.
//
// A layer (overrideSorting or modal) is a canvas inside another that draws,
// and is hit, among the root canvases by its own sortOrder: a panel laid out
// where it sits in the HUD, but in front of (or behind) whole other canvases.
// It takes its rectangle from its place in the outer canvas and that canvas's
// scale. A modal layer, while shown, takes every press on the screen: the
// interface ray cast ends at it, and a press on none of its elements lands on
// the layer itself, so nothing behind it reacts. Its backdrop colour, if not
// transparent, is drawn over the whole screen behind it.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/rect_transform.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Scene;

class Canvas : public Script<Canvas> {
public:
    glm::vec2 referenceResolution{1920.f, 1080.f};
    float matchHeight = 1.f;
    int sortOrder = 0;
    bool overrideSorting = false;
    bool modal = false;
    glm::vec4 backdrop{0.f}; // rgba 0..1, for a modal layer

    // Whether it draws among the root canvases (a root, or a layer).
    bool drawsAsLayer() const { return overrideSorting || modal; }

    Canvas();
    Canvas(const Canvas& other);
    ~Canvas() override;

    // The runtime's screen size (the reference resolution when none runs).
    glm::vec2 screenSize() const;
    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The canvas in its own units.
    glm::vec2 size() const;
    Rect rect() const { return {glm::vec2(0.f), size()}; }

    void onEnable() override;
    void onDisable() override;

    // Shown and enabled canvases of the scene that have no canvas above them,
    // and the layers among them, back to front.
    static std::vector<Canvas*> roots(const Scene& scene);
    // Whether a modal layer of the scene is shown now.
    static bool modalShown(const Scene& scene);

    void fields(FieldVisitor& v) override {
        v.field("referenceResolution", referenceResolution);
        v.field("matchHeight", matchHeight);
        v.field("sortOrder", sortOrder);
        v.field("overrideSorting", overrideSorting);
        v.field("modal", modal);
        v.field("backdrop", backdrop);
    }

private:
    std::uint64_t m_sequence;
};

} // namespace engine
