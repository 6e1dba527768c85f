/*
 * Keeps a number within a range and mirrors it in the anchors of the fill and handle. Pointer
 * input is turned into a value and goes through setValue, the one place that notifies;
 * clampToRange guards each write to m_value here.
 */
#include "engine/ui/slider.h"

#include "engine/scene/game_object.h"

#include <algorithm>
#include <cmath>

namespace engine {

// An empty or reversed range gives 0, which also avoids dividing by zero.
float Slider::normalizedValue() const {
    return m_max > m_min ? (m_value - m_min) / (m_max - m_min) : 0.f;
}

float Slider::clampToRange(float value) const {
    // NaN would pass through clamp, and since it equals nothing, setValue would report a change
    // every time.
    if (std::isnan(value)) {
        return m_min;
    }
    float v = std::clamp(value, std::min(m_min, m_max), std::max(m_min, m_max));
    return m_wholeNumbers ? std::round(v) : v;
}

void Slider::setRange(float min, float max) {
    m_min = min;
    m_max = max;
    setValue(m_value);
    updateVisuals(); // the same value may sit elsewhere in a new range
}

void Slider::setValue(float value) {
    const float v = clampToRange(value);
    // Compared after clamping: setting 7 on a 0..1 slider already at 1 tells nobody. The value is
    // stored before the callbacks run, so they read the new one, and a callback that sets the same
    // value again stops here.
    if (v == m_value) {
        return;
    }
    m_value = v;
    updateVisuals();
    invokeAll(onChange);
    if (onValueChanged) {
        onValueChanged(v);
    }
}

void Slider::setValueWithoutNotify(float value) {
    m_value = clampToRange(value);
    updateVisuals();
}

void Slider::setWholeNumbers(bool whole) {
    m_wholeNumbers = whole;
    setValue(m_value);
}

void Slider::setValueFromScreenPoint(glm::vec2 screen) {
    const RectTransform* r = gameObject().getComponent<RectTransform>();
    glm::vec2 local;
    if (!r || !r->screenToLocal(screen, nullptr, local)) {
        return;
    }
    const Rect box = r->rect();
    const bool vertical = direction == BottomToTop || direction == TopToBottom;
    const int axis = vertical ? 1 : 0;
    const float length = box.size()[axis];
    if (length <= 0.f) {
        return;
    }
    // Example: RightToLeft, 200 units wide with a centred pivot, point at local x 50. That gives t
    // = 150 / 200 = 0.75, flipped to 0.25, so a 0..8 range yields 2.
    float t = std::clamp((local[axis] - box.min[axis]) / length, 0.f, 1.f);
    if (direction == RightToLeft || direction == TopToBottom) {
        t = 1.f - t;
    }
    setValue(m_min + (m_max - m_min) * t);
}

void Slider::onPointerDown(const PointerEvent& event) {
    if (isPrimaryPointer(event.pointerId)) {
        setValueFromScreenPoint(event.position);
    }
}

void Slider::onDrag(const PointerEvent& event) {
    if (isPrimaryPointer(event.pointerId)) {
        setValueFromScreenPoint(event.position);
    }
}

void Slider::updateVisuals() {
    const float t = std::clamp(normalizedValue(), 0.f, 1.f);
    const bool vertical = direction == BottomToTop || direction == TopToBottom;
    const bool reversed = direction == RightToLeft || direction == TopToBottom;
    const int axis = vertical ? 1 : 0;
    if (RectTransform* f = fill.get()) {
        // Only the slider's own axis is touched. At t = 0.25 the fill spans 0..0.25, or 0.75..1
        // when reversed.
        f->anchorMin[axis] = reversed ? 1.f - t : 0.f;
        f->anchorMax[axis] = reversed ? 1.f : t;
    }
    if (RectTransform* h = handle.get()) {
        const float at = reversed ? 1.f - t : t;
        h->anchorMin[axis] = at;
        h->anchorMax[axis] = at;
    }
}

void Slider::fields(FieldVisitor& v) {
    v.field("minValue", m_min);
    v.field("maxValue", m_max);
    v.field("wholeNumbers", m_wholeNumbers);
    float value = m_value;
    v.field("value", value);
    // The range and rounding must be visited before the value: 50 would be cut to 1 by the default
    // 0..1 range. No callback runs here and the visuals are left to awake.
    m_value = clampToRange(value);
    v.field("direction", direction);
    v.field("fill", fill);
    v.field("handle", handle);
    v.field("onChange", onChange);
}

} // namespace engine
