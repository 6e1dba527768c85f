#pragma once
#include <glm/glm.hpp>

namespace engine {

// An axis-aligned box in world space.
struct Bounds {
    glm::vec3 min{0.f};
    glm::vec3 max{0.f};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
    bool contains(const glm::vec3& p) const {
        return glm::all(glm::greaterThanEqual(p, min)) && glm::all(glm::lessThanEqual(p, max));
    }
};

} // namespace engine
