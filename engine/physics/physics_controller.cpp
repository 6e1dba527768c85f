// What the character controller asks of the world: sweeps, the push out of
// overlaps, placing it, and what its moves touched.
#include "engine/physics/physics_internal.h"

namespace engine {

using namespace physics_detail;

namespace {

// What a controller's sweep or overlap test may meet: solids of other objects.
bool blocksController(const btCollisionObject* o, const btCollisionObject* self,
                      const GameObject* owner) {
    if (o == self) {
        return false;
    }
    const Entry* e = entryOf(o);
    // An object without an entry blocks nothing. Comparing owners as well as objects keeps a
    // second collider on the controller's own object from stopping it.
    return e && e->owner != owner && e->kind != Entry::Kind::Trigger;
}

// Keeps the nearest hit that really opposes the motion. Returning the old closest fraction turns a
// hit down and lets the sweep go on; object stays null when no hit was accepted.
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
        // A normal this short has no usable direction and could not be normalized.
        if (n.length2() < 1e-12f) {
            return m_closestHitFraction;
        }
        n.normalize();
        // A surface the motion leaves or runs along does not stop it; near the
        // start the test is loose so that a capsule resting on a surface can
        // slide over it.
        const btScalar along = n.dot(dir);
        // Moving along x over a floor gives 0 and is ignored. A slight tilt giving -0.01 is
        // ignored only in the first thousandth of the sweep, while falling straight onto the floor
        // gives -1 and stops even at the start.
        if (along >= 0.f || (r.m_hitFraction < 1e-3f && along > -0.02f)) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        object = r.m_hitCollisionObject;
        // Tells colliderAt which part of the object was met; -1 when Bullet names no part.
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
        // Distance is negative when the shapes overlap. Contacts shallower than this give no push,
        // so a capsule merely touching a surface is not nudged by it.
        if (d >= -1e-4f) {
            return 0.f;
        }
        // The normal points from object 1 toward object 0.
        const btVector3 n =
            w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        const btVector3 push = n * -d;
        for (int i = 0; i < 3; ++i) {
            // The largest push per axis and sign is kept instead of a sum, so two contacts 0.1
            // deep in the same floor lift by 0.1, not 0.2.
            most[i] = std::max(most[i], push[i]);
            least[i] = std::min(least[i], push[i]);
        }
        return 0.f;
    }
    glm::vec3 result() const {
        glm::vec3 r{0.f};
        for (int i = 0; i < 3; ++i) {
            // A floor pushing up 0.1 and a ceiling pushing down 0.04 give 0.03 upward. With a push
            // from one side only, the other term is zero and the sum is that push.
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

} // namespace

// Character controller support

void PhysicsWorld::prepareController(CharacterController& c) {
    // Runs before the queries of a move, so that they see pending changes and the capsule's
    // present settings.
    m_impl->flush();
    ColliderState* st = c.m_state;
    if (st && controllerChanged(*st)) {
        m_impl->unbuild(*st);
        m_impl->build(*st);
    }
}

bool PhysicsWorld::sweepController(const CharacterController& c, const glm::vec3& from,
                                   const glm::vec3& motion, SweepHit& hit) const {
    m_impl->removeLeaving(); // a script may have switched one off within the move
    const ColliderState* st = c.m_state;
    const float length = glm::length(motion);
    // Written as a negated comparison so that a NaN length is refused along with zero; the
    // division below needs a positive length.
    if (!st || !st->ctl || !st->ctl->sweepShape || !(length > 0.f)) {
        return false;
    }
    const btVector3 dir = toBt(motion / length);
    ControllerSweep cb(&*st->object, st->owner, dir);
    // Both ends have no rotation: the capsule stays upright however its object is turned.
    const btTransform a(btQuaternion::getIdentity(), toBt(from));
    const btTransform b(btQuaternion::getIdentity(), toBt(from + motion));
    m_impl->world.convexSweepTest(st->ctl->sweepShape.get(), a, b, cb, 0.f);
    if (!cb.object) {
        return false;
    }
    hit.collider = entryOf(cb.object)->colliderAt(cb.childIndex);
    // The fraction is of the whole sweep: 0.25 of a motion 2 long is a distance of 0.5.
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = toGlm(cb.point);
    hit.normal = toGlm(cb.normal);
    // The hit may be partly filled even when this is false, so callers may use it only on true.
    return hit.collider != nullptr;
}

glm::vec3 PhysicsWorld::controllerPushOut(const CharacterController& c,
                                          const glm::vec3& center) const {
    m_impl->removeLeaving();
    ColliderState* st = c.m_state; // its object is moved for the test
    if (!st || !st->object) {
        return glm::vec3(0.f);
    }
    btCollisionObject& o = *st->object;
    // The object is placed at the asked centre only for the test and then put back, without noting
    // a change. The result is one round of pushing; move() repeats it, because leaving one
    // collider can lead into another.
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
    // Compared exactly, so a controller that ends where it stood notes no change, and kept moves,
    // its own and its neighbours', stay usable.
    if (toGlm(st->object->getWorldTransform().getOrigin()) != center) {
        // Noted before and after the placement, because both the space it leaves and the space it
        // enters have changed for controllers nearby. The first call has to read the old
        // transform.
        m_impl->noteChange(*st->object);
        st->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
        // Lets queries made before the next step find the capsule at its new place.
        m_impl->world.updateSingleAabb(&*st->object);
        m_impl->noteChange(*st->object);
    }
    // Reads the owner's placement, so the transform must be set first, as move() does.
    st->placement = placementOf(*st->owner);
}

void PhysicsWorld::noteControllerMove(CharacterController& c,
                                      const std::vector<SweepHit>& touches) {
    ColliderState* st = c.m_state;
    if (!st || !st->ctl) {
        return;
    }
    ControllerParts& ctl = *st->ctl;
    // It touches what its moves since the last step touched; without a move
    // in between it still touches what it touched before.
    if (!ctl.movedSinceStep) {
        ctl.touches.clear();
        ctl.movedSinceStep = true;
    }
    for (const SweepHit& h : touches) {
        const bool known = std::any_of(
            ctl.touches.begin(), ctl.touches.end(),
            [&](const ControllerParts::Touch& t) { return t.other.get() == h.collider; });
        // A collider without state has no serial to record. A repeated touch keeps the point and
        // normal of the first.
        if (!known && h.collider && h.collider->m_state) {
            ctl.touches.push_back({h.collider, h.collider->m_state->serial, h.point, h.normal});
        }
    }
}

// Changes near controllers

void PhysicsWorld::Impl::noteChange(const btVector3& min, const btVector3& max) {
    // Long enough for the changes of many frames; controllers that have not
    // moved for longer simply query again.
    constexpr std::size_t kMaxChanges = 4096;
    if (controllers.empty()) {
        // With no controllers nothing is stored, but the count still advances and the history is
        // marked as lost. From a count of 7 it becomes 8 and keptFrom 9: a move kept at 7 then
        // reads as changed, one kept at 8 does not.
        keptFrom = ++changeCount + 1;
        changes.clear();
        return;
    }
    if (changes.size() >= kMaxChanges) {
        // A full list is dropped whole. Moves kept before the latest change then have to query
        // again, while one kept at the current count can still be checked against what follows.
        changes.clear();
        keptFrom = changeCount + 1;
    }
    changes.push_back(Change{++changeCount, min, max});
}

void PhysicsWorld::Impl::noteChange(const btCollisionObject& o) {
    btVector3 min, max;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
    noteChange(min, max);
}

bool PhysicsWorld::Impl::changedNear(std::uint64_t since, const btVector3& min,
                                     const btVector3& max) const {
    // Some changes after that count are no longer stored, so the answer is yes: a needless query
    // is better than a stale result.
    if (since + 1 < keptFrom) {
        return true;
    }
    // Serials rise toward the end of the list, so the walk back stops at the first change already
    // known. Boxes that only touch count as overlapping.
    for (auto it = changes.rbegin(); it != changes.rend() && it->serial > since; ++it) {
        if (it->min.x() <= max.x() && it->max.x() >= min.x() && it->min.y() <= max.y() &&
            it->max.y() >= min.y() && it->min.z() <= max.z() && it->max.z() >= min.z()) {
            return true;
        }
    }
    return false;
}

namespace {

// What the queries of a move of up to `reach` from `start` can touch, with
// room for Bullet's margins.
void moveReach(const ColliderState& st, const glm::vec3& start, float reach, btVector3& min,
               btVector3& max) {
    constexpr float kSlack = 0.25f;
    const ControllerParts& c = *st.ctl;
    // The box grows by the reach on every side, whatever the direction. Radius 0.5, skin 0.02,
    // height 2 and reach 1 give 1.77 sideways and 2.27 up and down. The built sizes are used, so a
    // new radius alone makes the box comparison in repeatMove fail.
    const float r = c.builtRadius + c.builtSkin + reach + kSlack;
    const float h = 0.5f * c.builtHeight + c.builtSkin + reach + kSlack;
    min = toBt(start - glm::vec3(r, h, r));
    max = toBt(start + glm::vec3(r, h, r));
}

} // namespace

// Hands back the result of the last move when its inputs and surroundings are the same, which
// spares a standing character its sweeps. On false, move() does the queries itself.
bool PhysicsWorld::repeatMove(const CharacterController& c, const glm::vec3& start,
                              const glm::vec3& motion, float reach, MoveOutcome& out) const {
    const ColliderState* st = c.m_state;
    if (!st || !st->object || !st->ctl || !st->ctl->lastMove.kept) {
        return false;
    }
    const ControllerParts::LastMove& m = st->ctl->lastMove;
    // Exact equality is meant, as any difference could alter the result. The earlier flags count
    // because being grounded decides whether move() lifts the capsule over steps, so this must run
    // before move() stores new flags.
    if (m.start != start || m.motion != motion || m.flagsBefore != c.collisionFlags() ||
        m.stepOffset != c.stepOffset || m.slopeLimit != c.slopeLimit ||
        m.iterations != c.maxSlideIterations) {
        return false;
    }
    btVector3 min, max;
    moveReach(*st, start, reach, min, max);
    if (m.min != min || m.max != max || m_impl->changedNear(m.changes, min, max)) {
        return false;
    }
    for (const ControllerParts::LastMove::Touch& t : m.touches) {
        // Each touched collider must still be current under the serial it had. The output is
        // filled only after all have passed.
        if (!m_impl->current(t.other, t.serial)) {
            return false;
        }
    }
    out.pos = m.pos;
    out.flags = m.flags;
    out.touches.clear();
    for (const ControllerParts::LastMove::Touch& t : m.touches) {
        out.touches.push_back(
            {SweepHit{t.other.get(), t.distance, t.point, t.normal}, t.dir, t.length});
    }
    return true;
}

void PhysicsWorld::keepMove(CharacterController& c, const glm::vec3& start, const glm::vec3& motion,
                            float reach, int flagsBefore, const MoveOutcome& outcome) {
    ColliderState* st = c.m_state;
    if (!st || !st->object || !st->ctl) {
        return;
    }
    ControllerParts::LastMove& m = st->ctl->lastMove;
    m.kept = true;
    // Taken after placeController has run, so the controller's own displacement does not count as
    // a change near it.
    m.changes = m_impl->changeCount;
    m.start = start;
    m.motion = motion;
    // Passed in by the caller, because the controller's own flags already hold the new result
    // here.
    m.flagsBefore = flagsBefore;
    m.stepOffset = c.stepOffset;
    m.slopeLimit = c.slopeLimit;
    m.iterations = c.maxSlideIterations;
    moveReach(*st, start, reach, m.min, m.max);
    m.pos = outcome.pos;
    m.flags = outcome.flags;
    m.touches.clear();
    for (const MoveOutcome::Touch& t : outcome.touches) {
        Collider* other = t.hit.collider;
        if (!other || !other->m_state) {
            // The record stays half filled, which does no harm because repeatMove looks at this
            // flag first.
            m.kept = false; // cannot be checked later
            return;
        }
        m.touches.push_back({other, other->m_state->serial, t.hit.distance, t.hit.point,
                             t.hit.normal, t.dir, t.length});
    }
}

} // namespace engine
