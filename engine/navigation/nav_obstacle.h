#pragma once
// Something agents steer around that does not move by itself: a member of
// the navigation crowd that follows its object's transform each frame (the
// player, a moving body). It never walks and never leaves its object's
// placement.
#include "engine/scene/component.h"

#include <glm/glm.hpp>

namespace engine {

class NavigationWorld;

class NavMeshObstacle final : public Script<NavMeshObstacle> {
public:
    NavMeshObstacle() = default;
    NavMeshObstacle(const NavMeshObstacle& other);
    ~NavMeshObstacle() override;

    // Scene values.
    float radius = 0.5f;
    float height = 1.f;

    bool inCrowd() const { return m_agent >= 0; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void fields(FieldVisitor& v) override;

private:
    friend class NavigationWorld;
    NavigationWorld* m_world = nullptr;
    int m_agent = -1;
    glm::vec3 m_lastPosition{0.f};
    bool m_placed = false;
};

} // namespace engine
