#pragma once
// A slider over a range. Setting a value clamps it to the range and, when the
// value really changed, runs the bound change actions and then the change
// handler. Pressing or dragging it (a touch or the left mouse button) sets the
// value of the point under the pointer along its direction. It keeps its fill
// and handle rectangles, when it has them, at the value by their anchors.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/actions.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"

#include <functional>
#include <vector>

namespace engine {

class Slider : public Script<Slider>, public PointerDownHandler, public DragHandler {
public:
    using ChangeHandler = std::function<void(float)>;
    enum Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    float minValue() const { return m_min; }
    float maxValue() const { return m_max; }
    float value() const { return m_value; }
    bool wholeNumbers() const { return m_wholeNumbers; }
    // Fraction of the range, 0..1, for drawing the handle.
    float normalizedValue() const;

    void setRange(float min, float max);
    void setValue(float value);
    // Sets without telling the handler (restoring a saved state).
    void setValueWithoutNotify(float value);
    void setWholeNumbers(bool whole);
    // The value of a screen point along the slider's rectangle.
    void setValueFromScreenPoint(glm::vec2 screen);

    // Not copied with templates: a handler belongs to the script that set it.
    ChangeHandler onValueChanged;
    // Scene data "onChange": [ { target, call, arg } ]; copied with templates.
    std::vector<ActionBinding> onChange;
    int direction = LeftToRight;
    Ref<RectTransform> fill;   // stretched from the start to the value
    Ref<RectTransform> handle; // anchored at the value

    Slider() = default;
    Slider(const Slider& other)
        : Script<Slider>(other), onChange(other.onChange), direction(other.direction),
          fill(other.fill), handle(other.handle), m_min(other.m_min), m_max(other.m_max),
          m_value(other.m_value), m_wholeNumbers(other.m_wholeNumbers) {}

    void awake() override { updateVisuals(); }
    void onPointerDown(const PointerEvent& event) override;
    void onDrag(const PointerEvent& event) override;
    void fields(FieldVisitor& v) override;

private:
    float clampToRange(float value) const;
    void updateVisuals();

    float m_min = 0.f;
    float m_max = 1.f;
    float m_value = 0.f;
    bool m_wholeNumbers = false;
};

} // namespace engine
