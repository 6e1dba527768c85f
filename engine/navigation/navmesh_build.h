#pragma once
// The Recast half of the navigation world: triangles and volumes in, Detour
// mesh data out. Only engine/navigation sources include it.
#include "engine/bounds.h"
#include "engine/navigation/navigation_world.h"

#include <functional>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

// A solid or cut-out volume: its world box, and whether a world point lies
// inside it.
struct NavVolume {
    Bounds bounds;
    std::function<bool(const glm::vec3&)> contains;
};

struct NavBuildInput {
    std::vector<float> vertices; // x, y, z
    std::vector<int> triangles;  // three vertex indices each
    // Solids whose insides no agent may stand in, and the volumes that
    // NavMeshModifiers cut out.
    std::vector<NavVolume> solids;
    std::vector<Bounds> cutouts;
};

struct NavBuildOutput {
    unsigned char* data = nullptr; // Detour tile data, owned by the caller (dtFree)
    int size = 0;
    int polygons = 0;
};

bool buildNavMeshData(const NavMeshSettings& settings, const NavBuildInput& input,
                      NavBuildOutput& output);

} // namespace engine
