// Bullet shapes for colliders, compound shapes for bodies, and the parts of
// Collider and Rigidbody that read Bullet state.
#include "engine/physics/physics_internal.h"

#include <cstring>

namespace engine {

using namespace physics_detail;

// Shapes

// The Rigidbody that moves colliders on `o`: the nearest one up its parents.
BodyState* PhysicsWorld::Impl::nearestBody(const GameObject& o) const {
    for (const GameObject* x = &o; x; x = x->parent()) {
        if (const OnObject* on = at(*x); on && on->body) {
            return on->body;
        }
    }
    return nullptr;
}

namespace {

// A flush or a removal this large works on the broadphase as a whole.
constexpr std::size_t kBulk = 64;

// The broadphase's lists of proxies by stage, as it keeps them itself.
void listAppend(btDbvtProxy* item, btDbvtProxy*& list) {
    item->links[0] = nullptr;
    item->links[1] = list;
    if (list) {
        list->links[0] = item;
    }
    list = item;
}

void listRemove(btDbvtProxy* item, btDbvtProxy*& list) {
    if (item->links[0]) {
        item->links[0]->links[1] = item->links[1];
    } else {
        list = item->links[1];
    }
    if (item->links[1]) {
        item->links[1]->links[0] = item->links[0];
    }
}

bool isLeaving(const btBroadphaseProxy* p) {
    const Entry* e = entryOf(static_cast<const btCollisionObject*>(p->m_clientObject));
    return e && e->collider && e->collider->leaving;
}

// Tree nodes as the broadphase's trees make and free them; those of a tree
// taken apart are used again by the next one.
btDbvtNode* newNode(std::vector<btDbvtNode*>& spare) {
    if (spare.empty()) {
        return new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
    }
    btDbvtNode* n = spare.back();
    spare.pop_back();
    return n;
}

void spareAll(btDbvtNode* node, std::vector<btDbvtNode*>& spare) {
    if (node->isinternal()) {
        spareAll(node->childs[0], spare);
        spareAll(node->childs[1], spare);
    }
    spare.push_back(node);
}

// A tree over the leaves, cut across the longest spread of their centres at
// its middle (at the median where that leaves one side nearly empty, which
// also bounds the depth): n log n, where inserting them one by one and
// rebuilding after costs several times more. The centres sit beside their
// leaves so that the partitions read one array.
struct Placed {
    btVector3 centre;
    btDbvtNode* leaf;
};

btDbvtNode* buildTree(Placed* items, std::size_t n, btDbvtNode* parent,
                      std::vector<btDbvtNode*>& spare) {
    if (n == 1) {
        items[0].leaf->parent = parent;
        return items[0].leaf;
    }
    btVector3 lo = items[0].centre;
    btVector3 hi = lo;
    for (std::size_t i = 1; i < n; ++i) {
        lo.setMin(items[i].centre);
        hi.setMax(items[i].centre);
    }
    const int axis = (hi - lo).maxAxis();
    const btScalar cut = 0.5f * (lo[axis] + hi[axis]);
    std::size_t mid = static_cast<std::size_t>(
        std::partition(items, items + n,
                       [axis, cut](const Placed& p) { return p.centre[axis] < cut; }) -
        items);
    if (std::min(mid, n - mid) < std::max<std::size_t>(1, n / 8)) {
        mid = n / 2;
        std::nth_element(items, items + mid, items + n, [axis](const Placed& a, const Placed& b) {
            return a.centre[axis] < b.centre[axis];
        });
    }
    btDbvtNode* node = newNode(spare);
    node->parent = parent;
    node->childs[0] = buildTree(items, mid, node, spare);
    node->childs[1] = buildTree(items + mid, n - mid, node, spare);
    Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
    return node;
}

// Spares the inner nodes and the leaves of leaving proxies; the other leaves
// go to `kept`.
void takeApart(btDbvtNode* node, std::vector<btDbvtNode*>& kept, std::vector<btDbvtNode*>& spare) {
    if (node->isinternal()) {
        takeApart(node->childs[0], kept, spare);
        takeApart(node->childs[1], kept, spare);
        spare.push_back(node);
    } else if (isLeaving(static_cast<const btDbvtProxy*>(node->data))) {
        spare.push_back(node);
    } else {
        kept.push_back(node);
    }
}

} // namespace

// The set of still proxies made again from its leaves that stay and the new
// ones of a bulk flush.
void PhysicsWorld::Impl::remakeFixedSet() {
    btDbvt& tree = broadphase.m_sets[1];
    std::vector<btDbvtNode*> leaves;
    if (tree.m_root) {
        takeApart(tree.m_root, leaves, spareNodes);
        tree.m_root = nullptr;
    }
    for (btDbvtProxy* proxy : bulkProxies) {
        leaves.push_back(proxy->leaf);
    }
    std::vector<Placed> items;
    items.reserve(leaves.size());
    for (btDbvtNode* leaf : leaves) {
        items.push_back({leaf->volume.Center(), leaf});
    }
    tree.m_root =
        items.empty() ? nullptr : buildTree(items.data(), items.size(), nullptr, spareNodes);
    tree.m_leaves = static_cast<int>(items.size());
    tree.m_opath = 0;
}

void PhysicsWorld::Impl::flush() {
    removeLeaving();
    while (!pending.empty()) {
        flushing.swap(pending);
        bulk = flushing.size() >= kBulk;
        for (ColliderState* st : flushing) {
            st->pending = false;
            build(*st);
        }
        flushing.clear();
        if (bulk) {
            finishBulk();
        }
    }
    dropSpares();
}

void PhysicsWorld::Impl::dropSpares() {
    for (btDbvtNode* n : spareNodes) {
        btAlignedFree(n);
    }
    spareNodes.clear();
    for (void* p : spareProxies) {
        btAlignedFree(p);
    }
    spareProxies.clear();
    spareStates.clear();
    // Shapes no collider uses any more go once there are many of them.
    if (shapes.size() >= 2 * shapesKept + kBulk) {
        std::erase_if(shapes, [](const auto& kv) { return kv.second.use_count() == 1; });
        shapesKept = shapes.size();
    }
}

void PhysicsWorld::Impl::removeLeaving() {
    if (leaving.empty()) {
        return;
    }
    if (leaving.size() < kBulk) {
        for (auto& st : leaving) {
            noteChange(*st->object);
            removeObject(*st->object);
        }
    } else {
        removeInBulk();
    }
    // Kept for the colliders that come next (a new scene's), until a flush.
    for (auto& st : leaving) {
        std::destroy_at(st.get());
        std::construct_at(st.get());
        spareStates.push_back(std::move(st));
    }
    leaving.clear();
}

// Many statics out at once: their pairs in one pass over the pair cache, and
// a tree that loses most of its leaves is made again from the rest instead of
// being taken apart leaf by leaf.
void PhysicsWorld::Impl::removeInBulk() {
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 hi = -lo;
    int inSet[2] = {0, 0};
    for (auto& st : leaving) {
        btVector3 min, max;
        st->object->getCollisionShape()->getAabb(st->object->getWorldTransform(), min, max);
        lo.setMin(min);
        hi.setMax(max);
        wakeBodiesNear(min, max);
        const auto* proxy = static_cast<const btDbvtProxy*>(st->object->getBroadphaseHandle());
        ++inSet[proxy->stage == btDbvtBroadphase::STAGECOUNT ? 1 : 0];
    }
    // One change around them all: controllers near any of them look again.
    noteChange(lo, hi);

    struct DropPairs : btOverlapCallback {
        bool processOverlap(btBroadphasePair& pair) override {
            return isLeaving(pair.m_pProxy0) || isLeaving(pair.m_pProxy1);
        }
    } dropPairs;
    btOverlappingPairCache& pairs = *broadphase.getOverlappingPairCache();
    if (pairs.getNumOverlappingPairs() > 0) {
        pairs.processAllOverlappingPairs(&dropPairs, &dispatcher);
    }

    if (inSet[1] > 0 && inSet[1] == broadphase.m_sets[1].m_leaves) {
        // A whole scene went.
        btDbvt& fixed = broadphase.m_sets[1];
        spareAll(fixed.m_root, spareNodes);
        fixed.m_root = nullptr;
        fixed.m_leaves = 0;
        fixed.m_opath = 0;
    } else if (inSet[1] > 0) {
        remakeFixedSet();
    }
    // The set of movers and newcomers: taken apart leaf by leaf, or made
    // again from what stays when most of it goes.
    btDbvt& moving = broadphase.m_sets[0];
    if (inSet[0] > 0 && 2 * inSet[0] < moving.m_leaves) {
        for (auto& st : leaving) {
            const auto* proxy = static_cast<const btDbvtProxy*>(st->object->getBroadphaseHandle());
            if (proxy->stage != btDbvtBroadphase::STAGECOUNT) {
                moving.remove(proxy->leaf);
            }
        }
    } else if (inSet[0] > 0) {
        struct Keep : btDbvt::ICollide {
            std::vector<std::pair<btDbvtProxy*, btDbvtVolume>> kept;
            void Process(const btDbvtNode* leaf) override {
                auto* proxy = static_cast<btDbvtProxy*>(leaf->data);
                if (!isLeaving(proxy)) {
                    kept.emplace_back(proxy, leaf->volume);
                }
            }
        } keep;
        btDbvt::enumLeaves(moving.m_root, keep);
        moving.clear();
        for (auto& [proxy, volume] : keep.kept) {
            proxy->leaf = moving.insert(volume, proxy);
        }
    }
    for (auto& st : leaving) {
        auto* proxy = static_cast<btDbvtProxy*>(st->object->getBroadphaseHandle());
        listRemove(proxy, broadphase.m_stageRoots[proxy->stage]);
        spareProxies.push_back(proxy);
        st->object->setBroadphaseHandle(nullptr);
    }
    broadphase.m_needcleanup = true;
}

// The statics of a large flush went into the set of still proxies unpaired:
// pairs with what moves come from one search per mover, in the order the
// statics came, and the tree is rebuilt once.
void PhysicsWorld::Impl::finishBulk() {
    bulk = false;
    for (BodyState* b : bodiesDue) {
        b->rebuildDue = false;
        rebuildBody(*b);
    }
    bodiesDue.clear();
    if (bulkProxies.empty()) {
        return;
    }
    remakeFixedSet();
    noteChange(bulkLo, bulkHi);
    bulkLo = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    bulkHi = -bulkLo;
    const int firstNew = bulkProxies.front()->m_uniqueId;
    bulkProxies.clear();
    struct Found : btDbvt::ICollide {
        int firstNew = 0;
        btDbvtProxy* mover = nullptr;
        std::vector<std::pair<btDbvtProxy*, btDbvtProxy*>> pairs;
        void Process(const btDbvtNode* leaf) override {
            auto* p = static_cast<btDbvtProxy*>(leaf->data);
            if (p->m_uniqueId >= firstNew) {
                pairs.emplace_back(p, mover);
            }
        }
    } found;
    found.firstNew = firstNew;
    btDbvt& fixed = broadphase.m_sets[1];
    const btCollisionObjectArray& movers = world.getCollisionObjectArray();
    for (int i = 0; i < movers.size(); ++i) {
        auto* proxy = static_cast<btDbvtProxy*>(movers[i]->getBroadphaseHandle());
        if (proxy && proxy->leaf) {
            found.mover = proxy;
            fixed.collideTV(fixed.m_root, proxy->leaf->volume, found);
        }
    }
    std::sort(found.pairs.begin(), found.pairs.end(), [](const auto& x, const auto& y) {
        return x.first->m_uniqueId != y.first->m_uniqueId
                   ? x.first->m_uniqueId < y.first->m_uniqueId
                   : x.second->m_uniqueId < y.second->m_uniqueId;
    });
    btOverlappingPairCache& pairs = *broadphase.getOverlappingPairCache();
    for (auto [still, mover] : found.pairs) {
        pairs.addOverlappingPair(still, mover);
    }
}

std::size_t PhysicsWorld::Impl::ShapeKeyHash::operator()(const ShapeKey& k) const {
    std::size_t h = static_cast<std::size_t>(k.kind);
    for (const float f : {k.a, k.b, k.c, k.margin}) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        h = h * 0x9E3779B97F4A7C15ull ^ bits;
    }
    return h;
}

std::shared_ptr<btCollisionShape> PhysicsWorld::Impl::sharedShape(const ShapeKey& key) {
    std::shared_ptr<btCollisionShape>& shape = shapes[key];
    if (!shape) {
        switch (key.kind) {
        case ColliderShape::Kind::Box: {
            auto box = std::make_shared<btBoxShape>(btVector3(key.a, key.b, key.c));
            box->setMargin(key.margin);
            shape = std::move(box);
            break;
        }
        case ColliderShape::Kind::Sphere:
            shape = std::make_shared<btSphereShape>(key.a);
            break;
        case ColliderShape::Kind::Capsule:
            shape = std::make_shared<btCapsuleShape>(key.a, key.b);
            break;
        case ColliderShape::Kind::Mesh:
            break;
        }
    }
    return shape;
}

bool PhysicsWorld::Impl::buildShape(ColliderState& st, const ColliderShape& d,
                                    const glm::vec3& scale) {
    const glm::vec3 s = glm::abs(scale);
    st.offset = d.center * scale;
    st.mesh.reset();
    switch (d.kind) {
    case ColliderShape::Kind::Box: {
        const glm::vec3 half = glm::max(glm::abs(d.size) * s * 0.5f, glm::vec3(kMinExtent));
        // The margin lies inside the box; thin boxes need a thinner one.
        const float margin =
            std::min(kDefaultBoxMargin, 0.25f * std::min({half.x, half.y, half.z}));
        st.shape = sharedShape({d.kind, half.x, half.y, half.z, margin});
        return true;
    }
    case ColliderShape::Kind::Sphere: {
        const float r = std::max(std::abs(d.radius) * std::max({s.x, s.y, s.z}), kMinExtent);
        st.shape = sharedShape({d.kind, r, 0.f, 0.f, 0.f});
        return true;
    }
    case ColliderShape::Kind::Capsule: {
        const float r = std::max(std::abs(d.radius) * std::max(s.x, s.z), kMinExtent);
        const float h = std::abs(d.height) * s.y;
        st.shape = sharedShape({d.kind, r, std::max(0.f, h - 2.f * r), 0.f, 0.f});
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
        auto mesh = std::make_unique<MeshParts>();
        mesh->vertices.reserve(vertices.size() * 3);
        for (const glm::vec3& v : vertices) {
            const glm::vec3 w = v * scale;
            mesh->vertices.insert(mesh->vertices.end(), {w.x, w.y, w.z});
        }
        mesh->indices.assign(indices.begin(),
                             indices.begin() + static_cast<std::ptrdiff_t>(triangles * 3));
        mesh->array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(triangles), mesh->indices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(vertices.size()), mesh->vertices.data(),
            3 * static_cast<int>(sizeof(btScalar)));
        st.shape = std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true);
        st.mesh = std::move(mesh);
        return true;
    }
    }
    return false;
}

bool PhysicsWorld::Impl::addStatic(btCollisionObject& o) {
    btVector3 min, max;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
    if (o.isStaticObject()) {
        // Statics live in the broadphase alone, where queries and pairs find
        // them, and stay out of the world's object list: the step walks that
        // list several times, and a level is mostly statics. Group and mask
        // are those the world gives statics.
        if (bulk) {
            // Straight into the set of still proxies, as the broadphase would
            // move it two steps later, and paired with movers by finishBulk.
            void* room = spareProxies.empty() ? btAlignedAlloc(sizeof(btDbvtProxy), 16)
                                              : spareProxies.back();
            if (!spareProxies.empty()) {
                spareProxies.pop_back();
            }
            auto* proxy = new (room)
                btDbvtProxy(min, max, &o, btBroadphaseProxy::StaticFilter,
                            btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            proxy->m_uniqueId = ++broadphase.m_gid;
            proxy->stage = btDbvtBroadphase::STAGECOUNT;
            // Its leaf joins the tree when finishBulk makes the tree again.
            proxy->leaf = newNode(spareNodes);
            proxy->leaf->volume = btDbvtVolume::FromMM(min, max);
            proxy->leaf->parent = nullptr;
            proxy->leaf->data = proxy;
            proxy->leaf->childs[1] = nullptr;
            listAppend(proxy, broadphase.m_stageRoots[btDbvtBroadphase::STAGECOUNT]);
            broadphase.m_needcleanup = true;
            bulkProxies.push_back(proxy);
            o.setBroadphaseHandle(proxy);
            // One change around the flush's statics, noted by finishBulk.
            bulkLo.setMin(min);
            bulkHi.setMax(max);
            wakeBodiesNear(min, max);
            return true;
        } else {
            ++staticsThisStep;
            o.setBroadphaseHandle(broadphase.createProxy(
                min, max, o.getCollisionShape()->getShapeType(), &o,
                btBroadphaseProxy::StaticFilter,
                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter, &dispatcher));
        }
    } else {
        world.addCollisionObject(&o);
    }
    wakeBodiesNear(min, max);
    return false;
}

// Statics go into the broadphase's set of still proxies two steps after they
// came, one by one, which leaves a poor tree after a load: rebuilt once then.
void PhysicsWorld::Impl::settleBroadphase() {
    constexpr std::size_t kBatch = 64;
    constexpr int kSettleSteps = 3;
    if (staticsThisStep >= kBatch) {
        rebuildIn = kSettleSteps;
    }
    staticsThisStep = 0;
    if (rebuildIn > 0 && --rebuildIn == 0) {
        broadphase.optimize();
    }
}

void PhysicsWorld::Impl::removeObject(btCollisionObject& o) {
    btVector3 min, max;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
    dropObject(o);
    wakeBodiesNear(min, max);
}

void PhysicsWorld::Impl::dropObject(btCollisionObject& o) {
    if (o.getWorldArrayIndex() >= 0) {
        world.removeCollisionObject(&o);
        return;
    }
    if (btBroadphaseProxy* proxy = o.getBroadphaseHandle()) {
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
        broadphase.destroyProxy(proxy, &dispatcher);
        o.setBroadphaseHandle(nullptr);
    }
}

namespace {

// Sleeping dynamic bodies whose boxes the broadphase finds in a region.
struct WakeBodies : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        const auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const Entry* e = entryOf(o);
        if (e && e->kind == Entry::Kind::Body && !e->body->kinematic && !o->isActive()) {
            e->body->body->activate(true);
        }
        return true;
    }
};

} // namespace

void PhysicsWorld::Impl::wakeBodiesNear(const btVector3& min, const btVector3& max) {
    if (sleepers.empty()) {
        return;
    }
    const btVector3 pad(0.05f, 0.05f, 0.05f);
    // A few sleepers are tested against the boxes the broadphase keeps for
    // them, as its own search would, without walking the tree of statics.
    constexpr std::size_t kDirect = 32;
    if (sleepers.size() <= kDirect) {
        const btDbvtVolume region = btDbvtVolume::FromMM(min - pad, max + pad);
        for (BodyState* b : sleepers) {
            btRigidBody& body = *b->body;
            const auto* proxy = static_cast<const btDbvtProxy*>(body.getBroadphaseHandle());
            if (!b->kinematic && !body.isActive() && proxy && proxy->leaf &&
                Intersect(proxy->leaf->volume, region)) {
                body.activate(true);
            }
        }
        return;
    }
    WakeBodies wake;
    broadphase.aabbTest(min - pad, max + pad, wake);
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
        ControllerParts& ctl = *st.ctl;
        ctl.builtRadius = cc.worldRadius();
        ctl.builtHeight = cc.worldHeight();
        ctl.builtSkin = std::max(0.f, cc.skinWidth);
        const float cylinder = std::max(0.f, ctl.builtHeight - 2.f * ctl.builtRadius);
        st.shape = std::make_unique<btCapsuleShape>(ctl.builtRadius, cylinder);
        ctl.sweepShape =
            std::make_unique<btCapsuleShape>(ctl.builtRadius + ctl.builtSkin, cylinder);
        st.entry.kind = Entry::Kind::Controller;
        st.entry.moving = true;
        st.object.emplace();
        st.object->setCollisionShape(st.shape.get());
        st.object->setWorldTransform(makeTransform(cc.worldCenter(), glm::quat(1, 0, 0, 0)));
        st.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        st.object->forceActivationState(DISABLE_DEACTIVATION);
        st.object->setUserPointer(&st.entry);
        world.addCollisionObject(&*st.object);
        noteChange(*st.object);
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
        if (!bulk) {
            rebuildBody(*body);
        } else if (!body->rebuildDue) {
            // Once, when the flush is done.
            body->rebuildDue = true;
            bodiesDue.push_back(body);
        }
        return;
    }
    if (body && mesh) {
        logWarning("MeshCollider on " + describe(c) + " stays static inside a Rigidbody");
    }
    // A trigger in a body rides along with it.
    st.entry.kind = c.isTrigger ? Entry::Kind::Trigger : Entry::Kind::Solid;
    st.entry.moving = c.isTrigger && body;
    st.entry.group = c.isTrigger ? body : nullptr;
    if (c.isTrigger && body) {
        st.riding = body;
        body->riders.push_back(&st);
    }
    st.object.emplace();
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
    if (!addStatic(*st.object)) {
        noteChange(*st.object);
    }
}

void PhysicsWorld::Impl::unbuild(ColliderState& st) {
    if (st.ctl) {
        st.ctl->lastMove.kept = false;
        st.ctl->sweepShape.reset();
    }
    if (st.object) {
        noteChange(*st.object);
        removeObject(*st.object);
        st.object.reset();
    }
    if (BodyState* body = st.body) {
        std::erase(body->children, &st);
        st.body = nullptr;
        rebuildBody(*body);
    }
    if (BodyState* body = st.riding) {
        std::erase(body->riders, &st);
        st.riding = nullptr;
    }
    st.shape.reset();
    st.mesh.reset();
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
        noteChange(body);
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
    noteChange(body);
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

} // namespace engine
