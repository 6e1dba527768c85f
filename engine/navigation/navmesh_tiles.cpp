/*
 * Turns a scene's static colliders and cut-outs into baked navigation tiles, baking again just the
 * tiles whose input has changed. hashSources must run first: bakeTiles keys its cache on each
 * source's stored hash and does not look at the shape itself. bakeTiles then spreads sources and
 * cut-outs over the grid as one job per tile, looks each job's hash up in a process-wide cache,
 * and bakes the misses on a few threads. The cache is shared by all callers behind its mutex,
 * which is not held while tiles bake.
 */
#include "engine/navigation/navmesh_tiles.h"

#include "engine/log.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace engine {

namespace {

// Enough mixing that inputs differing in one float never meet; not meant to
// stand up to an adversary, only to designers' data.
class Hasher {
public:
    // The rotation and multiplication after each addition make order count: the same words fed in
    // another order give another hash.
    void word(std::uint64_t v) {
        m_h += v * kPrime2;
        m_h = (m_h << 31) | (m_h >> 33);
        m_h *= kPrime1;
    }
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; n >= 8; n -= 8, p += 8) {
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            word(v);
        }
        std::uint64_t tail = 0;
        if (n > 0) {
            std::memcpy(&tail, p, n);
        }
        // At most seven bytes are left here, so their count fits the top byte on a little-endian
        // machine. It tells one trailing zero byte from two, which would otherwise both be a zero
        // tail.
        word(tail ^ (static_cast<std::uint64_t>(n) << 56));
    }
    // Hashes the object's raw bytes, so T must have no padding, whose contents are indeterminate.
    // 0 and -0 hash differently, which costs no more than a needless bake.
    template <class T> void value(const T& v) { bytes(&v, sizeof v); }
    std::uint64_t done() const {
        std::uint64_t h = m_h;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 33;
        return h;
    }

private:
    static constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
    static constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
    std::uint64_t m_h = 0x27D4EB2F165667C5ull;
};

void hashBounds(Hasher& h, const Bounds& b) {
    h.value(b.min);
    h.value(b.max);
}

// Tiles by the hash of their job. The mutex guards both the map and the bake counter, and lastBake
// holds the number of the latest bake that used the entry.
struct Cache {
    struct Entry {
        std::shared_ptr<const NavTileData> data;
        std::uint64_t lastBake = 0;
    };
    std::mutex mutex;
    std::unordered_map<std::uint64_t, Entry> tiles;
    std::uint64_t bakes = 0;
};

Cache& cache() {
    static Cache c;
    return c;
}

// The tiles of the grid whose area, border included, a box reaches; false
// for a box that is not finite or would cover absurdly many tiles.
bool tileRange(const NavMeshSettings& s, const Bounds& b, int& x0, int& x1, int& y0, int& y1) {
    const float w = tileWorldSize(s);
    // One cell more than the border, so rounding cannot lose a tile that the box just touches.
    // With 0.25 cells, a 5-cell border and 16-unit tiles, reach is 1.5: a box from x = 17 to 20
    // spans 0.97 to 1.34 tiles and so lands in tiles 0 and 1.
    const float reach = static_cast<float>(tileBorderCells(s) + 1) * s.cellSize;
    const float lo[2] = {(b.min.x - reach) / w, (b.min.z - reach) / w};
    const float hi[2] = {(b.max.x + reach) / w, (b.max.z + reach) / w};
    constexpr float kLimit = 1 << 20;
    for (int i = 0; i < 2; ++i) {
        // Checked before the casts below, since converting a NaN or an out-of-range float to int
        // is undefined.
        if (!std::isfinite(lo[i]) || !std::isfinite(hi[i]) || lo[i] < -kLimit || hi[i] > kLimit ||
            hi[i] - lo[i] > 4096.f) {
            return false;
        }
    }
    x0 = static_cast<int>(std::floor(lo[0]));
    x1 = static_cast<int>(std::floor(hi[0]));
    y0 = static_cast<int>(std::floor(lo[1]));
    y1 = static_cast<int>(std::floor(hi[1]));
    return true;
}

// The casts through 32 bits keep a negative y from spreading its sign over x's half: (1, -1)
// becomes 0x00000001FFFFFFFF.
std::uint64_t tileKey(int x, int y) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
           static_cast<std::uint32_t>(y);
}

// Covers each setting bakeTile reads; one added there must be added here too, or tiles baked under
// its old value would be reused. The tile's position counts because bakeTile writes it into the
// data.
std::uint64_t jobHash(const NavMeshSettings& s, const NavTileJob& job) {
    Hasher h;
    h.value(s.cellSize);
    h.value(s.cellHeight);
    h.value(s.agentHeight);
    h.value(s.agentRadius);
    h.value(s.agentMaxClimb);
    h.value(s.agentMaxSlope);
    h.value(s.minRegionSize);
    h.value(s.tileSize);
    h.value(job.x);
    h.value(job.y);
    h.value(job.sources.size());
    for (const NavSource* source : job.sources) {
        h.word(source->hash);
    }
    h.value(job.cutouts.size());
    for (const Bounds& b : job.cutouts) {
        hashBounds(h, b);
    }
    return h.done();
}

} // namespace

void hashSources(std::vector<NavSource>& sources) {
    // Scenes share a mesh among many colliders: each is read once a bake.
    std::unordered_map<const void*, std::uint64_t> meshes;
    for (NavSource& source : sources) {
        const ColliderShape& s = source.shape;
        Hasher h;
        h.value(s.kind);
        h.value(s.center);
        h.value(s.size);
        h.value(s.radius);
        h.value(s.height);
        h.value(source.toWorld);
        hashBounds(h, source.bounds);
        if (s.kind == ColliderShape::Kind::Mesh) {
            std::uint64_t contents = 0;
            if (s.vertices && s.indices) {
                // Just the vertex hash is remembered. Indices are hashed for each source, so
                // colliders sharing vertices but not triangles still differ.
                auto [it, fresh] = meshes.try_emplace(s.vertices, 0);
                if (fresh) {
                    Hasher m;
                    m.value(s.vertices->size());
                    m.bytes(s.vertices->data(), s.vertices->size() * sizeof(glm::vec3));
                    it->second = m.done();
                }
                Hasher m;
                m.word(it->second);
                m.value(s.indices->size());
                m.bytes(s.indices->data(), s.indices->size() * sizeof(int));
                contents = m.done();
            }
            h.word(contents);
        }
        source.hash = h.done();
    }
}

NavBake bakeTiles(const NavMeshSettings& s, const std::vector<NavSource>& sources,
                  const std::vector<Bounds>& cutouts) {
    // Jobs point into sources, which must therefore stay unchanged until this returns. index maps
    // a tile's key to its place in jobs.
    std::vector<NavTileJob> jobs;
    std::unordered_map<std::uint64_t, std::size_t> index;
    int x0, x1, y0, y1;
    for (const NavSource& source : sources) {
        if (!tileRange(s, source.bounds, x0, x1, y0, y1)) {
            logWarning("navigation: a collider too large or not finite is left out of the mesh");
            continue;
        }
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                auto [it, fresh] = index.try_emplace(tileKey(x, y), jobs.size());
                if (fresh) {
                    jobs.push_back({x, y, {}, {}});
                }
                jobs[it->second].sources.push_back(&source);
            }
        }
    }
    for (const Bounds& cut : cutouts) {
        if (!tileRange(s, cut, x0, x1, y0, y1)) {
            continue;
        }
        // A cut-out alone makes no tile; only the tiles there are visited.
        if (static_cast<std::size_t>(x1 - x0 + 1) * static_cast<std::size_t>(y1 - y0 + 1) >
            index.size()) {
            // Walks whichever is shorter: a cut-out over 100 by 100 tiles costs 50 checks when 50
            // tiles exist, not 10000 lookups.
            for (auto& [key, i] : index) {
                const NavTileJob& job = jobs[i];
                if (job.x >= x0 && job.x <= x1 && job.y >= y0 && job.y <= y1) {
                    jobs[i].cutouts.push_back(cut);
                }
            }
            continue;
        }
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (auto it = index.find(tileKey(x, y)); it != index.end()) {
                    jobs[it->second].cutouts.push_back(cut);
                }
            }
        }
    }
    // Gives tiles row by row, whatever order the colliders reached them in. The positions in index
    // are stale from here on, so cut-outs have to be handed out before this.
    std::sort(jobs.begin(), jobs.end(), [](const NavTileJob& a, const NavTileJob& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });

    Cache& c = cache();
    std::vector<std::shared_ptr<const NavTileData>> found(jobs.size());
    std::vector<std::uint64_t> hashes(jobs.size());
    std::vector<std::size_t> missing;
    std::uint64_t bake = 0;
    {
        std::lock_guard lock(c.mutex);
        bake = ++c.bakes;
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            hashes[i] = jobHash(s, jobs[i]);
            if (auto it = c.tiles.find(hashes[i]); it != c.tiles.end()) {
                // Marks the tile as used, which keeps it through the clean-up at the end.
                it->second.lastBake = bake;
                found[i] = it->second.data;
            } else {
                missing.push_back(i);
            }
        }
    }

    // Tiles are independent: each worker takes the next one and keeps its
    // result in that tile's place, so the mesh does not depend on which
    // worker baked what.
    std::vector<NavTileData> baked(missing.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k = next++; k < missing.size(); k = next++) {
            baked[k] = bakeTile(s, jobs[missing[k]]);
        }
    };
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    // Counts the calling thread, hence the loop from 1. Five missing tiles allow at most three
    // workers, two of them new threads; one or none starts no thread.
    const std::size_t workers =
        std::min<std::size_t>({std::size_t{4}, hardware, (missing.size() + 1) / 2});
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < workers; ++t) {
        threads.emplace_back(work);
    }
    work();
    // The workers use this function's locals by reference, and baked may be read only once they
    // have finished.
    for (std::thread& t : threads) {
        t.join();
    }

    NavBake result;
    result.baked = static_cast<int>(missing.size());
    result.reused = static_cast<int>(jobs.size() - missing.size());
    {
        std::lock_guard lock(c.mutex);
        for (std::size_t k = 0; k < missing.size(); ++k) {
            // Logged here on the calling thread, before the move empties the entry. A reused tile
            // does not repeat its warnings.
            for (const std::string& e : baked[k].errors) {
                logWarning(e);
            }
            baked[k].errors.clear();
            auto data = std::make_shared<const NavTileData>(std::move(baked[k]));
            found[missing[k]] = data;
            c.tiles[hashes[missing[k]]] = {data, bake};
        }
        // Keeps tiles used by this bake or the one before: at bake 7, an entry last used in 6
        // stays and one from 5 goes. Switching back and forth between two states of a scene thus
        // bakes nothing anew.
        std::erase_if(c.tiles, [&](const auto& e) { return e.second.lastBake + 1 < bake; });
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        // Tiles with nothing walkable stay in the cache, so they are not baked again, but are not
        // handed out.
        if (!found[i]->bytes.empty()) {
            result.tiles.push_back({jobs[i].x, jobs[i].y, std::move(found[i]), hashes[i]});
        }
    }
    return result;
}

// Tiles already handed out live on through their shared pointers. The bake counter runs on.
void dropNavTileCache() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.tiles.clear();
}

std::size_t navTileCacheSize() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.tiles.size();
}

} // namespace engine
