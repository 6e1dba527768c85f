#pragma once
// The Recast half of the navigation world: static colliders in, the Detour
// data of one tile out. Only engine/navigation sources include it.
//
// The mesh is cut into square tiles on a grid fixed to the world's origin,
// so that a tile's input (and with it its baked data) depends only on what
// stands in and around it, never on the rest of the scene.
#include "engine/bounds.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/collider.h"

#include <atomic>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {

// A static collider as the bake reads it, copied on the main thread so that
// tiles can be baked on workers. A mesh's vertices and indices stay the
// collider's own and must outlive the bake.
struct NavSource {
    ColliderShape shape;
    glm::mat4 toWorld{1.f};
    Bounds bounds;
    std::uint64_t hash = 0; // of everything above, mesh contents included
};

// What one tile is baked from: the sources and cut-outs that reach into the
// tile or its border, in scene order.
struct NavTileJob {
    int x = 0;
    int y = 0;
    std::vector<const NavSource*> sources;
    std::vector<Bounds> cutouts;
};

struct NavTileData {
    std::vector<unsigned char> bytes; // Detour tile data; empty when nothing walkable
    int polygons = 0;
    std::vector<float> areas;        // of each polygon, across (x and z)
    std::vector<std::string> errors; // for the log, which workers do not write to
    // Set while a mesh uses the bytes themselves as its tile: Detour writes
    // that mesh's links into them, so any other mesh takes a copy.
    struct Claim {
        mutable std::atomic<bool> taken{false};
        Claim() = default;
        Claim(Claim&&) noexcept {}
        Claim& operator=(Claim&&) noexcept { return *this; }
    } inMesh;
};

// World units along a tile's side, and the cells around it that each tile
// also rasterises so that its edges meet the neighbours'.
float tileWorldSize(const NavMeshSettings& settings);
int tileBorderCells(const NavMeshSettings& settings);

// The tiles' bounds in x and z, border included.
Bounds tileBounds(const NavMeshSettings& settings, int x, int y);

// Bakes one tile. Touches nothing but its arguments: safe on any thread.
NavTileData bakeTile(const NavMeshSettings& settings, const NavTileJob& job);

} // namespace engine
