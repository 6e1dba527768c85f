#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Slider::normalizedValue() const {
    return m_max > m_min ? (m_value - m_min) / (m_max - m_min) : 0.f;
}

float Slider::clampToRange(float value) const {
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
}

void Slider::setValue(float value) {
    const float v = clampToRange(value);
    if (v == m_value) {
        return;
    }
    m_value = v;
    if (onValueChanged) {
        onValueChanged(v);
    }
}

void Slider::setValueWithoutNotify(float value) {
    m_value = clampToRange(value);
}

void Slider::setWholeNumbers(bool whole) {
    m_wholeNumbers = whole;
    setValue(m_value);
}

void Slider::fields(FieldVisitor& v) {
    v.field("minValue", m_min);
    v.field("maxValue", m_max);
    v.field("wholeNumbers", m_wholeNumbers);
    float value = m_value;
    v.field("value", value);
    m_value = clampToRange(value);
}

} // namespace engine
