// The navigation world: the scene's colliders into a Recast build, the Detour
// mesh, query and crowd, and the agents' objects placed after each crowd step.
#include "engine/navigation/navigation_world.h"

#include "engine/log.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_modifier.h"
#include "engine/navigation/nav_obstacle.h"
#include "engine/navigation/navigation_detail.h"
#include "engine/navigation/navmesh_build.h"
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
#include <glm/gtc/quaternion.hpp>
#include <string>

namespace engine {

namespace {

NavigationWorld* g_current = nullptr;

constexpr int kMaxAgents = 256;
constexpr float kMaxAgentRadius = 2.f;
constexpr int kMaxQueryNodes = 4096;
// How far from a point the mesh is searched: an agent's object, a
// destination.
constexpr glm::vec3 kJoinExtents{2.f, 4.f, 2.f};
constexpr glm::vec3 kDestinationExtents{1.f, 2.f, 1.f};
constexpr glm::vec3 kUp{0.f, 1.f, 0.f};

int currentLoad() {
    Runtime* rt = Runtime::current();
    return rt ? rt->scene.loadCount() : 0;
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

void addCollider(NavBuildInput& in, const Collider& collider) {
    const glm::mat4 m = collider.transform().localToWorld();
    const glm::mat4 inv = glm::inverse(m);
    const ColliderShape s = collider.shape();
    std::vector<glm::vec3> verts;
    std::vector<int> tris;
    NavVolume volume{collider.bounds(), nullptr};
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

bool movesOnItsOwn(const Collider& c) {
    const GameObject& o = c.gameObject();
    return c.attachedRigidbody() || dynamic_cast<const CharacterController*>(&c) ||
           o.getComponent<NavMeshAgent>() || o.getComponent<NavMeshObstacle>();
}

NavBuildInput gatherScene() {
    NavBuildInput in;
    Runtime* rt = Runtime::current();
    if (!rt) {
        return in;
    }
    rt->scene.forEachLiveComponent([&](Component& c) {
        if (auto* collider = dynamic_cast<Collider*>(&c)) {
            if (!collider->isTrigger && !movesOnItsOwn(*collider)) {
                addCollider(in, *collider);
            }
        } else if (auto* modifier = dynamic_cast<NavMeshModifier*>(&c)) {
            if (modifier->notWalkable) {
                in.cutouts.push_back(modifier->volume());
            }
        }
    });
    return in;
}

dtCrowdAgentParams agentParams(const NavMeshAgent& a) {
    dtCrowdAgentParams p{};
    p.radius = std::max(0.05f, a.radius);
    p.height = std::max(0.05f, a.height);
    p.maxAcceleration = std::max(0.f, a.acceleration);
    p.maxSpeed = std::max(0.f, a.speed);
    p.collisionQueryRange = p.radius * 12.f;
    p.pathOptimizationRange = p.radius * 30.f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.separationWeight = 0.f;
    return p;
}

bool sameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
    return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
           a.maxSpeed == b.maxSpeed;
}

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

void NavigationWorld::Impl::release() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    crowd = nullptr;
    query = nullptr;
    mesh = nullptr;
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
    if (!ref || std::abs(pt[0] - p.x) > extents.x || std::abs(pt[1] - p.y) > extents.y ||
        std::abs(pt[2] - p.z) > extents.z) {
        return 0;
    }
    onMesh = toGlm(pt);
    return ref;
}

NavigationWorld::NavigationWorld() : m_impl(std::make_unique<Impl>()), m_previous(g_current) {
    m_impl->filter.setIncludeFlags(kWalkFlag);
    m_impl->filter.setExcludeFlags(0);
    g_current = this;
}

NavigationWorld::~NavigationWorld() {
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

bool NavigationWorld::build() {
    const auto t0 = std::chrono::steady_clock::now();
    Impl& m = *m_impl;
    for (NavMeshAgent* a : m.agents) {
        a->m_agent = -1;
    }
    for (NavMeshObstacle* o : m.obstacles) {
        o->m_agent = -1;
    }
    m.release();
    m.builtLoad = currentLoad();
    m.built = true;

    NavBuildOutput out;
    if (!buildNavMeshData(settings, gatherScene(), out)) {
        log("navigation: nothing walkable in the scene");
        m.buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
        return false;
    }
    m.mesh = dtAllocNavMesh();
    if (!m.mesh || dtStatusFailed(m.mesh->init(out.data, out.size, DT_TILE_FREE_DATA))) {
        dtFree(out.data);
        m.release();
        logError("navigation: the mesh could not be set up");
        return false;
    }
    m.query = dtAllocNavMeshQuery();
    m.crowd = dtAllocCrowd();
    if (!m.query || dtStatusFailed(m.query->init(m.mesh, kMaxQueryNodes)) || !m.crowd ||
        !m.crowd->init(kMaxAgents, kMaxAgentRadius, m.mesh)) {
        m.release();
        logError("navigation: the crowd could not be set up");
        return false;
    }
    *m.crowd->getEditableFilter(0) = m.filter;

    // The developer's lines: each polygon edge once, the mesh's border apart.
    const dtNavMesh& mesh = *m.mesh;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) {
            continue;
        }
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& p = tile->polys[i];
            if (p.getType() != DT_POLYTYPE_GROUND || !(p.flags & kWalkFlag)) {
                continue;
            }
            ++m.polygons;
            for (int j = 0; j < p.vertCount; ++j) {
                const unsigned short nei = p.neis[j];
                const bool border =
                    nei == 0 || (nei & DT_EXT_LINK) || !(tile->polys[nei - 1].flags & kWalkFlag);
                if (!border && nei - 1 < i) {
                    continue;
                }
                const glm::vec3 lift{0.f, 0.05f, 0.f};
                m.edges.push_back({toGlm(&tile->verts[p.verts[j] * 3]) + lift,
                                   toGlm(&tile->verts[p.verts[(j + 1) % p.vertCount] * 3]) + lift,
                                   border});
            }
        }
    }
    for (NavMeshAgent* a : m.agents) {
        join(*a);
    }
    for (NavMeshObstacle* o : m.obstacles) {
        join(*o);
    }
    m.buildMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    log("navigation: " + std::to_string(m.polygons) + " polygons built in " +
        std::to_string(static_cast<int>(std::lround(m.buildMs))) + " ms");
    return true;
}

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
    const float ext[3] = {0.1f, maxHeight + 0.1f, 0.1f};
    dtPolyRef ref = 0;
    float pt[3];
    bool over = false;
    m_impl->query->findNearestPoly(&position.x, ext, &m_impl->filter, &ref, pt, &over);
    // On a polygon's edge Detour may name the neighbour and say "not over".
    const float dx = pt[0] - position.x, dz = pt[2] - position.z;
    return ref && (over || dx * dx + dz * dz <= 1e-6f) && std::abs(pt[1] - position.y) <= maxHeight;
}

void NavigationWorld::attach(NavMeshAgent& agent) {
    agent.m_world = this;
    agent.m_agent = -1;
    m_impl->agents.push_back(&agent);
    join(agent);
}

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
    agent.m_lastPosition = t.position();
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
    obstacle.m_placed = false;
    return true;
}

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

void NavigationWorld::pointerEvents(Runtime& rt) {
    m_impl->startedLoad = rt.scene.loadCount();
    ensureBuilt();
}

void NavigationWorld::afterUpdate(Runtime& rt, float dt) {
    m_impl->startedLoad = rt.scene.loadCount();
    ensureBuilt();
    updateAgents(dt);
}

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
        if (!ref) {
            continue;
        }
        dtCrowdAgent* ag = crowd.getEditableAgent(o->m_agent);
        const float* pt = &now.x;
        const glm::vec3 v =
            o->m_placed && dt > 0.f ? (now - o->m_lastPosition) / dt : glm::vec3(0.f);
        ag->corridor.reset(ref, pt);
        dtVcopy(ag->npos, pt);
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
        const float braking =
            ag->params.maxAcceleration > 0.f ? v * v / (2.f * ag->params.maxAcceleration) : 0.f;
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
        if (glm::dot(dir, dir) < 1e-6f) {
            continue;
        }
        glm::vec3 fwd = t.forward();
        fwd.y = 0.f;
        const float current = glm::dot(fwd, fwd) < 1e-10f ? 0.f : std::atan2(fwd.x, fwd.z);
        const float delta = wrapAngle(std::atan2(dir.x, dir.z) - current);
        const float maxStep = glm::radians(std::max(0.f, a->angularSpeed)) * dt;
        const float step = std::clamp(delta, -maxStep, maxStep);
        if (step != 0.f) {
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
    for (const Impl::Edge& e : m_impl->edges) {
        DebugDraw::line(e.from, e.to, e.border ? kBorder : kInner);
    }
    const glm::vec3 lift{0.f, 0.1f, 0.f};
    for (const NavMeshAgent* a : m_impl->agents) {
        if (a->m_agent < 0) {
            continue;
        }
        const dtCrowdAgent* ag = m_impl->crowd->getAgent(a->m_agent);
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
