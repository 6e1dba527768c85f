// The navigation world: the scene's colliders into a Recast build, the Detour
// mesh, query and crowd, and the agents' objects placed after each crowd step.
#include "engine/navigation/navigation_world.h"

#include "engine/log.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_modifier.h"
#include "engine/navigation/nav_obstacle.h"
#include "engine/navigation/navigation_detail.h"
#include "engine/navigation/navmesh_build.h"
#include "engine/navigation/navmesh_tiles.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/render/debug_draw.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <typeinfo>
#include <unordered_map>

namespace engine {

namespace {

// The newest world. Each world remembers the one before it and puts it back when it ends, so
// worlds may nest.
NavigationWorld* g_current = nullptr;

// Agents and obstacles share these places; a join beyond them fails with a warning.
constexpr int kMaxAgents = 256;
constexpr float kMaxAgentRadius = 2.f;
constexpr int kMaxQueryNodes = 4096;
// How far from a point the mesh is searched: an agent's object, a
// destination.
constexpr glm::vec3 kJoinExtents{2.f, 4.f, 2.f};
// The same reach as SetDestination uses, so a destination stored before the mesh existed is judged
// by the same measure once it is requested.
constexpr glm::vec3 kDestinationExtents{1.f, 2.f, 1.f};
constexpr glm::vec3 kUp{0.f, 1.f, 0.f};

// Tells one scene load from the next; 0 without a runtime. A mesh counts only while this number
// equals the one it was built for.
int currentLoad() {
    Runtime* rt = Runtime::current();
    return rt ? rt->scene.loadCount() : 0;
}

// Agents and obstacles are final classes: their exact types say it all.
bool movesOnItsOwn(const Collider& c) {
    // A body that moves would leave its shape in the mesh at the spot where it stood during the
    // build.
    if (c.attachedRigidbody() || dynamic_cast<const CharacterController*>(&c)) {
        return true;
    }
    for (const auto& other : c.gameObject().components()) {
        const Component& component = *other;
        const std::type_info& type = typeid(component);
        if (type == typeid(NavMeshAgent) || type == typeid(NavMeshObstacle)) {
            return true;
        }
    }
    return false;
}

// The world box of a shape under m: exact for the round and box shapes (the
// triangles the bake makes lie inside it), the collider's own for a mesh.
Bounds worldBounds(const Collider& collider, const ColliderShape& s, const glm::mat4& m) {
    const glm::mat3 l(m);
    auto around = [&](const glm::vec3& local, const glm::vec3& extent) {
        const glm::vec3 c = glm::vec3(m * glm::vec4(local, 1.f));
        return Bounds{c - extent, c + extent};
    };
    // Half sizes of a unit ball under l, along each world axis.
    auto ball = [&](float r) {
        glm::vec3 e;
        for (int i = 0; i < 3; ++i) {
            // The length of row i of the matrix times the radius, which is how far the stretched
            // ball reaches along that world axis. With scale (2,1,1) and radius 0.5 this gives (1,
            // 0.5, 0.5).
            e[i] = r * std::sqrt(l[0][i] * l[0][i] + l[1][i] * l[1][i] + l[2][i] * l[2][i]);
        }
        return e;
    };
    switch (s.kind) {
    case ColliderShape::Kind::Box: {
        const glm::vec3 h = s.size * 0.5f;
        glm::vec3 e;
        for (int i = 0; i < 3; ++i) {
            // Each local half side adds the absolute part of it that points along world axis i. A
            // cube of side 2 turned 45 degrees about Y reaches 0.707 + 0.707 = 1.414 along X. The
            // absolute values also cover mirrored scales and negative sizes.
            e[i] = std::abs(l[0][i]) * std::abs(h.x) + std::abs(l[1][i]) * std::abs(h.y) +
                   std::abs(l[2][i]) * std::abs(h.z);
        }
        return around(s.center, e);
    }
    case ColliderShape::Kind::Sphere:
        return around(s.center, ball(std::abs(s.radius)));
    case ColliderShape::Kind::Capsule: {
        // Half the length of the straight part: height 2 and radius 0.5 leave 0.5. A capsule
        // shorter than its own diameter is clamped to 0 and becomes a ball.
        const float half = std::max(0.f, s.height * 0.5f - s.radius);
        // The capsule lies along local Y, so its box is the box of that segment grown by the
        // ball's.
        const glm::vec3 axis = glm::abs(l[1]) * half;
        return around(s.center, axis + ball(std::abs(s.radius)));
    }
    case ColliderShape::Kind::Mesh:
        break;
    }
    return collider.bounds();
}

// The scene's static colliders and cut-outs, through the scene's index by
// type: the cost follows the colliders, not the objects.
// As Transform::localToWorld, the same products in the same order, with
// each parent's placement worked out once: a scene's colliders share few
// parents (every object of a copied area under one).
glm::mat4 placement(const Transform& t, std::unordered_map<const Transform*, glm::mat4>& parents) {
    const glm::mat4 local = glm::translate(glm::mat4(1.f), t.localPosition) *
                            glm::mat4_cast(t.localRotation) *
                            glm::scale(glm::mat4(1.f), t.localScale);
    const Transform* p = t.parent();
    if (!p) {
        return local;
    }
    auto it = parents.find(p);
    if (it == parents.end()) {
        // Worked out before the insert, because the recursion adds the grandparents to the same
        // map and can invalidate iterators into it.
        const glm::mat4 m = placement(*p, parents);
        it = parents.emplace(p, m).first;
    }
    return it->second * local;
}

void gatherScene(std::vector<NavSource>& sources, std::vector<Bounds>& cutouts) {
    Runtime* rt = Runtime::current();
    if (!rt) {
        return;
    }
    // Lives for one gathering only: the matrices go stale as soon as a parent moves.
    std::unordered_map<const Transform*, glm::mat4> parents;
    rt->scene.forEachLive<Collider>([&](Collider& collider) {
        // Triggers do not block, so they add no geometry; one that should keep agents out does so
        // through a modifier below.
        if (!collider.isTrigger && !movesOnItsOwn(collider)) {
            NavSource& s = sources.emplace_back();
            s.shape = collider.shape();
            s.toWorld = placement(collider.transform(), parents);
            s.bounds = worldBounds(collider, s.shape, s.toWorld);
        }
    });
    rt->scene.forEachLive<NavMeshModifier>([&](NavMeshModifier& modifier) {
        if (modifier.notWalkable) {
            cutouts.push_back(modifier.volume());
        }
    });
}

// Only the largest connected walkable area keeps the walk flag: box tops
// and pits that no agent can reach from it stay out of every query. Over
// the links, so across tiles. Returns the polygons that keep it.
std::size_t flagLargestArea(dtNavMesh& mesh,
                            const std::vector<const std::vector<float>*>& tileAreas) {
    const int maxTiles = mesh.getMaxTiles();
    // Running totals that give each polygon one flat index, first[tile] + polygon. Tiles of 3, 0
    // and 5 polygons make 0, 3, 3, 8, so polygon 2 of tile 2 has index 5.
    std::vector<std::size_t> first(static_cast<std::size_t>(maxTiles) + 1, 0);
    // Tiles are read through a const reference because the non-const getTile is private in Detour.
    const dtNavMesh& view = mesh;
    for (int t = 0; t < maxTiles; ++t) {
        const dtMeshTile* tile = view.getTile(t);
        first[t + 1] = first[t] + (tile && tile->header ? tile->header->polyCount : 0);
    }
    std::vector<int> component(first[maxTiles], -1);
    std::vector<double> areas;
    std::vector<std::pair<int, int>> stack; // tile, polygon
    for (int t = 0; t < maxTiles; ++t) {
        const dtMeshTile* tile = view.getTile(t);
        if (!tile || !tile->header) {
            continue;
        }
        for (int i = 0; i < tile->header->polyCount; ++i) {
            // Starts a new area at each ground polygon that no earlier flood reached. Off-mesh
            // connections keep component -1 and never join areas.
            if (component[first[t] + i] >= 0 || tile->polys[i].getType() != DT_POLYTYPE_GROUND) {
                continue;
            }
            const int id = static_cast<int>(areas.size());
            areas.push_back(0.0);
            component[first[t] + i] = id;
            stack.push_back({t, i});
            // A flood fill with its own stack, so that a large area cannot exhaust the call stack.
            // A polygon is marked when pushed, not when popped, and so is counted once.
            while (!stack.empty()) {
                const auto [pt, pi] = stack.back();
                stack.pop_back();
                const dtMeshTile& at = *view.getTile(pt);
                const dtPoly& poly = at.polys[pi];
                // Needs an entry for every tile in the mesh, which updateMesh sets when it adds
                // one.
                areas[id] += (*tileAreas[pt])[pi];
                for (unsigned k = poly.firstLink; k != DT_NULL_LINK; k = at.links[k].next) {
                    unsigned salt, it, ip;
                    mesh.decodePolyId(at.links[k].ref, salt, it, ip);
                    const dtMeshTile* other = view.getTile(static_cast<int>(it));
                    int& c = component[first[it] + ip];
                    if (c < 0 && other->polys[ip].getType() == DT_POLYTYPE_GROUND) {
                        c = id;
                        stack.push_back({static_cast<int>(it), static_cast<int>(ip)});
                    }
                }
            }
        }
    }
    // Of equally large areas the first one found wins; -1 when the mesh has no ground polygon.
    const int largest =
        areas.empty()
            ? -1
            : static_cast<int>(std::max_element(areas.begin(), areas.end()) - areas.begin());
    std::size_t kept = 0;
    for (int t = 0; t < maxTiles; ++t) {
        const dtMeshTile* tile = view.getTile(t);
        if (!tile || !tile->header) {
            continue;
        }
        const dtPolyRef base = mesh.getPolyRefBase(tile);
        for (int i = 0; i < tile->header->polyCount; ++i) {
            // Without the test on largest, a mesh with no areas would match -1 with -1 and flag
            // its unreached polygons as walkable.
            const bool keep = largest >= 0 && component[first[t] + i] == largest;
            mesh.setPolyFlags(base | static_cast<dtPolyRef>(i), keep ? kWalkFlag : 0);
            kept += keep;
        }
    }
    return kept;
}

// The smallest number of bits that can count n things: 0 for n up to 1, 3 for 5 as well as for 8.
unsigned bitsFor(std::size_t n) {
    unsigned bits = 0;
    while ((std::size_t{1} << bits) < n) {
        ++bits;
    }
    return bits;
}

// Packs a tile's place into one key, x in the upper half. Going through 32 unsigned bits keeps a
// negative y from spilling into x: (-1, 2) becomes 0xFFFFFFFF00000002. updateMesh unpacks it the
// same way.
std::uint64_t placeKey(int x, int y) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
           static_cast<std::uint32_t>(y);
}

dtCrowdAgentParams agentParams(const NavMeshAgent& a) {
    // Scene values are raised to workable minimums, so a zero radius becomes 0.05 and a negative
    // speed 0.
    dtCrowdAgentParams p{};
    p.radius = std::max(0.05f, a.radius);
    p.height = std::max(0.05f, a.height);
    p.maxAcceleration = std::max(0.f, a.acceleration);
    p.maxSpeed = std::max(0.f, a.speed);
    // Both ranges grow with the radius: a radius of 0.5 looks 6 units around for neighbours and 15
    // along the path.
    p.collisionQueryRange = p.radius * 12.f;
    p.pathOptimizationRange = p.radius * 30.f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.separationWeight = 0.f;
    return p;
}

// Compares just the four values that come from the scene, as the others follow from the radius or
// are constant. A new scene value in agentParams must be compared here too, or changing it would
// not reach the crowd.
bool sameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
    return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
           a.maxSpeed == b.maxSpeed;
}

// Brings an angle into -pi to pi, so that a turn takes the short way: 1.5 pi becomes -0.5 pi.
float wrapAngle(float a) {
    while (a > glm::pi<float>()) {
        a -= glm::two_pi<float>();
    }
    while (a < -glm::pi<float>()) {
        a += glm::two_pi<float>();
    }
    return a;
}

} // namespace

// The mesh of the baked tiles. The kept mesh, when the tiles still fit it,
// only trades the tiles whose input changed; else a new one is made. A tile
// uses the cache's bytes in place, unless another mesh already does (Detour
// writes its links into a tile's data): then it takes a copy.
// changed: whether any tile went or came.
bool NavigationWorld::Impl::updateMesh(const NavMeshSettings& s, const NavBake& bake,
                                       bool& changed) {
    int maxPolys = 1;
    for (const NavBake::Tile& t : bake.tiles) {
        maxPolys = std::max(maxPolys, t.data->polygons);
    }
    const dtNavMeshParams* kept = mesh ? mesh->getParams() : nullptr;
    // A kept mesh may be larger than needed but not smaller, and its tile width must match, since
    // that decides where tiles lie.
    const bool fits = kept && meshTileWidth == tileWorldSize(s) &&
                      static_cast<std::size_t>(kept->maxTiles) >= bake.tiles.size() &&
                      kept->maxPolys >= maxPolys;
    changed = !fits;
    if (!fits) {
        // Gives back the claims on the cached bytes as well, so that the new mesh can use them in
        // place.
        release();
        const unsigned tileBits = bitsFor(bake.tiles.size());
        const unsigned polyBits = bitsFor(static_cast<std::size_t>(maxPolys));
        // Detour packs salt, tile and polygon into a 32-bit reference and wants at least 10 bits
        // of salt, which leaves 22. 1000 tiles of up to 200 polygons take 10 + 8 = 18; 5000 tiles
        // of up to 600 would take 13 + 10 = 23 and are refused.
        if (tileBits + polyBits > 22) {
            logError("navigation: the scene has more tiles and polygons than one mesh holds");
            return false;
        }
        dtNavMeshParams params{};
        params.orig[0] = params.orig[1] = params.orig[2] = 0.f;
        params.tileWidth = params.tileHeight = tileWorldSize(s);
        // Rounded up to a power of two, which leaves room for later builds: 5 tiles get 8 places.
        params.maxTiles = 1 << tileBits;
        params.maxPolys = 1 << polyBits;
        mesh = dtAllocNavMesh();
        if (!mesh || dtStatusFailed(mesh->init(&params))) {
            release();
            return false;
        }
        meshTileWidth = params.tileWidth;
        tileAreas.assign(static_cast<std::size_t>(params.maxTiles), nullptr);
    } else {
        std::unordered_map<std::uint64_t, std::uint64_t> wanted;
        for (const NavBake::Tile& t : bake.tiles) {
            wanted.emplace(placeKey(t.x, t.y), t.hash);
        }
        // Old tiles go before new ones come: Detour refuses a tile where one already lies, and the
        // places freed here may be needed below.
        for (auto it = meshTiles.begin(); it != meshTiles.end();) {
            const auto w = wanted.find(it->first);
            if (w != wanted.end() && w->second == it->second.hash) {
                ++it;
                continue;
            }
            const int x = static_cast<int>(static_cast<std::uint32_t>(it->first >> 32));
            const int y = static_cast<int>(static_cast<std::uint32_t>(it->first));
            if (const dtTileRef ref = mesh->getTileRefAt(x, y, 0)) {
                // The slot is looked up while the reference is still valid; left set, it would
                // point at areas whose tile data may be freed.
                tileAreas[mesh->decodePolyIdTile(ref)] = nullptr;
                // The mesh frees the bytes itself if it owns them as a copy; claimed bytes stay
                // with the tile data.
                mesh->removeTile(ref, nullptr, nullptr);
            }
            // The claim goes back only after the removal, because until then the mesh may write
            // into the bytes.
            releaseTile(it->second);
            it = meshTiles.erase(it);
            changed = true;
        }
    }
    for (const NavBake::Tile& t : bake.tiles) {
        const std::uint64_t key = placeKey(t.x, t.y);
        if (meshTiles.count(key)) {
            continue;
        }
        changed = true;
        const int size = static_cast<int>(t.data->bytes.size());
        // exchange returns the earlier value, so the first mesh to ask gets the bytes and the
        // others find them taken.
        const bool claimed = !t.data->inMesh.taken.exchange(true);
        unsigned char* data = nullptr;
        if (claimed) {
            data = const_cast<unsigned char*>(t.data->bytes.data());
        } else {
            data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
            if (!data) {
                release();
                return false;
            }
            std::memcpy(data, t.data->bytes.data(), t.data->bytes.size());
        }
        dtTileRef ref = 0;
        // Only a copy carries the free flag. Claimed bytes belong to the tile data's vector, and
        // Detour must not free them.
        if (dtStatusFailed(mesh->addTile(data, size, claimed ? 0 : DT_TILE_FREE_DATA, 0, &ref))) {
            // After a failure the mesh owns nothing, so the claim or the copy is undone here. The
            // tile is left out of meshTiles, and the next build that keeps this mesh tries it
            // again.
            if (claimed) {
                t.data->inMesh.taken = false;
            } else {
                dtFree(data);
            }
            logError("navigation: a tile could not be added to the mesh");
            continue;
        }
        // The shared pointer stored here keeps both the bytes and the areas alive, even after the
        // cache lets go of the tile.
        meshTiles.emplace(key, MeshTile{t.hash, t.data, claimed});
        tileAreas[mesh->decodePolyIdTile(ref)] = &t.data->areas;
    }
    return true;
}

void NavigationWorld::Impl::releaseTile(MeshTile& t) {
    if (t.claimed) {
        t.data->inMesh.taken = false;
        t.claimed = false;
    }
}

void NavigationWorld::Impl::releaseCrowd() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    crowd = nullptr;
    query = nullptr;
}

// Can be called at any stage of setup and more than once. The crowd and query go before the mesh
// they refer to, and the claims are returned after the mesh, which uses the bytes until it is
// freed.
void NavigationWorld::Impl::release() {
    releaseCrowd();
    dtFreeNavMesh(mesh);
    mesh = nullptr;
    for (auto& [key, tile] : meshTiles) {
        releaseTile(tile);
    }
    meshTiles.clear();
    tileAreas.clear();
    meshTileWidth = 0.f;
    edges.clear();
    polygons = 0;
}

dtPolyRef NavigationWorld::Impl::snap(const glm::vec3& p, const glm::vec3& extents,
                                      glm::vec3& onMesh) const {
    if (!query) {
        return 0;
    }
    dtPolyRef ref = 0;
    float pt[3];
    query->findNearestPoly(&p.x, &extents.x, &filter, &ref, pt);
    // Checks the point itself: with a reach of 1, a polygon whose box comes near but whose nearest
    // point is 1.5 away along X is refused. onMesh is written only on success.
    if (!ref || std::abs(pt[0] - p.x) > extents.x || std::abs(pt[1] - p.y) > extents.y ||
        std::abs(pt[2] - p.z) > extents.z) {
        return 0;
    }
    onMesh = toGlm(pt);
    return ref;
}

NavigationWorld::NavigationWorld() : m_impl(std::make_unique<Impl>()), m_previous(g_current) {
    // With this filter queries see only the polygons flagLargestArea kept.
    m_impl->filter.setIncludeFlags(kWalkFlag);
    m_impl->filter.setExcludeFlags(0);
    g_current = this;
}

NavigationWorld::~NavigationWorld() {
    // Components can outlive the world; with these pointers cleared, their destructors do not call
    // back into it.
    for (NavMeshAgent* a : m_impl->agents) {
        a->m_world = nullptr;
        a->m_agent = -1;
    }
    for (NavMeshObstacle* o : m_impl->obstacles) {
        o->m_world = nullptr;
        o->m_agent = -1;
    }
    if (g_current == this) {
        g_current = m_previous;
    }
}

NavigationWorld* NavigationWorld::current() {
    return g_current;
}

NavigationWorld& navigation() {
    assert(g_current && "no engine::NavigationWorld exists");
    return *g_current;
}

// False between a scene load and its build even though the old crowd still exists, so no call acts
// on the earlier scene's mesh.
bool NavigationWorld::hasMesh() const {
    return m_impl->crowd && m_impl->builtLoad == currentLoad();
}

double NavigationWorld::lastBuildMilliseconds() const {
    return m_impl->buildMs;
}

std::size_t NavigationWorld::polygonCount() const {
    return hasMesh() ? m_impl->polygons : 0;
}

std::size_t NavigationWorld::agentCount() const {
    std::size_t n = 0;
    for (const NavMeshAgent* a : m_impl->agents) {
        n += a->m_agent >= 0;
    }
    for (const NavMeshObstacle* o : m_impl->obstacles) {
        n += o->m_agent >= 0;
    }
    return n;
}

// Rebuilds in a fixed order: forget the crowd indices, drop the crowd, gather and bake the scene,
// update the mesh, flag its walkable part, then make the query and crowd and let the components
// join again. Destinations are kept across this.
bool NavigationWorld::build() {
    const auto t0 = std::chrono::steady_clock::now();
    Impl& m = *m_impl;
    // These indices belong to the crowd about to be freed. join returns at once for an index of 0
    // or more, so a stale one would keep its owner out of the new crowd.
    for (NavMeshAgent* a : m.agents) {
        a->m_agent = -1;
    }
    for (NavMeshObstacle* o : m.obstacles) {
        o->m_agent = -1;
    }
    m.releaseCrowd();
    // Set before the work rather than after it, so that a build that fails is not tried again
    // every frame by ensureBuilt.
    m.builtLoad = currentLoad();
    m.built = true;
    auto finish = [&] {
        m.buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
    };

    std::vector<NavSource> sources;
    std::vector<Bounds> cutouts;
    sources.reserve(m.lastSources);
    gatherScene(sources, cutouts);
    m.lastSources = sources.size();
    hashSources(sources);
    const NavBake bake = bakeTiles(settings, sources, cutouts);
    m.tilesBaked = bake.baked;
    m.tilesReused = bake.reused;
    if (bake.tiles.empty()) {
        m.release();
        log("navigation: nothing walkable in the scene");
        finish();
        return false;
    }
    bool changed = false;
    if (!m.updateMesh(settings, bake, changed)) {
        logError("navigation: the mesh could not be set up");
        finish();
        return false;
    }
    // An unchanged mesh still has its flags, polygon count and lines from the last build. The
    // lines are only cleared here; draw makes them anew.
    if (changed) {
        m.edges.clear();
        m.polygons = flagLargestArea(*m.mesh, m.tileAreas);
    }
    m.query = dtAllocNavMeshQuery();
    m.crowd = dtAllocCrowd();
    if (!m.query || dtStatusFailed(m.query->init(m.mesh, kMaxQueryNodes)) || !m.crowd ||
        !m.crowd->init(kMaxAgents, kMaxAgentRadius, m.mesh)) {
        m.release();
        logError("navigation: the crowd could not be set up");
        finish();
        return false;
    }
    *m.crowd->getEditableFilter(0) = m.filter;
    // Only now can anyone join, as join needs the query and the crowd. It also requests the paths
    // to the kept destinations, whose old polygon references are no longer used.
    for (NavMeshAgent* a : m.agents) {
        join(*a);
    }
    for (NavMeshObstacle* o : m.obstacles) {
        join(*o);
    }
    finish();
    log("navigation: " + std::to_string(m.polygons) + " polygons in " +
        std::to_string(bake.tiles.size()) + " tiles (" + std::to_string(bake.baked) +
        " baked) in " + std::to_string(static_cast<int>(std::lround(m.buildMs))) + " ms");
    return true;
}

int NavigationWorld::lastBuildTilesBaked() const {
    return m_impl->tilesBaked;
}

int NavigationWorld::lastBuildTilesReused() const {
    return m_impl->tilesReused;
}

void NavigationWorld::dropTileCache() {
    dropNavTileCache();
}

// The developer's lines: each polygon edge once, the mesh's border apart.
// Made when first drawn, so that a build without them costs nothing.
void NavigationWorld::Impl::makeEdges() {
    edges.clear();
    const dtNavMesh& view = *mesh;
    const glm::vec3 lift{0.f, 0.05f, 0.f};
    for (int t = 0; t < view.getMaxTiles(); ++t) {
        const dtMeshTile* tile = view.getTile(t);
        if (!tile || !tile->header) {
            continue;
        }
        const dtPolyRef base = view.getPolyRefBase(tile);
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& p = tile->polys[i];
            if (p.getType() != DT_POLYTYPE_GROUND || !(p.flags & kWalkFlag)) {
                continue;
            }
            for (int j = 0; j < p.vertCount; ++j) {
                // The neighbour across the edge, in this tile or the next.
                dtPolyRef other = 0;
                for (unsigned k = p.firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
                    if (tile->links[k].edge == j) {
                        other = tile->links[k].ref;
                        break;
                    }
                }
                const dtMeshTile* otherTile = nullptr;
                const dtPoly* otherPoly = nullptr;
                const bool border =
                    !other ||
                    dtStatusFailed(view.getTileAndPolyByRef(other, &otherTile, &otherPoly)) ||
                    !(otherPoly->flags & kWalkFlag);
                // An inner edge belongs to two polygons, and the one with the lower reference adds
                // it. Between 10 and 12, polygon 10 keeps the edge and 12 skips it.
                if (!border && other < (base | static_cast<dtPolyRef>(i))) {
                    continue;
                }
                edges.push_back({toGlm(&tile->verts[p.verts[j] * 3]) + lift,
                                 toGlm(&tile->verts[p.verts[(j + 1) % p.vertCount] * 3]) + lift,
                                 border});
            }
        }
    }
}

// Builds once for each load, and not before startedLoad says its starts have run. With builtLoad 2
// and a new load 3 this does nothing until one of the two hooks below has set startedLoad to 3.
void NavigationWorld::ensureBuilt() {
    const int load = currentLoad();
    if (m_impl->startedLoad == load && (!m_impl->built || m_impl->builtLoad != load)) {
        build();
    }
}

bool NavigationWorld::nearestPoint(const glm::vec3& position, glm::vec3& onMesh,
                                   const glm::vec3& extents) const {
    if (!hasMesh()) {
        return false;
    }
    return m_impl->snap(position, extents, onMesh) != 0;
}

bool NavigationWorld::isOnMesh(const glm::vec3& position, float maxHeight) const {
    if (!hasMesh()) {
        return false;
    }
    // A narrow column around the point. The extra 0.1 in height lets the search find a surface
    // right at the limit; the exact limit is tested on the last line.
    const float ext[3] = {0.1f, maxHeight + 0.1f, 0.1f};
    dtPolyRef ref = 0;
    float pt[3];
    bool over = false;
    m_impl->query->findNearestPoly(&position.x, ext, &m_impl->filter, &ref, pt, &over);
    // On a polygon's edge Detour may name the neighbour and say "not over".
    const float dx = pt[0] - position.x, dz = pt[2] - position.z;
    // The tolerance is a squared distance, so a point within 0.001 units of the nearest mesh point
    // still counts as over it.
    return ref && (over || dx * dx + dz * dz <= 1e-6f) && std::abs(pt[1] - position.y) <= maxHeight;
}

// The agent is listed even if it cannot join yet; updateAgents tries again each frame.
void NavigationWorld::attach(NavMeshAgent& agent) {
    agent.m_world = this;
    agent.m_agent = -1;
    m_impl->agents.push_back(&agent);
    join(agent);
}

// Shortens the list of agents, so it must not be called from a loop over that list.
void NavigationWorld::detach(NavMeshAgent& agent) {
    if (agent.m_agent >= 0 && m_impl->crowd) {
        m_impl->crowd->removeAgent(agent.m_agent);
    }
    agent.m_agent = -1;
    agent.m_world = nullptr;
    std::erase(m_impl->agents, &agent);
}

void NavigationWorld::attach(NavMeshObstacle& obstacle) {
    obstacle.m_world = this;
    obstacle.m_agent = -1;
    m_impl->obstacles.push_back(&obstacle);
    join(obstacle);
}

void NavigationWorld::detach(NavMeshObstacle& obstacle) {
    if (obstacle.m_agent >= 0 && m_impl->crowd) {
        m_impl->crowd->removeAgent(obstacle.m_agent);
    }
    obstacle.m_agent = -1;
    obstacle.m_world = nullptr;
    std::erase(m_impl->obstacles, &obstacle);
}

// Puts an attached agent into the crowd; one already in it is left alone. The nearest mesh point
// under the object becomes the agent's position, and the object is moved onto it.
bool NavigationWorld::join(NavMeshAgent& agent) {
    if (agent.m_agent >= 0) {
        return true;
    }
    if (!hasMesh()) {
        return false;
    }
    Transform& t = agent.transform();
    glm::vec3 pt;
    if (!m_impl->snap(t.position() - kUp * agent.baseOffset, kJoinExtents, pt)) {
        return false;
    }
    const dtCrowdAgentParams params = agentParams(agent);
    const int idx = m_impl->crowd->addAgent(&pt.x, &params);
    if (idx < 0) {
        logWarning("navigation: the crowd is full; " + agent.gameObject().name() + " stands");
        return false;
    }
    agent.m_agent = idx;
    t.setPosition(pt + kUp * agent.baseOffset);
    // Read back from the transform rather than taken from pt, so that rounding on the way through
    // a parent does not look like a move by a script.
    agent.m_lastPosition = t.position();
    // Acts on a destination set before the mesh existed or kept through a warp or rebuild. One
    // that has no mesh near it is dropped, and destination() then gives the object's own place.
    if (agent.m_hasDestination && !agent.m_stopped && !agent.m_arrived && !requestMove(agent)) {
        agent.m_hasDestination = false;
    }
    return true;
}

bool NavigationWorld::join(NavMeshObstacle& obstacle) {
    if (obstacle.m_agent >= 0) {
        return true;
    }
    if (!hasMesh()) {
        return false;
    }
    glm::vec3 pt;
    if (!m_impl->snap(obstacle.transform().position(), kJoinExtents, pt)) {
        return false;
    }
    // Speed and acceleration stay zero and no update flags are set, so the crowd never steers an
    // obstacle itself.
    dtCrowdAgentParams params{};
    params.radius = std::max(0.05f, obstacle.radius);
    params.height = std::max(0.05f, obstacle.height);
    params.collisionQueryRange = params.radius * 4.f;
    params.pathOptimizationRange = 0.f;
    params.updateFlags = 0;
    const int idx = m_impl->crowd->addAgent(&pt.x, &params);
    if (idx < 0) {
        logWarning("navigation: the crowd is full; agents walk through " +
                   obstacle.gameObject().name());
        return false;
    }
    obstacle.m_agent = idx;
    obstacle.m_lastPosition = pt;
    // Without an earlier placement there is no velocity to work out; the first update only sets
    // the place.
    obstacle.m_placed = false;
    return true;
}

// Snaps the stored destination again, because after a rebuild an earlier polygon reference may
// mean nothing. The stored point moves onto the mesh.
bool NavigationWorld::requestMove(NavMeshAgent& agent) {
    if (agent.m_agent < 0) {
        return false;
    }
    glm::vec3 pt;
    const dtPolyRef ref = m_impl->snap(agent.m_destination, kDestinationExtents, pt);
    if (!ref) {
        return false;
    }
    agent.m_destination = pt;
    agent.m_arrived = false;
    return m_impl->crowd->requestMoveTarget(agent.m_agent, ref, &pt.x);
}

// Whichever of this and afterUpdate comes first for a load builds its mesh; the other then finds
// it built.
void NavigationWorld::pointerEvents(Runtime& rt) {
    m_impl->startedLoad = rt.scene.loadCount();
    ensureBuilt();
}

void NavigationWorld::afterUpdate(Runtime& rt, float dt) {
    m_impl->startedLoad = rt.scene.loadCount();
    ensureBuilt();
    updateAgents(dt);
}

// One crowd step in three parts: changes made to objects and scene values go into the crowd, the
// crowd moves, and the results go back to the objects. The order matters, since the last part
// overwrites the agents' positions, and a script's own move not taken in first would be lost.
void NavigationWorld::updateAgents(float dt) {
    if (!hasMesh()) {
        return;
    }
    Impl& m = *m_impl;
    dtCrowd& crowd = *m.crowd;
    for (NavMeshAgent* a : m.agents) {
        if (a->m_agent < 0 && !join(*a)) {
            continue;
        }
        // A script that placed the object itself moved the agent there. Only
        // across: the height is the mesh's, whatever bobs the object.
        const glm::vec3 at = a->transform().position();
        if (std::abs(at.x - a->m_lastPosition.x) > 1e-3f ||
            std::abs(at.z - a->m_lastPosition.z) > 1e-3f) {
            // If there is no mesh near the new place, the agent keeps its crowd position and the
            // object is put back there after the step.
            a->Warp(a->transform().position());
            if (a->m_agent < 0) {
                continue;
            }
        }
        const dtCrowdAgentParams want = agentParams(*a);
        const dtCrowdAgent* ag = crowd.getAgent(a->m_agent);
        if (!sameParams(ag->params, want)) {
            dtCrowdAgentParams p = want;
            p.userData = ag->params.userData;
            crowd.updateAgentParameters(a->m_agent, &p);
        }
    }
    for (NavMeshObstacle* o : m.obstacles) {
        if (o->m_agent < 0 && !join(*o)) {
            continue;
        }
        glm::vec3 now;
        const dtPolyRef ref = m.snap(o->transform().position(), kJoinExtents, now);
        // An obstacle away from the mesh keeps the place in the crowd it had last.
        if (!ref) {
            continue;
        }
        dtCrowdAgent* ag = crowd.getEditableAgent(o->m_agent);
        const float* pt = &now.x;
        // Velocity from the distance covered: 0.1 units in 0.02 seconds is 5 units a second.
        // Avoidance uses it to judge where the obstacle is heading. The test on dt also avoids a
        // division by zero.
        const glm::vec3 v =
            o->m_placed && dt > 0.f ? (now - o->m_lastPosition) / dt : glm::vec3(0.f);
        // The corridor shrinks to the polygon under the obstacle, in step with the position
        // written next.
        ag->corridor.reset(ref, pt);
        dtVcopy(ag->npos, pt);
        // All three velocities get the same value, which leaves the crowd step no difference to
        // smooth out.
        dtVcopy(ag->vel, &v.x);
        dtVcopy(ag->dvel, &v.x);
        dtVcopy(ag->nvel, &v.x);
        ag->state = DT_CROWDAGENT_STATE_WALKING;
        o->m_lastPosition = now;
        o->m_placed = true;
    }

    crowd.update(dt, nullptr);

    for (NavMeshAgent* a : m.agents) {
        if (a->m_agent < 0) {
            continue;
        }
        const dtCrowdAgent* ag = crowd.getAgent(a->m_agent);
        Transform& t = a->transform();
        const glm::vec3 pos = toGlm(ag->npos);
        t.setPosition(pos + kUp * a->baseOffset);
        a->m_lastPosition = t.position();
        const bool moving = a->m_hasDestination && !a->m_stopped && !a->m_arrived &&
                            ag->targetState == DT_CROWDAGENT_TARGET_VALID;
        // Braking starts where it ends at the stopping distance.
        const float v = glm::length(toGlm(ag->vel));
        // Distance needed to brake from speed v, v * v / (2a). At speed 3.5 and acceleration 8
        // that is 12.25 / 16, about 0.77, so with a stopping distance of 1 braking starts at about
        // 1.77 units remaining.
        const float braking =
            ag->params.maxAcceleration > 0.f ? v * v / (2.f * ag->params.maxAcceleration) : 0.f;
        // With a stopping distance of 0 the agent is never marked as arrived and walks to the end
        // of its path.
        if (moving && a->stoppingDistance > 0.f &&
            a->remainingDistance() <= a->stoppingDistance + braking) {
            crowd.resetMoveTarget(a->m_agent);
            a->m_arrived = true;
            continue;
        }
        if (!moving || !a->updateRotation || ag->ncorners == 0) {
            continue;
        }
        // Toward the next corner of the path, never the avoidance's push.
        glm::vec3 dir = toGlm(ag->cornerVerts) - pos;
        dir.y = 0.f;
        // Straight above or below the corner, or on it, there is no heading to take.
        if (glm::dot(dir, dir) < 1e-6f) {
            continue;
        }
        glm::vec3 fwd = t.forward();
        fwd.y = 0.f;
        // An object that looks straight up or down has no heading, so 0 stands in for it.
        const float current = glm::dot(fwd, fwd) < 1e-10f ? 0.f : std::atan2(fwd.x, fwd.z);
        const float delta = wrapAngle(std::atan2(dir.x, dir.z) - current);
        // The most it may turn in this step: 120 degrees a second over 0.02 seconds is 2.4
        // degrees.
        const float maxStep = glm::radians(std::max(0.f, a->angularSpeed)) * dt;
        const float step = std::clamp(delta, -maxStep, maxStep);
        if (step != 0.f) {
            // Multiplied from the left, the turn is about the world's up axis and keeps any tilt
            // the object has.
            t.setRotation(glm::angleAxis(step, kUp) * t.rotation());
        }
    }
}

void NavigationWorld::draw(Runtime&) {
    if (!DebugDraw::enabled() || !hasMesh()) {
        return;
    }
    constexpr glm::vec4 kBorder{0.1f, 0.6f, 1.f, 1.f};
    constexpr glm::vec4 kInner{0.1f, 0.35f, 0.6f, 1.f};
    constexpr glm::vec4 kPath{1.f, 0.3f, 0.1f, 1.f};
    // Made once and kept until a build changes the mesh.
    if (m_impl->edges.empty()) {
        m_impl->makeEdges();
    }
    for (const Impl::Edge& e : m_impl->edges) {
        DebugDraw::line(e.from, e.to, e.border ? kBorder : kInner);
    }
    const glm::vec3 lift{0.f, 0.1f, 0.f};
    for (const NavMeshAgent* a : m_impl->agents) {
        if (a->m_agent < 0) {
            continue;
        }
        const dtCrowdAgent* ag = m_impl->crowd->getAgent(a->m_agent);
        // Corners are drawn only once the path has been found.
        if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) {
            continue;
        }
        glm::vec3 from = toGlm(ag->npos);
        for (int i = 0; i < ag->ncorners; ++i) {
            const glm::vec3 to = toGlm(&ag->cornerVerts[i * 3]);
            DebugDraw::line(from + lift, to + lift, kPath);
            from = to;
        }
    }
}

} // namespace engine
