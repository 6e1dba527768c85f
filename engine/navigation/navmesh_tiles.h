#pragma once
// Tiles baked once and kept by a hash of their input, for the whole process:
// a reload whose geometry did not change copies every tile from here, and a
// collider built, moved or removed rebakes only the tiles it reaches. Only
// engine/navigation sources include it.
#include "engine/navigation/navmesh_build.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// Fills each source's hash.
void hashSources(std::vector<NavSource>& sources);

struct NavBake {
    struct Tile {
        int x = 0;
        int y = 0;
        std::shared_ptr<const NavTileData> data; // never empty of bytes
        std::uint64_t hash = 0;                  // of its input
    };
    std::vector<Tile> tiles; // by y, then x
    int baked = 0;           // tiles baked by this call (an empty one too)
    int reused = 0;          // tiles taken from the cache
};

// The tiles of the sources and cut-outs, baked on a few workers where the
// cache has none. The cache then keeps only the tiles of this bake and the
// one before it.
NavBake bakeTiles(const NavMeshSettings& settings, const std::vector<NavSource>& sources,
                  const std::vector<Bounds>& cutouts);

void dropNavTileCache();
std::size_t navTileCacheSize(); // tiles kept

} // namespace engine
