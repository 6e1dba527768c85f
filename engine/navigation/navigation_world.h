#pragma once
// The navigation of one runtime: a navigation mesh built from the scene's
// static colliders and a crowd that moves the agents over it. Add it to the
// runtime as a frame system after the physics world; scripts reach it
// through navigation().
//
// The mesh is built once per scene load, after the new scene's starts and
// before its first update, so that agents can take destinations in their
// first frame. It covers the shown, solid colliders that no Rigidbody moves;
// a NavMeshModifier cuts its volume out. Parts of the mesh that the largest
// walkable area does not reach (tops of boxes, pits) are left out, across
// tiles: the mesh is baked in square tiles, and a reload rebakes only the
// tiles whose colliders changed.
//
// After every script's update the crowd moves the agents by the frame time
// and each agent's object is placed on the mesh surface.
#include "engine/bounds.h"
#include "engine/scene/runtime.h"

#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace engine {

class NavMeshAgent;
class NavMeshObstacle;

// How the mesh is cut: the size of the agents it is made for, and its grain.
struct NavMeshSettings {
    float cellSize = 0.3f;    // horizontal grain, units
    float cellHeight = 0.05f; // vertical grain, units
    float agentHeight = 1.0f; // headroom an agent needs
    float agentRadius = 0.5f; // distance the mesh keeps from walls
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.f; // degrees
    float minRegionSize = 2.f;  // units; smaller lone areas are dropped
    int tileSize = 128;         // cells along a side of one baked tile
};

class NavigationWorld : public FrameSystem {
public:
    NavigationWorld();
    ~NavigationWorld() override;
    NavigationWorld(const NavigationWorld&) = delete;
    NavigationWorld& operator=(const NavigationWorld&) = delete;

    // The newest world still alive, or null.
    static NavigationWorld* current();

    NavMeshSettings settings;

    // Builds the mesh for the scene as it is now (the frame loop does this
    // after a load). False when nothing walkable was found.
    bool build();
    bool hasMesh() const;
    // Milliseconds the last build took.
    double lastBuildMilliseconds() const;
    // The mesh is made of tiles, each kept after its bake by a hash of its
    // input for the whole process: a build reuses the tiles whose colliders
    // did not change and bakes the rest.
    int lastBuildTilesBaked() const;
    int lastBuildTilesReused() const;
    // Forgets every kept tile (the next build bakes them all).
    static void dropTileCache();

    // The point of the mesh nearest to position within the search extents
    // (half sizes of a box around it); false when none is there.
    bool nearestPoint(const glm::vec3& position, glm::vec3& onMesh,
                      const glm::vec3& extents = {1.f, 2.f, 1.f}) const;
    // Whether position lies on the mesh: over a polygon and within
    // maxHeight of its surface.
    bool isOnMesh(const glm::vec3& position, float maxHeight = 0.3f) const;
    std::size_t polygonCount() const;
    std::size_t agentCount() const; // agents and obstacles in the crowd

    // Frame hooks: the build after a load, the crowd after the updates, the
    // developer's lines.
    void pointerEvents(Runtime& rt) override;
    void afterUpdate(Runtime& rt, float dt) override;
    void draw(Runtime& rt) override;

    // The crowd's step alone: agents read their fields, the crowd moves
    // them by dt and their objects follow.
    void updateAgents(float dt);

private:
    friend class NavMeshAgent;
    friend class NavMeshObstacle;
    friend struct NavigationAccess;

    void attach(NavMeshAgent& agent);
    void detach(NavMeshAgent& agent);
    void attach(NavMeshObstacle& obstacle);
    void detach(NavMeshObstacle& obstacle);
    // Builds first if the current scene has no mesh yet and its starts ran.
    void ensureBuilt();
    bool join(NavMeshAgent& agent);
    bool join(NavMeshObstacle& obstacle);
    bool requestMove(NavMeshAgent& agent);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    NavigationWorld* m_previous = nullptr;
};

// The current runtime's navigation world.
NavigationWorld& navigation();

} // namespace engine
