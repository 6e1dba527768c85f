// Everything that touches Bullet lives in this file, so that no other part of
// the engine or the game sees a Bullet header.
#include "engine/physics/physics_world.h"

#include "engine/log.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/report_delivery.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

namespace engine {

namespace {

PhysicsWorld* g_current = nullptr;

btVector3 toBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 toGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion toBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
glm::quat toGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

// Solid pairs this close count as touching: resting bodies hover within
// Bullet's contact margin rather than exactly at zero.
constexpr float kContactSlop = 0.01f;
// Rays and shapes stay finite and non-degenerate.
constexpr float kMaxRayDistance = 1e6f;
constexpr float kMinExtent = 1e-4f;
constexpr float kMinMass = 1e-4f;
constexpr float kDefaultBoxMargin = 0.04f;

int layerBit(int layer) {
    return layer >= 0 && layer < 32 ? static_cast<int>(1u << static_cast<unsigned>(layer)) : 0;
}

// Where an object stands, as last read or written.
struct Placement {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 scale{1.f};
    bool operator==(const Placement&) const = default;
};

Placement placementOf(const GameObject& o) {
    const Transform& t = o.transform();
    return {t.position(), t.rotation(), t.lossyScale()};
}

btTransform makeTransform(const glm::vec3& position, const glm::quat& rotation) {
    return btTransform(toBt(rotation), toBt(position));
}

bool sameShape(const ColliderShape& a, const ColliderShape& b) {
    return a.kind == b.kind && a.center == b.center && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.vertices == b.vertices && a.indices == b.indices;
}

} // namespace

// What the user pointer of each Bullet object leads to.
struct Entry {
    enum class Kind { Solid, Trigger, Body, Controller };
    Kind kind = Kind::Solid;
    bool moving = false; // statics never pair with statics
    GameObject* owner = nullptr;
    const BodyState* group = nullptr;  // a body, and the triggers riding on it
    ColliderState* collider = nullptr; // all but bodies
    BodyState* body = nullptr;         // bodies

    Collider* colliderAt(int childIndex) const;
};

struct ColliderState {
    Collider* component = nullptr;
    GameObject* owner = nullptr;
    std::uint64_t serial = 0;
    std::size_t index = 0; // in Impl::colliders
    bool controller = false;
    // Built at the next query or step, so that fields set right after the
    // component was added count.
    bool pending = true;
    Entry entry;

    ColliderShape built; // the description the shape was made from
    bool builtTrigger = false;
    Placement placement;
    glm::vec3 offset{0.f}; // centre in object space, after scale
    // Inside a body: where the collider's object sits in the body's object.
    glm::vec3 inBodyPosition{0.f};
    glm::quat inBodyRotation{1.f, 0.f, 0.f, 0.f};
    std::unique_ptr<btCollisionShape> shape;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btCollisionObject> object; // null inside a body or without a shape
    BodyState* body = nullptr;                 // the body whose compound holds the shape

    // Character controllers: the capsule swept in moves (inflated by the
    // skin) and what its moves touched since the last step.
    std::unique_ptr<btCapsuleShape> sweepShape;
    float builtRadius = 0.f;
    float builtHeight = 0.f;
    float builtSkin = 0.f;
    struct Touch {
        Ref<Collider> other;
        glm::vec3 point{0.f};
        glm::vec3 normal{0.f};
    };
    std::vector<Touch> touches;
    bool movedSinceStep = false;
};

struct BodyState {
    Rigidbody* component = nullptr;
    GameObject* owner = nullptr;
    std::size_t index = 0; // in Impl::bodies
    Entry entry;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderState*> children; // compound child i is children[i]
    Placement placement;
    float mass = 0.f;
    bool kinematic = false;
    bool gravity = true;
};

Collider* Entry::colliderAt(int childIndex) const {
    if (kind != Kind::Body) {
        return collider ? collider->component : nullptr;
    }
    if (body->children.empty()) {
        return nullptr;
    }
    const std::size_t i = childIndex >= 0 ? static_cast<std::size_t>(childIndex) : 0;
    return body->children[std::min(i, body->children.size() - 1)]->component;
}

namespace {

const Entry* entryOf(const btCollisionObject* o) {
    return o ? static_cast<const Entry*>(o->getUserPointer()) : nullptr;
}

bool pairWanted(const Entry& a, const Entry& b) {
    using Kind = Entry::Kind;
    if (a.owner == b.owner || (!a.moving && !b.moving) || (a.group && a.group == b.group)) {
        return false;
    }
    if (a.kind == Kind::Trigger && b.kind == Kind::Trigger) {
        return false;
    }
    // Controllers meet solids and each other through their own sweeps.
    auto sweptOnly = [](const Entry& c, const Entry& o) {
        return c.kind == Kind::Controller && (o.kind == Kind::Solid || o.kind == Kind::Controller);
    };
    return !sweptOnly(a, b) && !sweptOnly(b, a);
}

struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Entry* a = entryOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const Entry* b = entryOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        return a && b && pairWanted(*a, *b);
    }
};

// Bullet's default ray method. Against spheres and capsules it lands up to
// about 2 mm short (at a radius of 0.5); the GJK method
// (kF_UseGjkConvexCastRaytest) is exact there but a fifth slower, and no ray
// of the game needs that precision.
constexpr unsigned kRayFlags = 0;

struct RayFilter {
    int layerMask = kDefaultRaycastLayers;
    bool hitTriggers = true;

    bool accepts(const btBroadphaseProxy* proxy) const {
        const Entry* e = entryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!e || (!hitTriggers && e->kind == Entry::Kind::Trigger)) {
            return false;
        }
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
        const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                          : r.m_collisionObject->getWorldTransform().getBasis() *
                                                r.m_hitNormalLocal;
        hits.push_back({r.m_collisionObject,
                        r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1,
                        r.m_hitFraction, n});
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

// What a controller's sweep or overlap test may meet: solids of other objects.
bool blocksController(const btCollisionObject* o, const btCollisionObject* self,
                      const GameObject* owner) {
    if (o == self) {
        return false;
    }
    const Entry* e = entryOf(o);
    return e && e->owner != owner && e->kind != Entry::Kind::Trigger;
}

struct ControllerSweep : btCollisionWorld::ConvexResultCallback {
    ControllerSweep(const btCollisionObject* s, const GameObject* o, const btVector3& d)
        : self(s), owner(o), dir(d) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocksController(static_cast<const btCollisionObject*>(proxy->m_clientObject), self,
                                owner);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        if (n.length2() < 1e-12f) {
            return m_closestHitFraction;
        }
        n.normalize();
        // A surface the motion leaves or runs along does not stop it; near the
        // start the test is loose so that a capsule resting on a surface can
        // slide over it.
        const btScalar along = n.dot(dir);
        if (along >= 0.f || (r.m_hitFraction < 1e-3f && along > -0.02f)) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        object = r.m_hitCollisionObject;
        childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        normal = n;
        point = r.m_hitPointLocal; // world space for convex sweeps
        return r.m_hitFraction;
    }
    const btCollisionObject* self;
    const GameObject* owner;
    btVector3 dir;
    const btCollisionObject* object = nullptr;
    int childIndex = -1;
    btVector3 normal{0.f, 0.f, 0.f};
    btVector3 point{0.f, 0.f, 0.f};
};

// The push out of everything a controller overlaps: per axis, opposite pushes
// meet halfway (a capsule wedged between floor and ceiling stays centred).
struct ControllerOverlap : btCollisionWorld::ContactResultCallback {
    ControllerOverlap(const btCollisionObject* s, const GameObject* o) : self(s), owner(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocksController(static_cast<const btCollisionObject*>(proxy->m_clientObject), self,
                                owner);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const btScalar d = cp.getDistance();
        if (d >= -1e-4f) {
            return 0.f;
        }
        // The normal points from object 1 toward object 0.
        const btVector3 n =
            w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        const btVector3 push = n * -d;
        for (int i = 0; i < 3; ++i) {
            most[i] = std::max(most[i], push[i]);
            least[i] = std::min(least[i], push[i]);
        }
        return 0.f;
    }
    glm::vec3 result() const {
        glm::vec3 r{0.f};
        for (int i = 0; i < 3; ++i) {
            r[i] =
                most[i] > 0.f && least[i] < 0.f ? (most[i] + least[i]) * 0.5f : most[i] + least[i];
        }
        return r;
    }
    const btCollisionObject* self;
    const GameObject* owner;
    btScalar most[3] = {0.f, 0.f, 0.f};
    btScalar least[3] = {0.f, 0.f, 0.f};
};

bool controllerChanged(const ColliderState& st) {
    const auto& c = static_cast<const CharacterController&>(*st.component);
    return c.worldRadius() != st.builtRadius || c.worldHeight() != st.builtHeight ||
           std::max(0.f, c.skinWidth) != st.builtSkin;
}

// Where `o` sits relative to the position and rotation of its ancestor `a`,
// from the local values in between (so a moving body adds no rounding).
void placeWithin(const GameObject& o, const GameObject& a, glm::vec3& position,
                 glm::quat& rotation) {
    glm::vec3 p(0.f);
    glm::quat q(1.f, 0.f, 0.f, 0.f);
    for (const GameObject* x = &o; x && x != &a; x = x->parent()) {
        const Transform& t = x->transform();
        p = t.localRotation * (t.localScale * p) + t.localPosition;
        q = t.localRotation * q;
    }
    position = a.transform().lossyScale() * p;
    rotation = q;
}

std::string describe(const Collider& c) {
    return "\"" + c.gameObject().name() + "\"";
}

} // namespace

struct PhysicsWorld::Impl {
    Impl() {
        world.setGravity(btVector3(0.f, -9.81f, 0.f));
        // Statics are refreshed when they move, not every step.
        world.setForceUpdateAllAabbs(false);
        world.getPairCache()->setOverlapFilterCallback(&filter);
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::vector<std::unique_ptr<ColliderState>> colliders;
    std::vector<ColliderState*> pending;
    std::vector<std::unique_ptr<BodyState>> bodies;
    std::uint64_t nextSerial = 1;

    // Pairs that touch, keyed by the two colliders (lower serial first) and
    // whether it is a trigger pair.
    struct Key {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        bool trigger = false;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ (k.b << 1) ^
                                              (k.trigger ? 1u : 0u));
        }
    };
    struct Pair {
        Key key;
        Ref<Collider> a;
        Ref<Collider> b;
        std::vector<ContactPoint> contacts; // normals toward a
    };
    std::vector<Pair> touching;

    enum class ReportKind {
        TriggerEnter,
        TriggerStay,
        TriggerExit,
        CollisionEnter,
        CollisionStay,
        CollisionExit
    };
    struct Report {
        ReportKind kind;
        Ref<Collider> a;
        Ref<Collider> b;
        std::vector<ContactPoint> contacts; // normals toward a
    };
    std::vector<Report> reports;

    void flush();
    static BodyState* nearestBody(const GameObject& o);
    // Building and taking apart the Bullet side of a collider.
    bool buildShape(ColliderState& st, const ColliderShape& d, const glm::vec3& scale);
    void build(ColliderState& st);
    void unbuild(ColliderState& st);
    void rebuildBody(BodyState& b);
    void refreshBody(BodyState& b); // after mass, kinematic or gravity changed
    void applyBodyProps(BodyState& b);
    void addStatic(btCollisionObject& o);
    void removeObject(btCollisionObject& o);
    void wakeBodiesNear(const btVector3& min, const btVector3& max);
    void forgetPairsOf(const ColliderState& st);
    void sync();
    void writeBack();
    void gatherPairs();
    void add(std::vector<Pair>& list, std::unordered_map<Key, std::size_t, KeyHash>& index,
             Collider& a, Collider& b, bool trigger, const ContactPoint* contact);
};

// Shapes

// The Rigidbody that moves colliders on `o`: the nearest one up its parents.
BodyState* PhysicsWorld::Impl::nearestBody(const GameObject& o) {
    for (const GameObject* x = &o; x; x = x->parent()) {
        if (Rigidbody* rb = x->getComponent<Rigidbody>(); rb && rb->m_state) {
            return rb->m_state;
        }
    }
    return nullptr;
}

void PhysicsWorld::Impl::flush() {
    while (!pending.empty()) {
        std::vector<ColliderState*> now;
        now.swap(pending);
        for (ColliderState* st : now) {
            st->pending = false;
            build(*st);
        }
    }
}

bool PhysicsWorld::Impl::buildShape(ColliderState& st, const ColliderShape& d,
                                    const glm::vec3& scale) {
    const glm::vec3 s = glm::abs(scale);
    st.offset = d.center * scale;
    st.meshArray.reset();
    switch (d.kind) {
    case ColliderShape::Kind::Box: {
        const glm::vec3 half = glm::max(glm::abs(d.size) * s * 0.5f, glm::vec3(kMinExtent));
        auto box = std::make_unique<btBoxShape>(toBt(half));
        // The margin lies inside the box; thin boxes need a thinner one.
        box->setMargin(std::min(kDefaultBoxMargin, 0.25f * std::min({half.x, half.y, half.z})));
        st.shape = std::move(box);
        return true;
    }
    case ColliderShape::Kind::Sphere: {
        const float r = std::max(std::abs(d.radius) * std::max({s.x, s.y, s.z}), kMinExtent);
        st.shape = std::make_unique<btSphereShape>(r);
        return true;
    }
    case ColliderShape::Kind::Capsule: {
        const float r = std::max(std::abs(d.radius) * std::max(s.x, s.z), kMinExtent);
        const float h = std::abs(d.height) * s.y;
        st.shape = std::make_unique<btCapsuleShape>(r, std::max(0.f, h - 2.f * r));
        return true;
    }
    case ColliderShape::Kind::Mesh: {
        st.offset = glm::vec3(0.f);
        if (!d.vertices || !d.indices) {
            return false;
        }
        const auto& vertices = *d.vertices;
        const auto& indices = *d.indices;
        const std::size_t triangles = indices.size() / 3;
        if (triangles == 0 || vertices.empty()) {
            logWarning("MeshCollider on " + describe(*st.component) +
                       " has no triangles; it stays out of the physics world");
            return false;
        }
        if (indices.size() % 3 != 0) {
            logWarning("MeshCollider on " + describe(*st.component) + " ignores its last " +
                       std::to_string(indices.size() % 3) + " indices");
        }
        for (std::size_t i = 0; i < triangles * 3; ++i) {
            if (indices[i] < 0 || static_cast<std::size_t>(indices[i]) >= vertices.size()) {
                logWarning("MeshCollider on " + describe(*st.component) + " has index " +
                           std::to_string(indices[i]) + " outside its " +
                           std::to_string(vertices.size()) +
                           " vertices; it stays out of the physics world");
                return false;
            }
        }
        st.meshVertices.clear();
        st.meshVertices.reserve(vertices.size() * 3);
        for (const glm::vec3& v : vertices) {
            const glm::vec3 w = v * scale;
            st.meshVertices.insert(st.meshVertices.end(), {w.x, w.y, w.z});
        }
        st.meshIndices.assign(indices.begin(),
                              indices.begin() + static_cast<std::ptrdiff_t>(triangles * 3));
        st.meshArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(triangles), st.meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(vertices.size()), st.meshVertices.data(),
            3 * static_cast<int>(sizeof(btScalar)));
        st.shape = std::make_unique<btBvhTriangleMeshShape>(st.meshArray.get(), true);
        return true;
    }
    }
    return false;
}

void PhysicsWorld::Impl::addStatic(btCollisionObject& o) {
    world.addCollisionObject(&o);
    btVector3 min, max;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
    wakeBodiesNear(min, max);
}

void PhysicsWorld::Impl::removeObject(btCollisionObject& o) {
    btVector3 min, max;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
    world.removeCollisionObject(&o);
    wakeBodiesNear(min, max);
}

void PhysicsWorld::Impl::wakeBodiesNear(const btVector3& min, const btVector3& max) {
    const btVector3 pad(0.05f, 0.05f, 0.05f);
    for (auto& b : bodies) {
        if (b->kinematic || b->body->isActive()) {
            continue;
        }
        btVector3 bmin, bmax;
        b->body->getAabb(bmin, bmax);
        if (TestAabbAgainstAabb2(min - pad, max + pad, bmin, bmax)) {
            b->body->activate(true);
        }
    }
}

void PhysicsWorld::Impl::build(ColliderState& st) {
    Collider& c = *st.component;
    st.placement = placementOf(*st.owner);
    st.built = c.shape();
    st.builtTrigger = c.isTrigger;
    st.entry = Entry{};
    st.entry.owner = st.owner;
    st.entry.collider = &st;

    if (st.controller) {
        auto& cc = static_cast<CharacterController&>(c);
        st.builtRadius = cc.worldRadius();
        st.builtHeight = cc.worldHeight();
        st.builtSkin = std::max(0.f, cc.skinWidth);
        const float cylinder = std::max(0.f, st.builtHeight - 2.f * st.builtRadius);
        st.shape = std::make_unique<btCapsuleShape>(st.builtRadius, cylinder);
        st.sweepShape = std::make_unique<btCapsuleShape>(st.builtRadius + st.builtSkin, cylinder);
        st.entry.kind = Entry::Kind::Controller;
        st.entry.moving = true;
        st.object = std::make_unique<btCollisionObject>();
        st.object->setCollisionShape(st.shape.get());
        st.object->setWorldTransform(makeTransform(cc.worldCenter(), glm::quat(1, 0, 0, 0)));
        st.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        st.object->forceActivationState(DISABLE_DEACTIVATION);
        st.object->setUserPointer(&st.entry);
        world.addCollisionObject(st.object.get());
        return;
    }

    if (!buildShape(st, st.built, st.placement.scale)) {
        st.shape.reset();
        return;
    }
    BodyState* body = nearestBody(*st.owner);
    const bool mesh = st.built.kind == ColliderShape::Kind::Mesh;
    if (body && !c.isTrigger && !mesh) {
        st.body = body;
        placeWithin(*st.owner, *body->owner, st.inBodyPosition, st.inBodyRotation);
        body->children.push_back(&st);
        rebuildBody(*body);
        return;
    }
    if (body && mesh) {
        logWarning("MeshCollider on " + describe(c) + " stays static inside a Rigidbody");
    }
    // A trigger in a body rides along with it.
    st.entry.kind = c.isTrigger ? Entry::Kind::Trigger : Entry::Kind::Solid;
    st.entry.moving = c.isTrigger && body;
    st.entry.group = c.isTrigger ? body : nullptr;
    st.object = std::make_unique<btCollisionObject>();
    st.object->setCollisionShape(st.shape.get());
    st.object->setWorldTransform(makeTransform(
        st.placement.position + st.placement.rotation * st.offset, st.placement.rotation));
    int flags = st.entry.moving ? btCollisionObject::CF_KINEMATIC_OBJECT
                                : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    st.object->setCollisionFlags(flags);
    // As Bullet does with its own statics: they never wake anything up.
    st.object->forceActivationState(st.entry.moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    st.object->setUserPointer(&st.entry);
    addStatic(*st.object);
}

void PhysicsWorld::Impl::unbuild(ColliderState& st) {
    if (st.object) {
        removeObject(*st.object);
        st.object.reset();
    }
    if (BodyState* body = st.body) {
        std::erase(body->children, &st);
        st.body = nullptr;
        rebuildBody(*body);
    }
    st.shape.reset();
    st.sweepShape.reset();
    st.meshArray.reset();
}

void PhysicsWorld::Impl::applyBodyProps(BodyState& b) {
    Rigidbody& rb = *b.component;
    b.mass = rb.mass;
    b.kinematic = rb.isKinematic;
    b.gravity = rb.useGravity;
    const float mass = b.kinematic ? 0.f : std::max(rb.mass, kMinMass);
    btVector3 inertia(0.f, 0.f, 0.f);
    if (mass > 0.f) {
        if (b.compound->getNumChildShapes() > 0) {
            b.compound->calculateLocalInertia(mass, inertia);
        } else {
            inertia = btVector3(1.f, 1.f, 1.f) * (0.1f * mass); // a small ball
        }
    }
    btRigidBody& body = *b.body;
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    body.setCollisionFlags(flags);
    if (b.gravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(world.getGravity());
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0.f, 0.f, 0.f));
    }
}

void PhysicsWorld::Impl::rebuildBody(BodyState& b) {
    btRigidBody& body = *b.body;
    if (body.isInWorld()) {
        world.removeRigidBody(&body);
    }
    auto compound = std::make_unique<btCompoundShape>();
    for (ColliderState* child : b.children) {
        const glm::vec3 at = child->inBodyPosition + child->inBodyRotation * child->offset;
        compound->addChildShape(makeTransform(at, child->inBodyRotation), child->shape.get());
    }
    body.setCollisionShape(compound.get());
    b.compound = std::move(compound);
    applyBodyProps(b);
    world.addRigidBody(&body);
    if (b.kinematic) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
}

void PhysicsWorld::Impl::refreshBody(BodyState& b) {
    const Rigidbody& rb = *b.component;
    if (rb.mass != b.mass || rb.isKinematic != b.kinematic || rb.useGravity != b.gravity) {
        rebuildBody(b);
    }
}

void PhysicsWorld::Impl::forgetPairsOf(const ColliderState& st) {
    std::erase_if(touching,
                  [&](const Pair& p) { return p.key.a == st.serial || p.key.b == st.serial; });
    for (auto& other : colliders) {
        std::erase_if(other->touches,
                      [&](const ColliderState::Touch& t) { return t.other == st.component; });
    }
}

// Steps

void PhysicsWorld::Impl::sync() {
    flush();
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        ColliderState& st = *colliders[i];
        const Placement p = placementOf(*st.owner);
        if (st.controller) {
            if (controllerChanged(st)) {
                unbuild(st);
                build(st);
                continue;
            }
            if (p != st.placement && st.object) {
                auto& cc = static_cast<CharacterController&>(*st.component);
                st.placement = p;
                st.object->setWorldTransform(
                    makeTransform(cc.worldCenter(), glm::quat(1.f, 0.f, 0.f, 0.f)));
                world.updateSingleAabb(st.object.get());
                st.touches.clear(); // it was put somewhere else, not moved there
            }
            continue;
        }
        const ColliderShape d = st.component->shape();
        if (st.builtTrigger != st.component->isTrigger) {
            forgetPairsOf(st);
            unbuild(st);
            build(st);
            continue;
        }
        if (!sameShape(d, st.built) || p.scale != st.placement.scale) {
            unbuild(st);
            build(st);
            continue;
        }
        if (st.body) {
            // Moved within its body (the body's own motion changes nothing here).
            glm::vec3 at;
            glm::quat turn;
            placeWithin(*st.owner, *st.body->owner, at, turn);
            if (at != st.inBodyPosition || turn != st.inBodyRotation) {
                st.inBodyPosition = at;
                st.inBodyRotation = turn;
                rebuildBody(*st.body);
            }
            continue;
        }
        if (!st.object || p == st.placement) {
            continue;
        }
        btVector3 min, max;
        st.object->getCollisionShape()->getAabb(st.object->getWorldTransform(), min, max);
        st.placement = p;
        st.object->setWorldTransform(
            makeTransform(p.position + p.rotation * st.offset, p.rotation));
        world.updateSingleAabb(st.object.get());
        if (!st.entry.moving) {
            wakeBodiesNear(min, max);
            st.object->getCollisionShape()->getAabb(st.object->getWorldTransform(), min, max);
            wakeBodiesNear(min, max);
        }
    }
    for (auto& bp : bodies) {
        BodyState& b = *bp;
        refreshBody(b);
        const Placement p = placementOf(*b.owner);
        if (p == b.placement) {
            continue;
        }
        b.placement = p;
        const btTransform t = makeTransform(p.position, p.rotation);
        b.body->setWorldTransform(t);
        if (!b.kinematic) {
            // Put there by a script: a teleport, not a motion.
            b.body->setInterpolationWorldTransform(t);
            b.body->activate(true);
        }
        world.updateSingleAabb(b.body.get());
    }
}

void PhysicsWorld::Impl::writeBack() {
    for (auto& bp : bodies) {
        BodyState& b = *bp;
        if (b.kinematic || !b.body->isActive()) {
            continue;
        }
        const btTransform& t = b.body->getWorldTransform();
        Transform& tr = b.owner->transform();
        tr.setPosition(toGlm(t.getOrigin()));
        tr.setRotation(toGlm(t.getRotation()));
        b.placement = placementOf(*b.owner);
    }
}

void PhysicsWorld::Impl::add(std::vector<Pair>& list,
                             std::unordered_map<Key, std::size_t, KeyHash>& index, Collider& a,
                             Collider& b, bool trigger, const ContactPoint* contact) {
    ColliderState* sa = a.m_state;
    ColliderState* sb = b.m_state;
    if (!sa || !sb || sa == sb) {
        return;
    }
    const bool swap = sa->serial > sb->serial;
    const Key key{swap ? sb->serial : sa->serial, swap ? sa->serial : sb->serial, trigger};
    auto [it, fresh] = index.try_emplace(key, list.size());
    if (fresh) {
        list.push_back(Pair{key, swap ? &b : &a, swap ? &a : &b, {}});
    }
    if (contact) {
        ContactPoint c = *contact;
        if (swap) {
            c.normal = -c.normal;
        }
        list[it->second].contacts.push_back(c);
    }
}

void PhysicsWorld::Impl::gatherPairs() {
    std::vector<Pair> now;
    std::unordered_map<Key, std::size_t, KeyHash> index;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        const Entry* e0 = entryOf(m->getBody0());
        const Entry* e1 = entryOf(m->getBody1());
        if (points == 0 || !e0 || !e1) {
            continue;
        }
        const bool trigger = e0->kind == Entry::Kind::Trigger || e1->kind == Entry::Kind::Trigger;
        // Triggers need a real overlap; solids may rest a hair apart.
        const float reach = trigger ? 0.f : kContactSlop;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > reach) {
                continue;
            }
            Collider* c0 = e0->colliderAt(pt.m_index0);
            Collider* c1 = e1->colliderAt(pt.m_index1);
            if (!c0 || !c1) {
                continue;
            }
            // Bullet's normal points from body 1 toward body 0.
            const ContactPoint contact{toGlm(pt.getPositionWorldOnB()), toGlm(pt.m_normalWorldOnB),
                                       pt.getDistance()};
            add(now, index, *c0, *c1, trigger, trigger ? nullptr : &contact);
        }
    }
    for (auto& st : colliders) {
        if (!st->controller) {
            continue;
        }
        for (const ColliderState::Touch& t : st->touches) {
            Collider* other = t.other.get();
            if (other && other->m_state && other->inWorld()) {
                // The touch normal points from the surface toward the controller.
                const ContactPoint contact{t.point, t.normal, 0.f};
                add(now, index, *st->component, *other, false, &contact);
            }
        }
        st->movedSinceStep = false;
    }

    std::unordered_map<Key, std::size_t, KeyHash> before;
    for (std::size_t i = 0; i < touching.size(); ++i) {
        before.emplace(touching[i].key, i);
    }
    for (Pair& p : now) {
        const bool was = before.count(p.key) != 0;
        const ReportKind kind =
            p.key.trigger ? (was ? ReportKind::TriggerStay : ReportKind::TriggerEnter)
                          : (was ? ReportKind::CollisionStay : ReportKind::CollisionEnter);
        reports.push_back(Report{kind, p.a, p.b, p.contacts});
    }
    for (Pair& p : touching) {
        if (index.count(p.key) == 0 && p.a && p.b) {
            reports.push_back(Report{
                p.key.trigger ? ReportKind::TriggerExit : ReportKind::CollisionExit, p.a, p.b, {}});
        }
    }
    touching = std::move(now);
}

// PhysicsWorld

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()), m_previous(g_current) {
    g_current = this;
}

PhysicsWorld::~PhysicsWorld() {
    Impl& w = *m_impl;
    // Components outlive the world in some teardown orders: cut them loose.
    for (auto& b : w.bodies) {
        if (b->body->isInWorld()) {
            w.world.removeRigidBody(b->body.get());
        }
        b->component->m_velocity = toGlm(b->body->getLinearVelocity());
        b->component->m_angularVelocity = toGlm(b->body->getAngularVelocity());
        b->component->m_state = nullptr;
        b->component->m_world = nullptr;
    }
    for (auto& st : w.colliders) {
        if (st->object) {
            w.world.removeCollisionObject(st->object.get());
        }
        st->component->m_state = nullptr;
        st->component->m_world = nullptr;
    }
    w.bodies.clear();
    w.colliders.clear();
    if (g_current == this) {
        g_current = m_previous;
    }
}

PhysicsWorld* PhysicsWorld::current() {
    return g_current;
}

PhysicsWorld& physics() {
    assert(g_current && "no engine::PhysicsWorld exists");
    return *g_current;
}

glm::vec3 PhysicsWorld::gravity() const {
    return toGlm(m_impl->world.getGravity());
}

void PhysicsWorld::setGravity(const glm::vec3& gravity) {
    // Bodies without gravity keep theirs (zero): Bullet skips them.
    m_impl->world.setGravity(toBt(gravity));
    for (auto& b : m_impl->bodies) {
        if (!b->kinematic) {
            b->body->activate(true);
        }
    }
}

std::size_t PhysicsWorld::colliderCount() const {
    m_impl->flush();
    return static_cast<std::size_t>(
        std::count_if(m_impl->colliders.begin(), m_impl->colliders.end(),
                      [](const auto& st) { return st->object || st->body; }));
}

void PhysicsWorld::syncTransforms() {
    m_impl->sync();
}

void PhysicsWorld::step(float dt) {
    if (!(dt > 0.f)) {
        return;
    }
    Impl& w = *m_impl;
    w.sync();
    // One step of exactly dt: the frame loop already keeps the fixed rate.
    w.world.stepSimulation(dt, 0, dt);
    w.writeBack();
    w.gatherPairs();
}

void PhysicsWorld::deliverReports() {
    std::vector<Impl::Report> reports;
    reports.swap(m_impl->reports);
    for (Impl::Report& r : reports) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = (side == 0 ? r.a : r.b).get();
            Collider* other = (side == 0 ? r.b : r.a).get();
            if (!physics_detail::live(self) || !physics_detail::live(other)) {
                break;
            }
            Collision collision;
            if (r.kind >= Impl::ReportKind::CollisionEnter) {
                collision.collider = other;
                collision.gameObject = &other->gameObject();
                collision.rigidbody = other->attachedRigidbody();
                collision.contacts = r.contacts;
                if (side == 1) {
                    for (ContactPoint& c : collision.contacts) {
                        c.normal = -c.normal;
                    }
                }
            }
            auto call = [&](PhysicsListener& l) {
                switch (r.kind) {
                case Impl::ReportKind::TriggerEnter:
                    l.onTriggerEnter(*other);
                    break;
                case Impl::ReportKind::TriggerStay:
                    l.onTriggerStay(*other);
                    break;
                case Impl::ReportKind::TriggerExit:
                    l.onTriggerExit(*other);
                    break;
                case Impl::ReportKind::CollisionEnter:
                    l.onCollisionEnter(collision);
                    break;
                case Impl::ReportKind::CollisionStay:
                    l.onCollisionStay(collision);
                    break;
                case Impl::ReportKind::CollisionExit:
                    l.onCollisionExit(collision);
                    break;
                }
            };
            // The collider's own object hears of it, and the body's object
            // when the collider sits on a child of it.
            GameObject& own = self->gameObject();
            physics_detail::deliver(own, *self, *other, call);
            Rigidbody* rb = self->attachedRigidbody();
            if (rb && &rb->gameObject() != &own && physics_detail::live(self)) {
                physics_detail::deliver(rb->gameObject(), *self, *other, call);
            }
        }
    }
}

// Queries

bool PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit& hit, int layerMask, TriggerQuery triggers) const {
    hit = RaycastHit{};
    m_impl->flush();
    const float dirLength = glm::length(direction);
    if (!(dirLength > 0.f) || !(maxDistance > 0.f)) {
        return false;
    }
    const float length = std::min(maxDistance, kMaxRayDistance);
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + direction * (length / dirLength));
    ClosestRay cb(from, to, RayFilter{layerMask, triggers == TriggerQuery::Hit});
    m_impl->world.rayTest(from, to, cb);
    if (!cb.hasHit()) {
        return false;
    }
    hit.collider = entryOf(cb.m_collisionObject)->colliderAt(cb.childIndex);
    hit.point = toGlm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(toGlm(cb.m_hitNormalWorld));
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

Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

// Membership

void PhysicsWorld::attach(Collider& c) {
    if (c.m_state) {
        return;
    }
    Impl& w = *m_impl;
    auto st = std::make_unique<ColliderState>();
    st->component = &c;
    st->owner = &c.gameObject();
    st->serial = w.nextSerial++;
    st->index = w.colliders.size();
    st->controller = dynamic_cast<CharacterController*>(&c) != nullptr;
    c.m_state = st.get();
    c.m_world = this;
    w.pending.push_back(st.get());
    w.colliders.push_back(std::move(st));
}

void PhysicsWorld::detach(Collider& c) {
    ColliderState* st = c.m_state;
    if (!st || c.m_world != this) {
        return;
    }
    Impl& w = *m_impl;
    if (st->pending) {
        std::erase(w.pending, st);
    } else {
        w.forgetPairsOf(*st);
        w.unbuild(*st);
    }
    const std::size_t i = st->index;
    std::swap(w.colliders[i], w.colliders.back());
    w.colliders[i]->index = i;
    w.colliders.pop_back();
    c.m_state = nullptr;
    c.m_world = nullptr;
}

void PhysicsWorld::attach(Rigidbody& rb) {
    if (rb.m_state) {
        return;
    }
    Impl& w = *m_impl;
    auto bs = std::make_unique<BodyState>();
    bs->component = &rb;
    bs->owner = &rb.gameObject();
    bs->index = w.bodies.size();
    bs->entry.kind = Entry::Kind::Body;
    bs->entry.moving = true;
    bs->entry.owner = bs->owner;
    bs->entry.body = bs.get();
    bs->entry.group = bs.get();
    bs->placement = placementOf(*bs->owner);
    bs->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, bs->compound.get());
    bs->body = std::make_unique<btRigidBody>(info);
    bs->body->setWorldTransform(makeTransform(bs->placement.position, bs->placement.rotation));
    bs->body->setInterpolationWorldTransform(bs->body->getWorldTransform());
    bs->body->setUserPointer(&bs->entry);
    BodyState& b = *bs;
    rb.m_state = bs.get();
    rb.m_world = this;
    w.bodies.push_back(std::move(bs));
    // Colliders on the object and below it join the body (triggers ride
    // along), unless a nearer body has them. Those not built yet join when
    // they are.
    std::vector<ColliderState*> mine;
    for (auto& st : w.colliders) {
        if (!st->controller && !st->pending && st->owner->isChildOf(b.owner)) {
            mine.push_back(st.get());
        }
    }
    for (ColliderState* st : mine) {
        w.unbuild(*st);
    }
    for (ColliderState* st : mine) {
        w.build(*st);
    }
    w.rebuildBody(b);
    b.body->setLinearVelocity(toBt(rb.m_velocity));
    b.body->setAngularVelocity(toBt(rb.m_angularVelocity));
}

void PhysicsWorld::detach(Rigidbody& rb, bool restoreColliders) {
    BodyState* b = rb.m_state;
    if (!b || rb.m_world != this) {
        return;
    }
    Impl& w = *m_impl;
    rb.m_velocity = toGlm(b->body->getLinearVelocity());
    rb.m_angularVelocity = toGlm(b->body->getAngularVelocity());
    if (b->body->isInWorld()) {
        w.world.removeRigidBody(b->body.get());
    }
    rb.m_state = nullptr;
    rb.m_world = nullptr;
    std::vector<ColliderState*> mine;
    for (auto& st : w.colliders) {
        if (st->body == b || st->entry.group == b) {
            mine.push_back(st.get());
            st->body = nullptr; // its shape outlives the compound that goes below
        }
    }
    const std::size_t i = b->index;
    std::swap(w.bodies[i], w.bodies.back());
    w.bodies[i]->index = i;
    w.bodies.pop_back();
    // The body is gone; its colliders stay behind as statics.
    for (ColliderState* st : mine) {
        w.unbuild(*st);
        if (restoreColliders) {
            w.build(*st);
        }
    }
}

// Collider and Rigidbody parts that read Bullet state

bool Collider::inWorld() const {
    if (m_state && m_state->pending) {
        m_world->m_impl->flush();
    }
    return m_state && (m_state->object || m_state->body);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (m_state && m_state->pending) {
        m_world->m_impl->flush();
    }
    if (!m_state) {
        return nullptr;
    }
    // Solids belong to the body's shape; triggers ride along with it.
    const BodyState* b = m_state->body ? m_state->body : m_state->entry.group;
    return b ? b->component : nullptr;
}

glm::vec3 Rigidbody::velocity() const {
    return m_state ? toGlm(m_state->body->getLinearVelocity()) : m_velocity;
}

void Rigidbody::setVelocity(const glm::vec3& v) {
    if (!m_state) {
        m_velocity = v;
        return;
    }
    m_world->m_impl->refreshBody(*m_state);
    m_state->body->setLinearVelocity(toBt(v));
    m_state->body->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
    return m_state ? toGlm(m_state->body->getAngularVelocity()) : m_angularVelocity;
}

void Rigidbody::setAngularVelocity(const glm::vec3& v) {
    if (!m_state) {
        m_angularVelocity = v;
        return;
    }
    m_world->m_impl->refreshBody(*m_state);
    m_state->body->setAngularVelocity(toBt(v));
    m_state->body->activate(true);
}

void Rigidbody::addForce(const glm::vec3& force) {
    if (m_state && !isKinematic) {
        m_world->m_impl->refreshBody(*m_state);
        m_state->body->applyCentralForce(toBt(force));
        m_state->body->activate(true);
    }
}

void Rigidbody::addImpulse(const glm::vec3& impulse) {
    if (isKinematic) {
        return;
    }
    if (!m_state) {
        m_velocity += impulse / std::max(mass, kMinMass);
        return;
    }
    // The mass may have been set since the body was made.
    m_world->m_impl->refreshBody(*m_state);
    m_state->body->applyCentralImpulse(toBt(impulse));
    m_state->body->activate(true);
}

void Rigidbody::addImpulseAtPosition(const glm::vec3& impulse, const glm::vec3& worldPoint) {
    if (isKinematic) {
        return;
    }
    if (!m_state) {
        m_velocity += impulse / std::max(mass, kMinMass);
        return;
    }
    m_world->m_impl->refreshBody(*m_state);
    btRigidBody& body = *m_state->body;
    body.applyImpulse(toBt(impulse), toBt(worldPoint) - body.getCenterOfMassPosition());
    body.activate(true);
}

// Character controller support

void PhysicsWorld::prepareController(CharacterController& c) {
    m_impl->flush();
    ColliderState* st = c.m_state;
    if (st && controllerChanged(*st)) {
        m_impl->unbuild(*st);
        m_impl->build(*st);
    }
}

bool PhysicsWorld::sweepController(const CharacterController& c, const glm::vec3& from,
                                   const glm::vec3& motion, SweepHit& hit) const {
    const ColliderState* st = c.m_state;
    const float length = glm::length(motion);
    if (!st || !st->sweepShape || !(length > 0.f)) {
        return false;
    }
    const btVector3 dir = toBt(motion / length);
    ControllerSweep cb(st->object.get(), st->owner, dir);
    const btTransform a(btQuaternion::getIdentity(), toBt(from));
    const btTransform b(btQuaternion::getIdentity(), toBt(from + motion));
    m_impl->world.convexSweepTest(st->sweepShape.get(), a, b, cb, 0.f);
    if (!cb.object) {
        return false;
    }
    hit.collider = entryOf(cb.object)->colliderAt(cb.childIndex);
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = toGlm(cb.point);
    hit.normal = toGlm(cb.normal);
    return hit.collider != nullptr;
}

glm::vec3 PhysicsWorld::controllerPushOut(const CharacterController& c,
                                          const glm::vec3& center) const {
    const ColliderState* st = c.m_state;
    if (!st || !st->object) {
        return glm::vec3(0.f);
    }
    btCollisionObject& o = *st->object;
    const btTransform kept = o.getWorldTransform();
    o.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    ControllerOverlap cb(&o, st->owner);
    m_impl->world.contactTest(&o, cb);
    o.setWorldTransform(kept);
    return cb.result();
}

void PhysicsWorld::placeController(CharacterController& c, const glm::vec3& center) {
    ColliderState* st = c.m_state;
    if (!st || !st->object) {
        return;
    }
    st->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    m_impl->world.updateSingleAabb(st->object.get());
    st->placement = placementOf(*st->owner);
}

void PhysicsWorld::noteControllerMove(CharacterController& c,
                                      const std::vector<SweepHit>& touches) {
    ColliderState* st = c.m_state;
    if (!st) {
        return;
    }
    // It touches what its moves since the last step touched; without a move
    // in between it still touches what it touched before.
    if (!st->movedSinceStep) {
        st->touches.clear();
        st->movedSinceStep = true;
    }
    for (const SweepHit& h : touches) {
        const bool known =
            std::any_of(st->touches.begin(), st->touches.end(),
                        [&](const ColliderState::Touch& t) { return t.other.get() == h.collider; });
        if (!known && h.collider) {
            st->touches.push_back({h.collider, h.point, h.normal});
        }
    }
}

} // namespace engine
