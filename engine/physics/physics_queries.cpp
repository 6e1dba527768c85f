// Ray casts.
#include "engine/physics/physics_internal.h"

namespace engine {

using namespace physics_detail;

namespace {

// Bullet's default ray method. Against spheres and capsules it lands up to
// about 2 mm short (at a radius of 0.5); the GJK method
// (kF_UseGjkConvexCastRaytest) is exact there but a fifth slower, and no ray
// of the game needs that precision.
constexpr unsigned kRayFlags = 0;

// Decides which objects a ray may hit, before Bullet tests their shapes. Both ray callbacks use it
// in place of Bullet's own group and mask test, so only layers and the trigger setting count.
struct RayFilter {
    int layerMask = kDefaultRaycastLayers;
    bool hitTriggers = true;

    bool accepts(const btBroadphaseProxy* proxy) const {
        const Entry* e = entryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!e || (!hitTriggers && e->kind == Entry::Kind::Trigger)) {
            return false;
        }
        // The layer is that of the entry's owner, so for a body it is the body's object that
        // counts, not the child object a part sits on. A layer outside 0 to 31 has no bit and is
        // never hit.
        return (layerBit(e->owner->layer()) & layerMask) != 0;
    }
};

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const btVector3& from, const btVector3& to, RayFilter f)
        : ClosestRayResultCallback(from, to), filter(f) {
        m_flags = kRayFlags;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // Bullet calls this again only for a hit at least as near, so the last index kept belongs
        // to the closest one. For a body it picks the compound child; colliderAt ignores it for
        // other kinds.
        childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    RayFilter filter;
    int childIndex = -1;
};

struct AllRays : btCollisionWorld::RayResultCallback {
    explicit AllRays(RayFilter f) : filter(f) { m_flags = kRayFlags; }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        m_collisionObject = r.m_collisionObject;
        // A local normal needs only the object's rotation, so the basis is applied without the
        // translation.
        const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                          : r.m_collisionObject->getWorldTransform().getBasis() *
                                                r.m_hitNormalLocal;
        hits.push_back({r.m_collisionObject,
                        r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1,
                        r.m_hitFraction, n});
        // The fraction is never lowered here and stays at its initial 1, so Bullet does not cut
        // the ray short at a hit.
        return m_closestHitFraction; // keep going: every hit is wanted
    }
    struct Hit {
        const btCollisionObject* object;
        int childIndex;
        btScalar fraction;
        btVector3 normal;
    };
    RayFilter filter;
    std::vector<Hit> hits;
};

} // namespace

// Queries

bool PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit& hit, int layerMask, TriggerQuery triggers) const {
    hit = RaycastHit{};
    // Colliders still pending have no Bullet object until this runs, and the ray would miss them.
    m_impl->flush();
    const float dirLength = glm::length(direction);
    // Written as negated comparisons so that NaN is refused too; a zero direction would divide by
    // zero below.
    if (!(dirLength > 0.f) || !(maxDistance > 0.f)) {
        return false;
    }
    const float length = std::min(maxDistance, kMaxRayDistance);
    const btVector3 from = toBt(origin);
    // The direction need not be of unit length: with (0, 0, 2) and a distance of 10 the factor is
    // 5, and the ray ends 10 units away.
    const btVector3 to = toBt(origin + direction * (length / dirLength));
    ClosestRay cb(from, to, RayFilter{layerMask, triggers == TriggerQuery::Hit});
    m_impl->world.rayTest(from, to, cb);
    if (!cb.hasHit()) {
        return false;
    }
    // The entry cannot be null, since the filter turned away objects without one. The collider can
    // be, for a body without children, and the call then returns false.
    hit.collider = entryOf(cb.m_collisionObject)->colliderAt(cb.childIndex);
    hit.point = toGlm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(toGlm(cb.m_hitNormalWorld));
    // The fraction runs from 0 to 1 along the clamped ray: 0.25 of 10 units is 2.5.
    hit.distance = cb.m_closestHitFraction * length;
    return hit.collider.get() != nullptr;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const glm::vec3& origin,
                                                 const glm::vec3& direction, float maxDistance,
                                                 int layerMask, TriggerQuery triggers) const {
    std::vector<RaycastHit> out;
    m_impl->flush();
    const float dirLength = glm::length(direction);
    if (!(dirLength > 0.f) || !(maxDistance > 0.f)) {
        return out;
    }
    const float length = std::min(maxDistance, kMaxRayDistance);
    const glm::vec3 dir = direction / dirLength;
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + dir * length);
    AllRays cb(RayFilter{layerMask, triggers == TriggerQuery::Hit});
    m_impl->world.rayTest(from, to, cb);
    // Hits arrive in no useful order. Sorting also makes the loop below keep the nearest hit of
    // each collider: with A at 0.6 and 0.2 and B at 0.4 over 10 units, the result is A at 2, then
    // B at 4.
    std::sort(cb.hits.begin(), cb.hits.end(),
              [](const AllRays::Hit& a, const AllRays::Hit& b) { return a.fraction < b.fraction; });
    for (const AllRays::Hit& h : cb.hits) {
        Collider* c = entryOf(h.object)->colliderAt(h.childIndex);
        // Meshes and bodies of several shapes can be crossed more than once.
        if (!c || std::any_of(out.begin(), out.end(),
                              [c](const RaycastHit& r) { return r.collider.get() == c; })) {
            continue;
        }
        RaycastHit r;
        r.collider = c;
        r.distance = h.fraction * length;
        // Only fractions were collected, so the point is worked out along the ray.
        r.point = origin + dir * r.distance;
        r.normal = glm::normalize(toGlm(h.normal));
        out.push_back(std::move(r));
    }
    return out;
}

GameObject* RaycastHit::gameObject() const {
    Collider* c = collider.get();
    return c ? &c->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
    Collider* c = collider.get();
    return c ? &c->transform() : nullptr;
}

// Null both when the hit holds no collider and when its collider has no body.
Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

} // namespace engine
