/*
 * Turns a script's wishes (go there, stop, jump) into requests to the navigation world's Detour
 * crowd, and answers questions from the crowd's state. The object is moved elsewhere, in the
 * world's update; here only Warp places it. An agent is first attached to a world and then joined
 * to its crowd, and the second step may come much later, when a mesh exists. Until then the
 * destination and the stopped flag are just stored, and joining acts on them.
 */
#include "engine/navigation/nav_agent.h"

#include "engine/navigation/navigation_detail.h"
#include "engine/scene/fields.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

#include <DetourCommon.h>

namespace engine {

namespace {

// Half sizes of the search box: a destination may lie 1 unit to the side of the mesh and 2 above
// or below it, and a warp twice as far.
constexpr glm::vec3 kDestinationExtents{1.f, 2.f, 1.f};
constexpr glm::vec3 kWarpExtents{2.f, 4.f, 2.f};
// A destination this close to the present one changes nothing; within the
// longer reach the path's end is moved instead of searching anew.
constexpr float kSameDestination = 0.05f;
constexpr float kNearDestination = 2.f;

} // namespace

// Copies the scene values only. A copied world pointer and crowd index would make two components
// share one crowd member, so the copy starts detached and attaches itself when enabled.
NavMeshAgent::NavMeshAgent(const NavMeshAgent& other)
    : Script(other), speed(other.speed), angularSpeed(other.angularSpeed),
      acceleration(other.acceleration), stoppingDistance(other.stoppingDistance),
      radius(other.radius), height(other.height), baseOffset(other.baseOffset),
      updateRotation(other.updateRotation) {}

// The world lists its agents by raw pointer, so a dying agent must take itself off. A world that
// goes first clears m_world.
NavMeshAgent::~NavMeshAgent() {
    if (m_world) {
        m_world->detach(*this);
    }
}

void NavMeshAgent::onEnable() {
    // The check on m_world keeps a second enable from listing the agent twice.
    if (NavigationWorld* w = NavigationWorld::current(); w && !m_world) {
        w->attach(*this);
    }
}

void NavMeshAgent::onDisable() {
    if (m_world) {
        m_world->detach(*this);
    }
}

void NavMeshAgent::onDestroy() {
    onDisable();
}

void NavMeshAgent::fields(FieldVisitor& v) {
    v.field("speed", speed);
    v.field("angularSpeed", angularSpeed);
    v.field("acceleration", acceleration);
    v.field("stoppingDistance", stoppingDistance);
    v.field("radius", radius);
    v.field("height", height);
    v.field("baseOffset", baseOffset);
    v.field("updateRotation", updateRotation);
}

bool NavMeshAgent::SetDestination(const glm::vec3& destination) {
    if (!m_world) {
        return false;
    }
    if (!m_world->hasMesh()) {
        // Kept until the mesh is built; the agent then sets out.
        m_destination = destination;
        m_hasDestination = true;
        m_arrived = false;
        return true;
    }
    if (m_agent < 0 && !m_world->join(*this)) {
        return false;
    }
    NavigationWorld::Impl& w = *m_world->m_impl;
    glm::vec3 target;
    // Snapped before any state changes, so that a refused destination leaves the present goal as
    // it was.
    const dtPolyRef ref = w.snap(destination, kDestinationExtents, target);
    if (!ref) {
        return false;
    }
    const float* pt = &target.x;
    dtCrowdAgent* ag = w.crowd->getEditableAgent(m_agent);
    const bool following = m_hasDestination && !m_stopped && !m_arrived;
    const float moved = glm::distance(target, m_destination);
    // Standing within the stopping distance of it already: nothing to walk.
    if (!m_stopped && stoppingDistance > 0.f &&
        glm::distance(toGlm(ag->npos), target) <= stoppingDistance) {
        // The test above is a straight line, not the path's length. An agent already marked as
        // arrived has no crowd target left to reset.
        if (!m_arrived) {
            w.crowd->resetMoveTarget(m_agent);
        }
        m_destination = target;
        m_hasDestination = true;
        m_arrived = true;
        return true;
    }
    // A failed search falls through to a fresh request, even for the same point.
    if (following && ag->targetState != DT_CROWDAGENT_TARGET_FAILED) {
        if (ag->targetState != DT_CROWDAGENT_TARGET_VALID && moved < kNearDestination) {
            return true; // the path to nearly here is being searched
        }
        if (moved < kSameDestination) {
            return true;
        }
        // A target that moves a little (a walking player) drags the path's
        // end along rather than starting the search over each frame.
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && moved < kNearDestination &&
            ag->corridor.moveTargetPosition(pt, w.query, &w.filter) &&
            ag->corridor.getLastPoly() == ref) {
            // Reached for a move of, say, 0.5 units when the corridor now ends in the target's own
            // polygon. A move of 3 units, or an end in another polygon, goes on to the full
            // request below.
            m_destination = toGlm(ag->corridor.getTarget());
            // Detour compares the corridor's last polygon with targetRef and replans when they
            // differ, so both are updated together.
            dtVcopy(ag->targetPos, ag->corridor.getTarget());
            ag->targetRef = ref;
            return true;
        }
    }
    m_destination = target;
    m_hasDestination = true;
    m_arrived = false;
    // A stopped agent only remembers the goal; setStopped(false) requests it.
    if (!m_stopped) {
        w.crowd->requestMoveTarget(m_agent, ref, pt);
    }
    return true;
}

glm::vec3 NavMeshAgent::destination() const {
    return m_hasDestination ? m_destination : transform().position();
}

void NavMeshAgent::setStopped(bool stopped) {
    if (stopped == m_stopped) {
        return;
    }
    m_stopped = stopped;
    if (!m_world || m_agent < 0) {
        return;
    }
    if (stopped) {
        m_world->m_impl->crowd->resetMoveTarget(m_agent);
    } else if (m_hasDestination && !m_arrived) {
        m_world->requestMove(*this);
    }
}

bool NavMeshAgent::isOnNavMesh() const {
    return m_world && m_agent >= 0 && m_world->hasMesh();
}

// Also true while the path is still being searched, and after arrival or a stop, as only a failed
// search counts against it.
bool NavMeshAgent::hasPath() const {
    if (!isOnNavMesh() || !m_hasDestination) {
        return false;
    }
    const dtCrowdAgent* ag = m_world->m_impl->crowd->getAgent(m_agent);
    return ag->targetState != DT_CROWDAGENT_TARGET_FAILED;
}

float NavMeshAgent::remainingDistance() const {
    if (!hasPath()) {
        return 0.f;
    }
    const dtCrowdAgent* ag = m_world->m_impl->crowd->getAgent(m_agent);
    glm::vec3 from = toGlm(ag->npos);
    if (m_stopped || m_arrived || ag->targetState != DT_CROWDAGENT_TARGET_VALID ||
        ag->ncorners == 0) {
        return glm::distance(from, m_destination);
    }
    // Sums the legs over the few corners the crowd keeps. From the origin, corners (3,0,0) and
    // (3,0,4) give 3 + 4 = 7.
    float d = 0.f;
    for (int i = 0; i < ag->ncorners; ++i) {
        const glm::vec3 c = toGlm(&ag->cornerVerts[i * 3]);
        d += glm::distance(from, c);
        from = c;
    }
    // The last known corner is not the path's end, so the rest is taken as a straight line and the
    // result may be too short.
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
        d += glm::distance(from, m_destination);
    }
    return d;
}

glm::vec3 NavMeshAgent::velocity() const {
    if (!isOnNavMesh()) {
        return glm::vec3(0.f);
    }
    return toGlm(m_world->m_impl->crowd->getAgent(m_agent)->vel);
}

glm::vec3 NavMeshAgent::steeringTarget() const {
    if (!isOnNavMesh()) {
        return transform().position();
    }
    const dtCrowdAgent* ag = m_world->m_impl->crowd->getAgent(m_agent);
    if (m_stopped || m_arrived || ag->targetState != DT_CROWDAGENT_TARGET_VALID ||
        ag->ncorners == 0) {
        return m_hasDestination ? m_destination : toGlm(ag->npos);
    }
    return toGlm(ag->cornerVerts);
}

bool NavMeshAgent::Warp(const glm::vec3& position) {
    if (!m_world) {
        transform().setPosition(position);
        return false;
    }
    if (!m_world->hasMesh()) {
        // Joins where it stands once the mesh is built.
        transform().setPosition(position);
        m_lastPosition = transform().position();
        return true;
    }
    NavigationWorld::Impl& w = *m_world->m_impl;
    glm::vec3 pt;
    // position is where the object's origin goes; the mesh point lies baseOffset below it.
    if (!w.snap(position - glm::vec3(0.f, baseOffset, 0.f), kWarpExtents, pt)) {
        return false;
    }
    // Leaves the crowd and joins again, so that the corridor starts afresh at the new place. join
    // also requests the path to a kept destination, unless the agent is stopped or has arrived.
    if (m_agent >= 0) {
        w.crowd->removeAgent(m_agent);
        m_agent = -1;
    }
    transform().setPosition(pt + glm::vec3(0.f, baseOffset, 0.f));
    return m_world->join(*this);
}

} // namespace engine
