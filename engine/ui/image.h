#pragma once
// An image: a picture with a tint, optionally filled radially (a clock-wise
// sweep from the top) by fillAmount.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <algorithm>
#include <glm/glm.hpp>
#include <string>

namespace engine {

class Image : public Script<Image> {
public:
    enum FillMethod { Simple = 0, Radial360 = 1, Horizontal = 2 };

    std::string sprite;   // picture name in data/, empty for a plain rectangle
    glm::vec4 color{1.f}; // tint, rgba 0..1
    int fillMethod = Simple;
    bool raycastTarget = true; // whether pointer presses can land on it

    float fillAmount() const { return m_fillAmount; }
    void setFillAmount(float amount) { m_fillAmount = std::clamp(amount, 0.f, 1.f); }

    void fields(FieldVisitor& v) override {
        v.field("sprite", sprite);
        v.field("color", color);
        v.field("fillMethod", fillMethod);
        float fill = m_fillAmount;
        v.field("fillAmount", fill);
        setFillAmount(fill);
        v.field("raycastTarget", raycastTarget);
    }

private:
    float m_fillAmount = 1.f; // 0..1
};

} // namespace engine
