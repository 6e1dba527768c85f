// The world itself: its life, the step (reading placements in, writing
// bodies back) and membership of colliders and bodies.
#include "engine/physics/physics_internal.h"

#include <cassert>

namespace engine {

using namespace physics_detail;

namespace {

PhysicsWorld* g_current = nullptr;

} // namespace

// Steps

const PhysicsWorld::Impl::OnObject* PhysicsWorld::Impl::at(const GameObject& o) const {
    if (const std::uint32_t tag = watcher.tag(o.transform())) {
        return &onObjects[tag - 1];
    }
    if (!unwatchedOnObjects.empty()) {
        if (const auto it = unwatchedOnObjects.find(&o); it != unwatchedOnObjects.end()) {
            return &onObjects[it->second];
        }
    }
    return nullptr;
}

PhysicsWorld::Impl::OnObject& PhysicsWorld::Impl::claim(GameObject& o) {
    if (OnObject* on = at(o)) {
        return *on;
    }
    std::uint32_t slot = 0;
    if (freeOnObjects.empty()) {
        slot = static_cast<std::uint32_t>(onObjects.size());
        onObjects.emplace_back();
    } else {
        slot = freeOnObjects.back();
        freeOnObjects.pop_back();
    }
    Transform& t = o.transform();
    if (t.watchedBy(watcher)) {
        watcher.setTag(t, slot + 1);
    } else {
        unwatchedOnObjects.emplace(&o, slot);
    }
    return onObjects[slot];
}

void PhysicsWorld::Impl::release(GameObject& o) {
    Transform& t = o.transform();
    std::uint32_t slot = 0;
    if (const std::uint32_t tag = watcher.tag(t)) {
        slot = tag - 1;
        watcher.setTag(t, 0);
    } else if (const auto it = unwatchedOnObjects.find(&o); it != unwatchedOnObjects.end()) {
        slot = it->second;
        unwatchedOnObjects.erase(it);
    } else {
        return;
    }
    onObjects[slot].colliders.clear();
    onObjects[slot].body = nullptr;
    freeOnObjects.push_back(slot);
}

bool PhysicsWorld::Impl::watchUp(GameObject& o) {
    bool all = true;
    for (GameObject* x = &o; x; x = x->parent()) {
        all = watcher.watch(x->transform()) && all;
    }
    return all;
}

void PhysicsWorld::Impl::noteMoved(GameObject& o) {
    if (OnObject* on = at(o)) {
        for (ColliderState* st : on->colliders) {
            if (!st->moved) {
                st->moved = true;
                movedColliders.push_back(st);
            }
        }
        if (on->body && !on->body->moved) {
            on->body->moved = true;
            movedBodies.push_back(on->body);
        }
    }
    // Only watched children can have anything below them.
    for (GameObject* child : o.children()) {
        if (child->transform().watchedBy(watcher)) {
            noteMoved(*child);
        }
    }
}

// The character controller follows its object (and its own fields) at every
// sync; there are few of them.
void PhysicsWorld::Impl::syncController(ColliderState& st) {
    if (controllerChanged(st)) {
        unbuild(st);
        build(st);
        return;
    }
    const Placement p = placementOf(*st.owner);
    if (p != st.placement && st.object) {
        auto& cc = static_cast<CharacterController&>(*st.component);
        st.placement = p;
        noteChange(*st.object);
        st.object->setWorldTransform(
            makeTransform(cc.worldCenter(), glm::quat(1.f, 0.f, 0.f, 0.f)));
        world.updateSingleAabb(&*st.object);
        noteChange(*st.object);
        st.ctl->touches.clear(); // it was put somewhere else, not moved there
    }
}

// A collider whose fields or placement may have changed.
void PhysicsWorld::Impl::syncCollider(ColliderState& st) {
    const Placement p = placementOf(*st.owner);
    if (st.builtTrigger != st.component->isTrigger) {
        forgetPairsOf(st);
        unbuild(st);
        build(st);
        return;
    }
    if (!sameShape(st.component->shape(), st.built) || p.scale != st.placement.scale) {
        unbuild(st);
        build(st);
        return;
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
        return;
    }
    if (!st.object || p == st.placement) {
        return;
    }
    btVector3 min, max;
    st.object->getCollisionShape()->getAabb(st.object->getWorldTransform(), min, max);
    noteChange(min, max);
    st.placement = p;
    st.object->setWorldTransform(makeTransform(p.position + p.rotation * st.offset, p.rotation));
    world.updateSingleAabb(&*st.object);
    noteChange(*st.object);
    if (!st.entry.moving) {
        wakeBodiesNear(min, max);
        st.object->getCollisionShape()->getAabb(st.object->getWorldTransform(), min, max);
        wakeBodiesNear(min, max);
    }
}

void PhysicsWorld::Impl::syncBody(BodyState& b) {
    const Placement p = placementOf(*b.owner);
    if (p == b.placement) {
        return;
    }
    b.placement = p;
    noteChange(*b.body);
    const btTransform t = makeTransform(p.position, p.rotation);
    b.body->setWorldTransform(t);
    if (!b.kinematic) {
        // Put there by a script: a teleport, not a motion.
        b.body->setInterpolationWorldTransform(t);
        b.body->activate(true);
    }
    world.updateSingleAabb(b.body.get());
    noteChange(*b.body);
}

void PhysicsWorld::Impl::sync() {
    flush();
    // Placements are read below the transforms that changed, and nowhere else.
    watcher.look([&](Transform& t) {
        GameObject& o = t.gameObject();
        watchUp(o); // it may have a new parent
        noteMoved(o);
    });
    for (ColliderState* st : untracked) {
        if (!st->moved) {
            st->moved = true;
            movedColliders.push_back(st);
        }
    }
    for (ColliderState* st : controllers) {
        st->moved = false;
        syncController(*st);
    }
    // Builds and rebuilds below add no collider to the list.
    for (std::size_t i = 0; i < movedColliders.size(); ++i) {
        ColliderState& st = *movedColliders[i];
        st.moved = false;
        if (!st.controller) {
            syncCollider(st);
        }
    }
    movedColliders.clear();
    for (auto& bp : bodies) {
        BodyState& b = *bp;
        refreshBody(b);
        if (b.moved || b.untracked) {
            syncBody(b);
        }
        b.moved = false;
    }
    movedBodies.clear();
}

void PhysicsWorld::Impl::writeBack() {
    sleepers.clear();
    for (auto& bp : bodies) {
        BodyState& b = *bp;
        if (b.kinematic) {
            continue;
        }
        if (!b.body->isActive()) {
            sleepers.push_back(&b);
            continue;
        }
        const btTransform& t = b.body->getWorldTransform();
        Transform& tr = b.owner->transform();
        tr.setPosition(toGlm(t.getOrigin()));
        tr.setRotation(toGlm(t.getRotation()));
        b.placement = placementOf(*b.owner);
    }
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
            w.dropObject(*st->object);
        }
        st->component->m_state = nullptr;
        st->component->m_world = nullptr;
    }
    for (auto& st : w.leaving) {
        w.dropObject(*st->object);
    }
    w.leaving.clear();
    w.dropSpares();
    w.sleepers.clear();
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
    // Bodies that Bullet moves: where they were and where they end up.
    const bool watched = !w.controllers.empty();
    if (watched) {
        for (auto& b : w.bodies) {
            b->awake = !b->kinematic && b->body->isActive();
            if (b->awake) {
                w.noteChange(*b->body);
            }
        }
    }
    // One step of exactly dt: the frame loop already keeps the fixed rate.
    w.world.stepSimulation(dt, 0, dt);
    if (watched) {
        for (auto& b : w.bodies) {
            if (b->kinematic || !(b->awake || b->body->isActive())) {
                continue;
            }
            btVector3 min, max;
            b->body->getCollisionShape()->getAabb(b->body->getWorldTransform(), min, max);
            if (!b->awake) {
                // Woken within the step: it came from no further than its speed reaches.
                const btScalar reach = b->body->getLinearVelocity().length() * dt + 0.1f;
                min -= btVector3(reach, reach, reach);
                max += btVector3(reach, reach, reach);
            }
            w.noteChange(min, max);
        }
    }
    w.settleBroadphase();
    w.writeBack();
    w.gatherPairs();
}

// Membership

void PhysicsWorld::attach(Collider& c) {
    if (c.m_state) {
        return;
    }
    Impl& w = *m_impl;
    // What left before goes first, so that a new scene's colliders take the
    // room the last one's gave back.
    w.removeLeaving();
    std::unique_ptr<ColliderState> st;
    if (w.spareStates.empty()) {
        st = std::make_unique<ColliderState>();
    } else {
        st = std::move(w.spareStates.back());
        w.spareStates.pop_back();
    }
    st->component = &c;
    st->owner = &c.gameObject();
    st->serial = w.nextSerial++;
    st->index = w.colliders.size();
    st->controller = dynamic_cast<CharacterController*>(&c) != nullptr;
    if (st->controller) {
        st->ctl = std::make_unique<ControllerParts>();
    }
    st->pendingIndex = w.pending.size();
    c.m_state = st.get();
    c.m_world = this;
    if (!w.watchUp(*st->owner)) {
        st->untracked = true;
        w.untracked.push_back(st.get());
    }
    w.claim(*st->owner).colliders.push_back(st.get());
    if (st->controller) {
        w.controllers.push_back(st.get());
    }
    w.pending.push_back(st.get());
    w.colliders.push_back(std::move(st));
}

void PhysicsWorld::detach(Collider& c) {
    ColliderState* st = c.m_state;
    if (!st || c.m_world != this) {
        return;
    }
    Impl& w = *m_impl;
    // A whole scene's statics leave at once at a load: they wait in the
    // broadphase for the next flush, which takes them out together. Until
    // then nothing reads the broadphase (every query and step flushes).
    const bool later = !st->pending && st->object && !st->controller && !st->riding &&
                       st->object->getWorldArrayIndex() < 0;
    if (st->pending) {
        const std::size_t k = st->pendingIndex;
        w.pending[k] = w.pending.back();
        w.pending[k]->pendingIndex = k;
        w.pending.pop_back();
    } else if (!later) {
        w.unbuild(*st);
    }
    // Its pairs and the touches of controllers end with it: they name its
    // serial, which nothing has any more.
    if (Impl::OnObject* on = w.at(*st->owner)) {
        std::erase(on->colliders, st);
        if (on->colliders.empty() && !on->body) {
            w.release(*st->owner);
        }
    }
    if (st->controller) {
        std::erase(w.controllers, st);
    }
    if (st->untracked) {
        std::erase(w.untracked, st);
    }
    const std::size_t i = st->index;
    std::swap(w.colliders[i], w.colliders.back());
    w.colliders[i]->index = i;
    if (later) {
        st->leaving = true;
        st->component = nullptr;
        st->entry.owner = nullptr;
        w.leaving.push_back(std::move(w.colliders.back()));
    }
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
    b.untracked = !w.watchUp(*b.owner);
    Impl::OnObject& on = w.claim(*b.owner);
    if (!on.body) {
        on.body = &b;
    }
    // Colliders on the object and below it join the body (triggers ride
    // along), unless a nearer body has them. Those not built yet join when
    // they are. Every collider has its object and parents watched, so the
    // watched part of the tree below holds them all.
    std::vector<ColliderState*> mine;
    auto gather = [&](auto& self, const GameObject& o) -> void {
        if (const Impl::OnObject* here = w.at(o)) {
            for (ColliderState* st : here->colliders) {
                if (!st->controller && !st->pending && !st->untracked) {
                    mine.push_back(st);
                }
            }
        }
        for (const GameObject* child : o.children()) {
            if (child->transform().watchedBy(w.watcher)) {
                self(self, *child);
            }
        }
    };
    gather(gather, *b.owner);
    for (ColliderState* st : w.untracked) {
        if (!st->controller && !st->pending && st->owner->isChildOf(b.owner)) {
            mine.push_back(st);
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
        w.noteChange(*b->body);
        w.world.removeRigidBody(b->body.get());
    }
    rb.m_state = nullptr;
    rb.m_world = nullptr;
    std::erase(w.sleepers, b);
    std::vector<ColliderState*> mine = b->children;
    for (ColliderState* st : mine) {
        st->body = nullptr; // its shape outlives the compound that goes below
    }
    for (ColliderState* st : b->riders) {
        st->riding = nullptr;
        mine.push_back(st);
    }
    if (Impl::OnObject* on = w.at(*b->owner); on && on->body == b) {
        on->body = nullptr;
        if (on->colliders.empty()) {
            w.release(*b->owner);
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

} // namespace engine
