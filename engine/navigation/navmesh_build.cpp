#include "engine/navigation/navmesh_build.h"

#include "engine/navigation/navigation_detail.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <memory>
#include <string>

namespace engine {

namespace {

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

// Recast's own context keeps its log to itself; ours passes warnings on.
// Kept, not logged: tiles bake on workers, and the log is the main thread's.
class LoggingContext : public rcContext {
public:
    explicit LoggingContext(std::vector<std::string>& out) : rcContext(true), m_out(out) {}

protected:
    void doLog(const rcLogCategory category, const char* msg, const int) override {
        if (category == RC_LOG_ERROR || category == RC_LOG_WARNING) {
            m_out.push_back(std::string("navigation: ") + msg);
        }
    }

private:
    std::vector<std::string>& m_out;
};

struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Floors under a solid's top (its inside) and floors where a standing agent
// would reach into a cut-out volume are no ground.
void markUnwalkable(const rcCompactHeightfield& chf, const NavMeshSettings& s,
                    const NavBuildInput& input) {
    const float margin = std::max(2.f * chf.ch, 0.1f);
    auto cellRange = [&](const Bounds& b, int& x0, int& x1, int& z0, int& z1) {
        x0 = std::max(0, static_cast<int>(std::floor((b.min.x - chf.bmin[0]) / chf.cs)));
        x1 =
            std::min(chf.width - 1, static_cast<int>(std::floor((b.max.x - chf.bmin[0]) / chf.cs)));
        z0 = std::max(0, static_cast<int>(std::floor((b.min.z - chf.bmin[2]) / chf.cs)));
        z1 = std::min(chf.height - 1,
                      static_cast<int>(std::floor((b.max.z - chf.bmin[2]) / chf.cs)));
    };
    for (const NavVolume& solid : input.solids) {
        if (!solid.contains) {
            continue;
        }
        int x0, x1, z0, z1;
        cellRange(solid.bounds, x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                const rcCompactCell& c = chf.cells[x + z * chf.width];
                for (unsigned i = c.index, n = c.index + c.count; i < n; ++i) {
                    if (chf.areas[i] == RC_NULL_AREA) {
                        continue;
                    }
                    const float floorY = chf.bmin[1] + chf.spans[i].y * chf.ch;
                    if (floorY < solid.bounds.min.y - margin || floorY > solid.bounds.max.y) {
                        continue;
                    }
                    const glm::vec3 p{chf.bmin[0] + (x + 0.5f) * chf.cs, floorY + margin,
                                      chf.bmin[2] + (z + 0.5f) * chf.cs};
                    if (solid.contains(p)) {
                        chf.areas[i] = RC_NULL_AREA;
                    }
                }
            }
        }
    }
    for (const Bounds& cut : input.cutouts) {
        int x0, x1, z0, z1;
        cellRange(cut, x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                const rcCompactCell& c = chf.cells[x + z * chf.width];
                for (unsigned i = c.index, n = c.index + c.count; i < n; ++i) {
                    const float floorY = chf.bmin[1] + chf.spans[i].y * chf.ch;
                    // Floors sit up to a cell above the surface they stand for.
                    if (floorY - chf.ch <= cut.max.y && floorY + s.agentHeight >= cut.min.y) {
                        chf.areas[i] = RC_NULL_AREA;
                    }
                }
            }
        }
    }
}

// The heightfield stands for each cell by the highest point of its surface
// there, so on a slope the mesh floats by up to half a cell's rise. Each
// detail vertex is put back onto the ground triangle under it (the nearest
// one a little above or below), so that agents stand where the physics world
// holds things up.
// The polygons' own corners too: Detour keeps them apart from the detail
// vertices, on the heightfield's grain.
void dropOntoGround(rcPolyMeshDetail& dm, rcPolyMesh& pm, const NavBuildInput& in,
                    const unsigned char* areas, float reach) {
    constexpr float kCell = 2.f;
    const float* v = in.vertices.data();
    const int ntris = static_cast<int>(in.triangles.size() / 3);
    if (ntris == 0 || dm.nverts == 0) {
        return;
    }
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int i = 0; i < dm.nverts; ++i) {
        lo[0] = std::min(lo[0], dm.verts[i * 3]);
        lo[1] = std::min(lo[1], dm.verts[i * 3 + 2]);
        hi[0] = std::max(hi[0], dm.verts[i * 3]);
        hi[1] = std::max(hi[1], dm.verts[i * 3 + 2]);
    }
    const int w = static_cast<int>((hi[0] - lo[0]) / kCell) + 1;
    const int h = static_cast<int>((hi[1] - lo[1]) / kCell) + 1;
    std::vector<std::vector<int>> grid(static_cast<std::size_t>(w) * h);
    auto cellOf = [&](float x, float lim, float origin) {
        return std::clamp(static_cast<int>((x - origin) / kCell), 0, static_cast<int>(lim));
    };
    for (int t = 0; t < ntris; ++t) {
        if (areas[t] == RC_NULL_AREA) {
            continue; // walls and undersides carry no one
        }
        const int* tri = &in.triangles[t * 3];
        float mn[2] = {1e30f, 1e30f}, mx[2] = {-1e30f, -1e30f};
        for (int k = 0; k < 3; ++k) {
            mn[0] = std::min(mn[0], v[tri[k] * 3]);
            mx[0] = std::max(mx[0], v[tri[k] * 3]);
            mn[1] = std::min(mn[1], v[tri[k] * 3 + 2]);
            mx[1] = std::max(mx[1], v[tri[k] * 3 + 2]);
        }
        if (mx[0] < lo[0] || mn[0] > hi[0] || mx[1] < lo[1] || mn[1] > hi[1]) {
            continue;
        }
        for (int z = cellOf(mn[1], h - 1, lo[1]); z <= cellOf(mx[1], h - 1, lo[1]); ++z) {
            for (int x = cellOf(mn[0], w - 1, lo[0]); x <= cellOf(mx[0], w - 1, lo[0]); ++x) {
                grid[static_cast<std::size_t>(z) * w + x].push_back(t);
            }
        }
    }
    // The ground's height under p nearest to p[1], within reach; p[1] when none.
    auto groundAt = [&](const float* p) {
        const auto& cell = grid[static_cast<std::size_t>(cellOf(p[2], h - 1, lo[1])) * w +
                                cellOf(p[0], w - 1, lo[0])];
        float best = p[1];
        float bestGap = reach;
        for (const int t : cell) {
            const float* a = &v[in.triangles[t * 3] * 3];
            const float* b = &v[in.triangles[t * 3 + 1] * 3];
            const float* c = &v[in.triangles[t * 3 + 2] * 3];
            const float d = (b[2] - c[2]) * (a[0] - c[0]) + (c[0] - b[0]) * (a[2] - c[2]);
            if (std::abs(d) < 1e-12f) {
                continue;
            }
            const float l1 = ((b[2] - c[2]) * (p[0] - c[0]) + (c[0] - b[0]) * (p[2] - c[2])) / d;
            const float l2 = ((c[2] - a[2]) * (p[0] - c[0]) + (a[0] - c[0]) * (p[2] - c[2])) / d;
            const float l3 = 1.f - l1 - l2;
            constexpr float kEdge = -1e-4f;
            if (l1 < kEdge || l2 < kEdge || l3 < kEdge) {
                continue;
            }
            const float y = l1 * a[1] + l2 * b[1] + l3 * c[1];
            if (std::abs(y - p[1]) < bestGap) {
                bestGap = std::abs(y - p[1]);
                best = y;
            }
        }
        return best;
    };
    for (int i = 0; i < dm.nverts; ++i) {
        float* p = &dm.verts[i * 3];
        p[1] = groundAt(p);
    }
    for (int i = 0; i < pm.nverts; ++i) {
        unsigned short* q = &pm.verts[i * 3];
        const float p[3] = {pm.bmin[0] + q[0] * pm.cs, pm.bmin[1] + q[1] * pm.ch,
                            pm.bmin[2] + q[2] * pm.cs};
        const float y = std::round((groundAt(p) - pm.bmin[1]) / pm.ch);
        q[1] = static_cast<unsigned short>(std::clamp(y, 0.f, 65535.f));
    }
}

// Triangles of a convex shape in its own space, each wound so that its normal
// points away from the centre (Recast takes upward faces as ground).
void addConvex(NavBuildInput& in, const glm::mat4& m, const std::vector<glm::vec3>& local,
               const std::vector<int>& tris, const glm::vec3& centre) {
    const int base = static_cast<int>(in.vertices.size() / 3);
    for (const glm::vec3& v : local) {
        const glm::vec3 w = glm::vec3(m * glm::vec4(v, 1.f));
        in.vertices.insert(in.vertices.end(), {w.x, w.y, w.z});
    }
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        int a = tris[t], b = tris[t + 1], c = tris[t + 2];
        const glm::vec3 n = glm::cross(local[b] - local[a], local[c] - local[a]);
        const glm::vec3 mid = (local[a] + local[b] + local[c]) / 3.f;
        if (glm::dot(n, mid - centre) < 0.f) {
            std::swap(b, c);
        }
        // A mirroring scale turns the winding over.
        if (glm::determinant(glm::mat3(m)) < 0.f) {
            std::swap(b, c);
        }
        in.triangles.insert(in.triangles.end(), {base + a, base + b, base + c});
    }
}

// A sphere of latitude rings; the upper half lifted by lift, the lower half
// lowered by it (a capsule's caps around its straight part).
// Rings and segments enough that the flat faces stay within a few
// centimetres of the round surface that physics (and the player) stand on:
// a hill's agents neither sink into it nor float.
void roundShape(const glm::vec3& centre, float radius, float lift, float worldRadius,
                std::vector<glm::vec3>& verts, std::vector<int>& tris) {
    constexpr float kTolerance = 0.05f;
    const float cosine = 1.f - kTolerance / std::max(worldRadius, kTolerance);
    const int wanted = static_cast<int>(std::ceil(glm::pi<float>() / std::acos(cosine)));
    // A multiple of four: a capsule's straight part starts at a ring.
    const int kSegments = std::clamp((wanted + 3) / 4 * 4, 12, 64);
    const int kRings = kSegments / 2;
    verts.push_back(centre + glm::vec3(0.f, radius + lift, 0.f));
    for (int r = 1; r < kRings; ++r) {
        const float phi = glm::pi<float>() * static_cast<float>(r) / kRings;
        const float y = std::cos(phi) * radius + (r <= kRings / 2 ? lift : -lift);
        const float ring = std::sin(phi) * radius;
        for (int s = 0; s < kSegments; ++s) {
            const float th = glm::two_pi<float>() * static_cast<float>(s) / kSegments;
            verts.push_back(centre + glm::vec3(std::cos(th) * ring, y, std::sin(th) * ring));
        }
        if (r == kRings / 2 && lift > 0.f) {
            // The straight part: the equator twice, raised and lowered.
            for (int s = 0; s < kSegments; ++s) {
                const float th = glm::two_pi<float>() * static_cast<float>(s) / kSegments;
                verts.push_back(centre +
                                glm::vec3(std::cos(th) * ring, -lift, std::sin(th) * ring));
            }
        }
    }
    verts.push_back(centre - glm::vec3(0.f, radius + lift, 0.f));
    const int rings = static_cast<int>(verts.size() - 2) / kSegments;
    const int bottom = static_cast<int>(verts.size()) - 1;
    for (int s = 0; s < kSegments; ++s) {
        const int s1 = (s + 1) % kSegments;
        tris.insert(tris.end(), {0, 1 + s, 1 + s1});
        const int last = 1 + (rings - 1) * kSegments;
        tris.insert(tris.end(), {bottom, last + s1, last + s});
        for (int r = 0; r + 1 < rings; ++r) {
            const int a = 1 + r * kSegments, b = 1 + (r + 1) * kSegments;
            tris.insert(tris.end(), {a + s, b + s, b + s1});
            tris.insert(tris.end(), {a + s, b + s1, a + s1});
        }
    }
}

float largestScale(const glm::mat4& m) {
    return std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

// clip: a mesh's triangles wholly outside it in x and z are left out (Recast
// would drop them anyway, after the cost of reading them).
void addCollider(NavBuildInput& in, const NavSource& source, const Bounds& clip) {
    const glm::mat4& m = source.toWorld;
    const glm::mat4 inv = glm::inverse(m);
    const ColliderShape& s = source.shape;
    std::vector<glm::vec3> verts;
    std::vector<int> tris;
    NavVolume volume{source.bounds, nullptr};
    switch (s.kind) {
    case ColliderShape::Kind::Box: {
        const glm::vec3 h = s.size * 0.5f;
        for (int i = 0; i < 8; ++i) {
            verts.push_back(s.center +
                            glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
        }
        tris = {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5};
        addConvex(in, m, verts, tris, s.center);
        const glm::vec3 c = s.center;
        volume.contains = [inv, c, h](const glm::vec3& p) {
            const glm::vec3 l = glm::vec3(inv * glm::vec4(p, 1.f)) - c;
            return std::abs(l.x) <= h.x && std::abs(l.y) <= h.y && std::abs(l.z) <= h.z;
        };
        break;
    }
    case ColliderShape::Kind::Sphere: {
        roundShape(s.center, s.radius, 0.f, s.radius * largestScale(m), verts, tris);
        addConvex(in, m, verts, tris, s.center);
        const glm::vec3 c = s.center;
        const float r = s.radius;
        volume.contains = [inv, c, r](const glm::vec3& p) {
            return glm::length(glm::vec3(inv * glm::vec4(p, 1.f)) - c) <= r;
        };
        break;
    }
    case ColliderShape::Kind::Capsule: {
        const float half = std::max(0.f, s.height * 0.5f - s.radius);
        roundShape(s.center, s.radius, half, s.radius * largestScale(m), verts, tris);
        addConvex(in, m, verts, tris, s.center);
        const glm::vec3 c = s.center;
        const float r = s.radius;
        volume.contains = [inv, c, r, half](const glm::vec3& p) {
            glm::vec3 l = glm::vec3(inv * glm::vec4(p, 1.f)) - c;
            l.y -= std::clamp(l.y, -half, half);
            return glm::length(l) <= r;
        };
        break;
    }
    case ColliderShape::Kind::Mesh: {
        if (!s.vertices || !s.indices) {
            return;
        }
        // A mesh need not be closed: each triangle faces up, as ground does.
        const int base = static_cast<int>(in.vertices.size() / 3);
        std::vector<glm::vec3> world;
        for (const glm::vec3& v : *s.vertices) {
            world.push_back(glm::vec3(m * glm::vec4(v, 1.f)));
            in.vertices.insert(in.vertices.end(), {world.back().x, world.back().y, world.back().z});
        }
        const std::vector<int>& idx = *s.indices;
        const int n = static_cast<int>(world.size());
        for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
            int a = idx[t], b = idx[t + 1], c = idx[t + 2];
            if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
                continue;
            }
            const glm::vec3 lo = glm::min(world[a], glm::min(world[b], world[c]));
            const glm::vec3 hi = glm::max(world[a], glm::max(world[b], world[c]));
            if (hi.x < clip.min.x || lo.x > clip.max.x || hi.z < clip.min.z || lo.z > clip.max.z) {
                continue;
            }
            if (glm::cross(world[b] - world[a], world[c] - world[a]).y < 0.f) {
                std::swap(b, c);
            }
            in.triangles.insert(in.triangles.end(), {base + a, base + b, base + c});
        }
        return;
    }
    }
    in.solids.push_back(std::move(volume));
}

} // namespace

float tileWorldSize(const NavMeshSettings& s) {
    return static_cast<float>(s.tileSize) * s.cellSize;
}

int tileBorderCells(const NavMeshSettings& s) {
    return static_cast<int>(std::ceil(s.agentRadius / s.cellSize)) + 3;
}

Bounds tileBounds(const NavMeshSettings& s, int x, int y) {
    const float w = tileWorldSize(s);
    const float b = static_cast<float>(tileBorderCells(s)) * s.cellSize;
    constexpr float kFar = 1e30f;
    return {{static_cast<float>(x) * w - b, -kFar, static_cast<float>(y) * w - b},
            {static_cast<float>(x + 1) * w + b, kFar, static_cast<float>(y + 1) * w + b}};
}

NavTileData bakeTile(const NavMeshSettings& s, const NavTileJob& job) {
    NavTileData out;
    const Bounds clip = tileBounds(s, job.x, job.y);
    NavBuildInput input;
    for (const NavSource* source : job.sources) {
        addCollider(input, *source, clip);
    }
    input.cutouts = job.cutouts;
    const int nverts = static_cast<int>(input.vertices.size() / 3);
    const int ntris = static_cast<int>(input.triangles.size() / 3);
    if (nverts == 0 || ntris == 0) {
        return out;
    }
    LoggingContext ctx(out.errors);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    const float regionCells = s.minRegionSize / cfg.cs;
    cfg.minRegionArea = static_cast<int>(regionCells * regionCells);
    cfg.mergeRegionArea = static_cast<int>(std::pow(5.f / cfg.cs, 2.f));
    cfg.maxVertsPerPoly = 6;
    // Fine enough that agents follow the kink at a hill's foot.
    cfg.detailSampleDist = cfg.cs * 2.f;
    cfg.detailSampleMaxError = cfg.ch;
    cfg.tileSize = s.tileSize;
    cfg.borderSize = tileBorderCells(s);
    cfg.width = cfg.tileSize + 2 * cfg.borderSize;
    cfg.height = cfg.width;
    float lo[3], hi[3];
    rcCalcBounds(input.vertices.data(), nverts, lo, hi);
    cfg.bmin[0] = clip.min.x;
    cfg.bmin[2] = clip.min.z;
    cfg.bmax[0] = clip.max.x;
    cfg.bmax[2] = clip.max.z;
    // A surface's floor is rounded up to the next cell: from a base one cell
    // (less a little) under a whole cell of the world, surfaces at whole
    // cells (the ground at 0) keep their height instead of rising by a cell,
    // and every tile rounds the same way.
    cfg.bmin[1] = std::floor(lo[1] / cfg.ch + 1e-3f) * cfg.ch - (cfg.ch - 0.001f);
    cfg.bmax[1] = hi[1] + s.agentHeight;

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
        return out;
    }
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, input.vertices.data(), nverts,
                            input.triangles.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, input.vertices.data(), nverts, input.triangles.data(),
                              areas.data(), ntris, *solid, cfg.walkableClimb)) {
        return out;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        return out;
    }
    solid.reset();
    markUnwalkable(*chf, s, input);
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        return out;
    }
    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        return out;
    }
    if (cset->nconts == 0) {
        return out;
    }
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        return out;
    }
    if (pmesh->npolys == 0) {
        return out;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh)) {
        return out;
    }
    chf.reset();
    cset.reset();
    dropOntoGround(*dmesh, *pmesh, input, areas.data(), cfg.ch * 2.f + s.cellSize);
    // Which of them the main area reaches is known only once every tile is
    // in the mesh.
    for (int i = 0; i < pmesh->npolys; ++i) {
        pmesh->flags[i] = kWalkFlag;
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    params.tileX = job.x;
    params.tileY = job.y;
    params.tileLayer = 0;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        out.errors.push_back("navigation: the data of a tile could not be made");
        return out;
    }
    out.bytes.assign(data, data + size);
    dtFree(data);
    out.polygons = pmesh->npolys;
    out.areas.resize(static_cast<std::size_t>(pmesh->npolys));
    for (int i = 0; i < pmesh->npolys; ++i) {
        const unsigned short* poly = &pmesh->polys[i * pmesh->nvp * 2];
        int n = 0;
        while (n < pmesh->nvp && poly[n] != RC_MESH_NULL_IDX) {
            ++n;
        }
        double area = 0.0;
        for (int j = 0; j < n; ++j) {
            const unsigned short* a = &pmesh->verts[poly[j] * 3];
            const unsigned short* b = &pmesh->verts[poly[(j + 1) % n] * 3];
            area += static_cast<double>(a[0]) * b[2] - static_cast<double>(b[0]) * a[2];
        }
        out.areas[i] = static_cast<float>(std::abs(area) * 0.5 * cfg.cs * cfg.cs);
    }
    return out;
}

} // namespace engine
