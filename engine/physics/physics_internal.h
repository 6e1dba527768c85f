#pragma once
// The Bullet side of the physics world, shared by the physics_*.cpp files of
// this folder and nothing else: no other part of the engine or the game sees
// a Bullet header.
#include "engine/log.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

namespace physics_detail {

inline btVector3 toBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 toGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat toGlm(const btQuaternion& q) {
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

// Bullet fills pools of 4,096 contact manifolds and as many algorithms up
// front, 3.6 MB it writes at once; a scene has a few hundred touching pairs,
// and those beyond the pools come from the heap.
inline btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

inline int layerBit(int layer) {
    return layer >= 0 && layer < 32 ? static_cast<int>(1u << static_cast<unsigned>(layer)) : 0;
}

// Where an object stands, as last read or written.
struct Placement {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 scale{1.f};
    bool operator==(const Placement&) const = default;
};

inline Placement placementOf(const GameObject& o) {
    const Transform& t = o.transform();
    return {t.position(), t.rotation(), t.lossyScale()};
}

inline btTransform makeTransform(const glm::vec3& position, const glm::quat& rotation) {
    return btTransform(toBt(rotation), toBt(position));
}

inline bool sameShape(const ColliderShape& a, const ColliderShape& b) {
    return a.kind == b.kind && a.center == b.center && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.vertices == b.vertices && a.indices == b.indices;
}

} // namespace physics_detail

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

// What only character controllers keep: the capsule swept in moves (inflated
// by the skin) and what their moves touched since the last step.
struct ControllerParts {
    std::unique_ptr<btCapsuleShape> sweepShape;
    float builtRadius = 0.f;
    float builtHeight = 0.f;
    float builtSkin = 0.f;
    bool movedSinceStep = false;
    struct Touch {
        Ref<Collider> other;
        std::uint64_t serial = 0; // of other when touched; it may have left since
        glm::vec3 point{0.f};
        glm::vec3 normal{0.f};
    };
    std::vector<Touch> touches;
    // Its last move, for a repeat (see PhysicsWorld::repeatMove).
    struct LastMove {
        bool kept = false;
        std::uint64_t changes = 0; // the world's change count after it
        glm::vec3 start{0.f};
        glm::vec3 motion{0.f};
        int flagsBefore = 0;
        float stepOffset = 0.f;
        float slopeLimit = 0.f;
        int iterations = 0;
        btVector3 min{0.f, 0.f, 0.f}; // what its queries could reach
        btVector3 max{0.f, 0.f, 0.f};
        glm::vec3 pos{0.f};
        int flags = 0;
        struct Touch {
            Ref<Collider> other;
            std::uint64_t serial = 0; // of other then
            float distance = 0.f;
            glm::vec3 point{0.f};
            glm::vec3 normal{0.f};
            glm::vec3 dir{0.f};
            float length = 0.f;
        };
        std::vector<Touch> touches;
    } lastMove;
};

// A mesh collider's triangles as Bullet reads them, scaled.
struct MeshParts {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

// One per collider, and a level has thousands of statics: what only
// controllers or meshes need lives apart, and the fields are packed.
struct ColliderState {
    Collider* component = nullptr;
    GameObject* owner = nullptr;
    std::uint64_t serial = 0;
    std::size_t index = 0;        // in Impl::colliders
    std::size_t pendingIndex = 0; // in Impl::pending while pending
    bool controller = false;
    // Built at the next query or step, so that fields set right after the
    // component was added count.
    bool pending = true;
    // Its object or a parent moved since the last sync.
    bool moved = false;
    // Some transform above it could not be watched: read at every sync.
    bool untracked = false;
    // Detached, its component gone, and still in the broadphase until the
    // next flush takes all such statics out at once.
    bool leaving = false;
    bool builtTrigger = false;
    Entry entry;

    ColliderShape built; // the description the shape was made from
    physics_detail::Placement placement;
    glm::vec3 offset{0.f}; // centre in object space, after scale
    // Inside a body: where the collider's object sits in the body's object.
    glm::vec3 inBodyPosition{0.f};
    glm::quat inBodyRotation{1.f, 0.f, 0.f, 0.f};
    // Boxes, spheres and capsules of equal measures share one shape.
    std::shared_ptr<btCollisionShape> shape;
    std::unique_ptr<MeshParts> mesh;      // mesh colliders while built
    std::unique_ptr<ControllerParts> ctl; // character controllers, from attach on
    BodyState* body = nullptr;            // the body whose compound holds the shape
    BodyState* riding = nullptr;          // a trigger's body, which carries it
    // Held here rather than on the heap: a level has thousands of statics.
    std::optional<btCollisionObject> object; // none inside a body or without a shape
};

struct BodyState {
    Rigidbody* component = nullptr;
    GameObject* owner = nullptr;
    std::size_t index = 0; // in Impl::bodies
    Entry entry;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderState*> children; // compound child i is children[i]
    std::vector<ColliderState*> riders;   // triggers it carries
    bool moved = false;                   // its object or a parent, since the last sync
    bool untracked = false;               // read at every sync (see ColliderState)
    physics_detail::Placement placement;
    float mass = 0.f;
    bool kinematic = false;
    bool gravity = true;
    bool awake = false;      // a dynamic body awake when the step under way began
    bool rebuildDue = false; // its compound, at the end of a bulk flush
};

inline Collider* Entry::colliderAt(int childIndex) const {
    if (kind != Kind::Body) {
        return collider ? collider->component : nullptr;
    }
    if (body->children.empty()) {
        return nullptr;
    }
    const std::size_t i = childIndex >= 0 ? static_cast<std::size_t>(childIndex) : 0;
    return body->children[std::min(i, body->children.size() - 1)]->component;
}

namespace physics_detail {

inline const Entry* entryOf(const btCollisionObject* o) {
    return o ? static_cast<const Entry*>(o->getUserPointer()) : nullptr;
}

inline bool pairWanted(const Entry& a, const Entry& b) {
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

inline bool controllerChanged(const ColliderState& st) {
    const auto& c = static_cast<const CharacterController&>(*st.component);
    return c.worldRadius() != st.ctl->builtRadius || c.worldHeight() != st.ctl->builtHeight ||
           std::max(0.f, c.skinWidth) != st.ctl->builtSkin;
}

// Where `o` sits relative to the position and rotation of its ancestor `a`,
// from the local values in between (so a moving body adds no rounding).
inline void placeWithin(const GameObject& o, const GameObject& a, glm::vec3& position,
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

inline std::string describe(const Collider& c) {
    return "\"" + c.gameObject().name() + "\"";
}

} // namespace physics_detail

struct PhysicsWorld::Impl {
    Impl() {
        world.setGravity(btVector3(0.f, -9.81f, 0.f));
        // Statics are refreshed when they move, not every step.
        world.setForceUpdateAllAabbs(false);
        // The broadphase refines its set of still proxies by a hundredth
        // every step, for a hundred steps after each newcomer: with objects
        // appearing every few seconds that never ends. One pass a step, and a
        // rebuild after a load (see settleBroadphase), keep it sound for less.
        broadphase.m_fupdates = 0;
        world.getPairCache()->setOverlapFilterCallback(&filter);
    }

    btDefaultCollisionConfiguration config{physics_detail::poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    physics_detail::PairFilter filter;

    std::vector<std::unique_ptr<ColliderState>> colliders;
    std::vector<ColliderState*> pending;
    std::vector<std::unique_ptr<BodyState>> bodies;
    std::vector<ColliderState*> controllers;
    std::vector<ColliderState*> untracked;
    // Dynamic bodies asleep after the last step. Bodies fall asleep only in a
    // step, so between steps no other body sleeps: with none listed, statics
    // come and go (a whole scene at a load) without a search for bodies to wake.
    std::vector<BodyState*> sleepers;
    std::uint64_t nextSerial = 1;
    // Where things that block controllers appeared, left or moved, newest
    // last, numbered from 1; the list is dropped when it grows long, and
    // changes before keptFrom are then unknown.
    struct Change {
        std::uint64_t serial;
        btVector3 min;
        btVector3 max;
    };
    std::vector<Change> changes;
    std::uint64_t changeCount = 0;
    std::uint64_t keptFrom = 1;
    void noteChange(const btVector3& min, const btVector3& max);
    void noteChange(const btCollisionObject& o);
    bool changedNear(std::uint64_t since, const btVector3& min, const btVector3& max) const;
    std::size_t staticsThisStep = 0; // put into the broadphase
    int rebuildIn = 0;               // steps until the broadphase is rebuilt; 0: none due

    // What sits on each object that has colliders or a body, in slots named
    // by the watcher's tag on the object's transform (slot + 1), so that a
    // whole scene comes and goes without a node per object; slots keep their
    // lists' room for the next scene. An object whose transform another
    // world watches is found through a map.
    struct OnObject {
        std::vector<ColliderState*> colliders;
        BodyState* body = nullptr;
    };
    std::vector<OnObject> onObjects;
    std::vector<std::uint32_t> freeOnObjects;
    std::unordered_map<const GameObject*, std::uint32_t> unwatchedOnObjects;
    const OnObject* at(const GameObject& o) const;
    OnObject* at(const GameObject& o) { return const_cast<OnObject*>(std::as_const(*this).at(o)); }
    OnObject& claim(GameObject& o); // at(o), made if missing
    void release(GameObject& o);    // once nothing sits on it
    // The transforms of those objects and of all their parents: a sync reads
    // the placements below the ones that changed, and nothing else.
    TransformWatcher watcher;
    std::vector<ColliderState*> movedColliders; // of the sync under way
    std::vector<BodyState*> movedBodies;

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
    // Keys to places in a pair list. Open addressing, emptied by a new stamp:
    // a step that finds no more pairs than an earlier one allocates nothing.
    class PairIndex {
    public:
        void clear();
        // The place of key, after putting it at `place` if it was not there.
        std::pair<std::size_t, bool> insert(const Key& key, std::size_t place);
        bool contains(const Key& key) const;

    private:
        struct Slot {
            Key key;
            std::size_t place = 0;
            std::uint32_t stamp = 0;
        };
        std::size_t find(const Key& key) const; // its slot, or the empty one it would take
        void grow();
        std::vector<Slot> m_slots;
        std::size_t m_count = 0;
        std::uint32_t m_stamp = 1;
    };
    struct Pair {
        Key key;
        Ref<Collider> a;
        Ref<Collider> b;
        std::vector<ContactPoint> contacts; // normals toward a
    };
    // The pairs of the last step (the first touchingCount of touching) and
    // those of the step under way; the two swap after each step, and their
    // slots keep their contact lists' room.
    std::vector<Pair> touching;
    std::size_t touchingCount = 0;
    PairIndex touchingIndex;
    std::vector<Pair> now;
    std::size_t nowCount = 0;
    PairIndex nowIndex;
    Key lastKey; // most contacts in a row belong to one pair
    std::size_t lastPlace = SIZE_MAX;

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
        // In reportContacts; normals toward a.
        std::size_t firstContact = 0;
        std::size_t contactCount = 0;
    };
    std::vector<Report> reports;
    std::vector<ContactPoint> reportContacts;
    // What a delivery works through, kept for the next one; a delivery
    // started by a listener uses lists of its own.
    std::vector<Report> delivering;
    std::vector<ContactPoint> deliveringContacts;
    bool inDelivery = false;

    // Statics detached since the last flush, taken out of Bullet together.
    std::vector<std::unique_ptr<ColliderState>> leaving;
    // Statics of a large flush go straight into the broadphase's set of still
    // proxies without a pair search each (see addStatic); these are the
    // proxies made so far in the flush under way.
    bool bulk = false;
    std::vector<btDbvtProxy*> bulkProxies;
    std::vector<BodyState*> bodiesDue;
    void remakeFixedSet();
    std::vector<ColliderState*> flushing; // the pending ones being built
    // What a bulk removal gave back, for the colliders that come before the
    // next flush (a new scene's) to use again; the rest goes at that flush.
    std::vector<std::unique_ptr<ColliderState>> spareStates;
    std::vector<btDbvtNode*> spareNodes;
    std::vector<void*> spareProxies; // room for btDbvtProxy
    btVector3 bulkLo{BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT};
    btVector3 bulkHi{-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT};
    void dropSpares();
    // Shared shapes by their measures; unused ones go after a bulk removal.
    struct ShapeKey {
        ColliderShape::Kind kind;
        float a, b, c, margin;
        bool operator==(const ShapeKey&) const = default;
    };
    struct ShapeKeyHash {
        std::size_t operator()(const ShapeKey& k) const;
    };
    std::unordered_map<ShapeKey, std::shared_ptr<btCollisionShape>, ShapeKeyHash> shapes;
    std::shared_ptr<btCollisionShape> sharedShape(const ShapeKey& key);
    std::size_t shapesKept = 0; // after the last sweep of unused ones

    void flush();
    void removeLeaving();
    void removeInBulk();
    void finishBulk();
    BodyState* nearestBody(const GameObject& o) const;
    // Watches o and its parents; false if one of them cannot be watched.
    bool watchUp(GameObject& o);
    void noteMoved(GameObject& o); // o and everything watched below it
    // Building and taking apart the Bullet side of a collider.
    bool buildShape(ColliderState& st, const ColliderShape& d, const glm::vec3& scale);
    void build(ColliderState& st);
    void unbuild(ColliderState& st);
    void rebuildBody(BodyState& b);
    void refreshBody(BodyState& b); // after mass, kinematic or gravity changed
    void applyBodyProps(BodyState& b);
    // True when a bulk flush took it (and notes its change later).
    bool addStatic(btCollisionObject& o);
    void settleBroadphase(); // after each step
    void removeObject(btCollisionObject& o);
    void dropObject(btCollisionObject& o); // out of the world, waking nothing
    void wakeBodiesNear(const btVector3& min, const btVector3& max);
    // A collider that leaves the world, or turns into or out of a trigger,
    // ends its pairs without exit reports.
    void forgetPairsOf(ColliderState& st) { st.serial = nextSerial++; }
    bool current(const Ref<Collider>& c, std::uint64_t serial) const;
    void sync();
    void syncController(ColliderState& st);
    void syncCollider(ColliderState& st); // its fields or placement may have changed
    void syncBody(BodyState& b);
    void writeBack();
    void gatherPairs();
    void add(Collider& a, Collider& b, bool trigger, const ContactPoint* contact);
};

} // namespace engine
