#pragma once
// A navigation agent: moves its object over the navigation mesh toward a
// destination, steered by the navigation world's crowd (paths, avoidance of
// the other agents and obstacles, acceleration). The world moves the agent
// after every script's update, so a destination or a stop set in an update
// acts in the same frame. The object stands on the mesh surface (plus
// baseOffset) and never leaves the mesh.
//
// With updateRotation on, the agent turns its object toward where it steers
// (its path's next corner), not where avoidance pushes it, by at most
// angularSpeed degrees a second. A script that turns the object itself
// switches it off.
#include "engine/scene/component.h"

#include <glm/glm.hpp>

namespace engine {

class NavigationWorld;

class NavMeshAgent final : public Script<NavMeshAgent> {
public:
    NavMeshAgent() = default;
    NavMeshAgent(const NavMeshAgent& other);
    ~NavMeshAgent() override;

    // Scene values.
    float speed = 3.5f;         // units per second
    float angularSpeed = 120.f; // degrees per second
    float acceleration = 8.f;   // units per second squared
    float stoppingDistance = 0.f;
    float radius = 0.5f;
    float height = 2.f;
    float baseOffset = 0.f; // the object's origin above the mesh surface
    bool updateRotation = true;

    // False when the destination is not near the mesh (the agent keeps its
    // previous goal) or the agent is not on the mesh.
    bool SetDestination(const glm::vec3& destination);
    glm::vec3 destination() const;
    // A stopped agent brakes and stands; its destination is kept.
    bool isStopped() const { return m_stopped; }
    void setStopped(bool stopped);
    void Stop() { setStopped(true); }
    void Resume() { setStopped(false); }

    bool isOnNavMesh() const;
    bool hasPath() const;
    // Along the path to the destination; 0 without one.
    float remainingDistance() const;
    glm::vec3 velocity() const;
    // Where the agent steers now: the next corner of its path.
    glm::vec3 steeringTarget() const;
    // Places the agent at once on the mesh point nearest to position.
    bool Warp(const glm::vec3& position);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void fields(FieldVisitor& v) override;

private:
    friend class NavigationWorld;
    NavigationWorld* m_world = nullptr;
    int m_agent = -1; // index in the world's crowd, -1 when not in it
    bool m_stopped = false;
    bool m_hasDestination = false;
    glm::vec3 m_destination{0.f};
    bool m_arrived = false;        // within stoppingDistance; braked there
    glm::vec3 m_lastPosition{0.f}; // where the world last put the object
};

} // namespace engine
