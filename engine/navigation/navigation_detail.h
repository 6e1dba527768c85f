#pragma once
// What the navigation world keeps, with the Detour types it is made of. Only
// engine/navigation sources (and the benchmarks that measure the crowd
// against Detour itself) include this header.
#include "engine/navigation/navigation_world.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

struct NavTileData;

struct NavBake;

// Polygon flag of walkable ground reached from the main area.
constexpr unsigned short kWalkFlag = 1;

struct NavigationWorld::Impl {
    ~Impl() { release(); }
    void release();      // the crowd, the query and the mesh
    void releaseCrowd(); // the crowd and the query: the mesh is kept for the next build
    // The mesh point nearest to p, no farther along any axis than extents
    // (Detour's search only asks that a polygon's box come that near); 0
    // when there is none.
    void makeEdges();
    bool updateMesh(const NavMeshSettings& settings, const NavBake& bake, bool& changed);
    dtPolyRef snap(const glm::vec3& p, const glm::vec3& extents, glm::vec3& onMesh) const;

    dtNavMesh* mesh = nullptr;
    // What the mesh holds, so that the next build changes only the tiles
    // whose input changed: each tile's input hash and data by its place, and
    // the polygons' areas by Detour's tile index.
    struct MeshTile {
        std::uint64_t hash = 0;
        // Kept alive while the mesh uses it; claimed when the mesh reads the
        // bytes in place rather than from a copy of its own.
        std::shared_ptr<const NavTileData> data;
        bool claimed = false;
    };
    std::unordered_map<std::uint64_t, MeshTile> meshTiles;
    void releaseTile(MeshTile& t);                    // after Detour let go of it
    std::vector<const std::vector<float>*> tileAreas; // in the tiles' data
    float meshTileWidth = 0.f;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;

    std::vector<NavMeshAgent*> agents;       // enabled, in the crowd or waiting for it
    std::vector<NavMeshObstacle*> obstacles; // the same
    int builtLoad = -1;                      // the scene load the mesh belongs to
    int startedLoad = -1;                    // the latest load whose starts have run
    bool built = false;                      // build() ran for builtLoad
    double buildMs = 0.0;
    std::size_t polygons = 0;
    std::size_t lastSources = 0;
    int tilesBaked = 0;
    int tilesReused = 0;

    struct Edge {
        glm::vec3 from;
        glm::vec3 to;
        bool border;
    };
    std::vector<Edge> edges; // for the developer's lines
};

// For the benchmarks: the mesh and crowd behind a world.
struct NavigationAccess {
    static dtNavMesh* mesh(NavigationWorld& w) { return w.m_impl->mesh; }
    static dtCrowd* crowd(NavigationWorld& w) { return w.m_impl->crowd; }
    static const dtQueryFilter& filter(NavigationWorld& w) { return w.m_impl->filter; }
};

inline glm::vec3 toGlm(const float* v) {
    return {v[0], v[1], v[2]};
}

} // namespace engine
