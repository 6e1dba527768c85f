#pragma once
// A scrolling view: dragging in it, or the mouse wheel over it, moves its
// content rectangle, which is then kept covering the viewport (content smaller
// than the viewport sits at its top-left). Switched off, it does not scroll:
// drags and the wheel leave the content where it is.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class ScrollView : public Script<ScrollView>, public DragHandler, public ScrollHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport; // the view's own rectangle when not set
    bool horizontal = false;
    bool vertical = true;
    float wheelStep = 40.f; // canvas units per wheel step

    // Moves the content by a distance in canvas units along the axes that
    // scroll, then keeps it covering the viewport.
    void scrollBy(glm::vec2 distance);

    void onDrag(const PointerEvent& event) override;
    void onScroll(const PointerEvent& event) override;

    void fields(FieldVisitor& v) override {
        v.field("content", content);
        v.field("viewport", viewport);
        v.field("horizontal", horizontal);
        v.field("vertical", vertical);
        v.field("wheelStep", wheelStep);
    }
};

} // namespace engine
