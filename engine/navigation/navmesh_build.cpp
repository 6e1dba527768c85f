#include "engine/navigation/navmesh_build.h"

#include "engine/log.h"
#include "engine/navigation/navigation_detail.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace engine {

namespace {

// Recast's own context keeps its log to itself; ours passes warnings on.
class LoggingContext : public rcContext {
public:
    LoggingContext() : rcContext(true) {}

protected:
    void doLog(const rcLogCategory category, const char* msg, const int) override {
        if (category == RC_LOG_ERROR) {
            logError(std::string("navigation: ") + msg);
        } else if (category == RC_LOG_WARNING) {
            logWarning(std::string("navigation: ") + msg);
        }
    }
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

// Only the largest connected walkable area gets the walk flag: box tops and
// pits that no agent can reach from it stay out of every query.
void flagLargestArea(rcPolyMesh& pm) {
    const int nvp = pm.nvp;
    std::vector<int> component(static_cast<std::size_t>(pm.npolys), -1);
    std::vector<double> areas;
    std::vector<int> stack;
    for (int start = 0; start < pm.npolys; ++start) {
        if (component[start] >= 0 || pm.areas[start] == RC_NULL_AREA) {
            continue;
        }
        const int id = static_cast<int>(areas.size());
        areas.push_back(0.0);
        component[start] = id;
        stack.push_back(start);
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const unsigned short* poly = &pm.polys[p * nvp * 2];
            int n = 0;
            while (n < nvp && poly[n] != RC_MESH_NULL_IDX) {
                ++n;
            }
            double area = 0.0;
            for (int j = 0; j < n; ++j) {
                const unsigned short* a = &pm.verts[poly[j] * 3];
                const unsigned short* b = &pm.verts[poly[(j + 1) % n] * 3];
                area += static_cast<double>(a[0]) * b[2] - static_cast<double>(b[0]) * a[2];
            }
            areas[id] += std::abs(area) * 0.5;
            for (int j = 0; j < n; ++j) {
                const unsigned short nei = poly[nvp + j];
                if (nei & 0x8000) {
                    continue; // no neighbour, or the tile's border
                }
                if (component[nei] < 0 && pm.areas[nei] != RC_NULL_AREA) {
                    component[nei] = id;
                    stack.push_back(nei);
                }
            }
        }
    }
    const int largest =
        areas.empty()
            ? -1
            : static_cast<int>(std::max_element(areas.begin(), areas.end()) - areas.begin());
    for (int i = 0; i < pm.npolys; ++i) {
        pm.flags[i] = component[i] == largest && largest >= 0 ? kWalkFlag : 0;
    }
}

// The heightfield stands for each cell by the highest point of its surface
// there, so on a slope the mesh floats by up to half a cell's rise. Each
// detail vertex is put back onto the ground triangle under it (the nearest
// one a little above or below), so that agents stand where the physics world
// holds things up.
void dropOntoGround(rcPolyMeshDetail& dm, const NavBuildInput& in, const unsigned char* areas,
                    float reach) {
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
    for (int i = 0; i < dm.nverts; ++i) {
        float* p = &dm.verts[i * 3];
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
        p[1] = best;
    }
}

} // namespace

bool buildNavMeshData(const NavMeshSettings& s, const NavBuildInput& input,
                      NavBuildOutput& output) {
    output = {};
    const int nverts = static_cast<int>(input.vertices.size() / 3);
    const int ntris = static_cast<int>(input.triangles.size() / 3);
    if (nverts == 0 || ntris == 0) {
        return false;
    }
    LoggingContext ctx;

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
    rcCalcBounds(input.vertices.data(), nverts, cfg.bmin, cfg.bmax);
    for (int i = 0; i < 3; i += 2) {
        cfg.bmin[i] -= cfg.cs * 2.f;
        cfg.bmax[i] += cfg.cs * 2.f;
    }
    // A surface's floor is rounded up to the next cell: from a base one cell
    // (less a little) under the lowest point, surfaces at whole cells (the
    // ground at 0) keep their height instead of rising by a cell.
    cfg.bmin[1] -= cfg.ch - 0.001f;
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
        return false;
    }
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, input.vertices.data(), nverts,
                            input.triangles.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, input.vertices.data(), nverts, input.triangles.data(),
                              areas.data(), ntris, *solid, cfg.walkableClimb)) {
        return false;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        return false;
    }
    solid.reset();
    markUnwalkable(*chf, s, input);
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        return false;
    }
    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        return false;
    }
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        return false;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh)) {
        return false;
    }
    if (pmesh->npolys == 0) {
        return false;
    }
    dropOntoGround(*dmesh, input, areas.data(), cfg.ch * 2.f + s.cellSize);
    flagLargestArea(*pmesh);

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
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &output.data, &output.size)) {
        logError("navigation: the mesh data could not be made");
        return false;
    }
    output.polygons = pmesh->npolys;
    return true;
}

} // namespace engine
