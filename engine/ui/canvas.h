#pragma once
// A screen-space canvas: the root of an interface. Its rectangle is the whole
// screen; its units are those of the reference resolution (1920x1080), scaled
// to the screen by one factor so that the layout keeps its proportions.
//
// The factor matches the height by default (matchHeight = 1): a 1080-unit
// tall canvas fills any screen's height, and a wider or narrower screen shows
// more or less canvas width. 0 matches the width instead; values between blend
// the two geometrically. Canvases draw in sortOrder, then in the order they
// were created; a canvas inside another is an ordinary element of the outer.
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
    // back to front.
    static std::vector<Canvas*> roots(const Scene& scene);

    void fields(FieldVisitor& v) override {
        v.field("referenceResolution", referenceResolution);
        v.field("matchHeight", matchHeight);
        v.field("sortOrder", sortOrder);
    }

private:
    std::uint64_t m_sequence;
};

} // namespace engine
