/*
 * Signs an obstacle on and off the current navigation world, which does the following of its
 * transform.
 */
#include "engine/navigation/nav_obstacle.h"

#include "engine/navigation/navigation_world.h"
#include "engine/scene/fields.h"

namespace engine {

// Only the scene values are copied; sharing the crowd index would let one copy remove the other's
// member.
NavMeshObstacle::NavMeshObstacle(const NavMeshObstacle& other)
    : Script(other), radius(other.radius), height(other.height) {}

NavMeshObstacle::~NavMeshObstacle() {
    if (m_world) {
        m_world->detach(*this);
    }
}

void NavMeshObstacle::onEnable() {
    if (NavigationWorld* w = NavigationWorld::current(); w && !m_world) {
        w->attach(*this);
    }
}

void NavMeshObstacle::onDisable() {
    if (m_world) {
        m_world->detach(*this);
    }
}

void NavMeshObstacle::onDestroy() {
    onDisable();
}

void NavMeshObstacle::fields(FieldVisitor& v) {
    v.field("radius", radius);
    v.field("height", height);
}

} // namespace engine
