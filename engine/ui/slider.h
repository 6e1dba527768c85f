#pragma once
// A slider over a range. Setting a value clamps it to the range and tells the
// change handler when the value really changed.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <functional>

namespace engine {

class Slider : public Script<Slider> {
public:
    using ChangeHandler = std::function<void(float)>;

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

    // Not copied with templates: a handler belongs to the script that set it.
    ChangeHandler onValueChanged;

    Slider() = default;
    Slider(const Slider& other)
        : Script<Slider>(other), m_min(other.m_min), m_max(other.m_max), m_value(other.m_value),
          m_wholeNumbers(other.m_wholeNumbers) {}

    void fields(FieldVisitor& v) override;

private:
    float clampToRange(float value) const;

    float m_min = 0.f;
    float m_max = 1.f;
    float m_value = 0.f;
    bool m_wholeNumbers = false;
};

} // namespace engine
