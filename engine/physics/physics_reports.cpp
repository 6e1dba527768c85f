// Which pairs touch after a step, and handing the reports to the listeners.
#include "engine/physics/physics_internal.h"
#include "engine/physics/report_delivery.h"

namespace engine {

using namespace physics_detail;

// Whether c is still in the world as it was when it got that serial.
bool PhysicsWorld::Impl::current(const Ref<Collider>& c, std::uint64_t serial) const {
    // A handle that still points at a collider is not enough: the collider may have lost its state
    // or got one with another serial since. Null handles count as not current, so callers may
    // dereference after a true result.
    const Collider* p = c.get();
    return p && p->m_state && p->m_state->serial == serial;
}

// Takes constant time: raising the stamp turns the filled slots stale without touching them, and
// they keep their memory.
void PhysicsWorld::Impl::PairIndex::clear() {
    m_count = 0;
    if (++m_stamp == 0) {
        // Once in four billion steps: stamps of long ago would read as current.
        for (Slot& s : m_slots) {
            s.stamp = 0;
        }
        // Zero marks emptied slots, here and in grow(), so the running stamp must not be zero.
        m_stamp = 1;
    }
}

// Gives the slot that holds the key or, failing that, the first stale one on its probe path, where
// it may be put. The table must not be empty. Single keys are not removed, so a stale slot proves
// that the key is absent.
std::size_t PhysicsWorld::Impl::PairIndex::find(const Key& key) const {
    // Sizes are 16 doubled some number of times, so the mask stands in for a modulo: with 16
    // slots, the probe after slot 15 is slot 0.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = KeyHash()(key) & mask;; i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        if (s.stamp != m_stamp || s.key == key) {
            return i;
        }
    }
}

void PhysicsWorld::Impl::PairIndex::grow() {
    std::vector<Slot> old(std::max<std::size_t>(16, m_slots.size() * 2));
    old.swap(m_slots);
    // The old stamp tells the live entries from the stale ones, which are left behind.
    const std::uint32_t stamp = m_stamp;
    m_stamp = 1;
    for (Slot& s : m_slots) {
        s.stamp = 0;
    }
    for (const Slot& s : old) {
        if (s.stamp == stamp) {
            // The place moves along unchanged, so the pair list that it points into stays as it
            // is.
            m_slots[find(s.key)] = Slot{s.key, s.place, m_stamp};
        }
    }
}

std::pair<std::size_t, bool> PhysicsWorld::Impl::PairIndex::insert(const Key& key,
                                                                   std::size_t place) {
    // At most half full, so that probes stay short and always end.
    if (2 * (m_count + 1) > m_slots.size()) {
        // Must come before the slot is looked up, as it replaces the array. An empty table grows
        // to 16 slots, and the ninth key makes those 32, since 2 * 9 > 16.
        grow();
    }
    Slot& s = m_slots[find(key)];
    if (s.stamp == m_stamp) {
        return {s.place, false};
    }
    s = Slot{key, place, m_stamp};
    ++m_count;
    return {place, true};
}

bool PhysicsWorld::Impl::PairIndex::contains(const Key& key) const {
    // Without slots the mask would wrap round and find() would read out of range.
    return !m_slots.empty() && m_slots[find(key)].stamp == m_stamp;
}

// Records a touch between two colliders, once per pair however many points it has. The contact
// normal must point from b toward a; a null contact records the pair without a point.
void PhysicsWorld::Impl::add(Collider& a, Collider& b, bool trigger, const ContactPoint* contact) {
    ColliderState* sa = a.m_state;
    ColliderState* sb = b.m_state;
    if (!sa || !sb || sa == sb) {
        return;
    }
    // The lower serial goes first, so both orders of the same colliders meet in one key: serials 9
    // and 4 give the key (4, 9), with a and b exchanged and the normal turned to match.
    const bool swap = sa->serial > sb->serial;
    const Key key{swap ? sb->serial : sa->serial, swap ? sa->serial : sb->serial, trigger};
    std::size_t place = lastPlace;
    // Points of one pair tend to come in a row, so the last place is tried before the index.
    if (place == SIZE_MAX || !(key == lastKey)) {
        bool fresh = false;
        std::tie(place, fresh) = nowIndex.insert(key, nowCount);
        if (fresh) {
            // Entries past nowCount are leftovers of earlier steps and are reused, with the room
            // of their contact lists.
            if (nowCount == now.size()) {
                now.emplace_back();
            }
            Pair& p = now[nowCount++];
            p.key = key;
            p.a = swap ? &b : &a;
            p.b = swap ? &a : &b;
            p.contacts.clear();
        }
        lastKey = key;
        lastPlace = place;
    }
    if (contact) {
        ContactPoint c = *contact;
        if (swap) {
            c.normal = -c.normal;
        }
        now[place].contacts.push_back(c);
    }
}

void PhysicsWorld::Impl::gatherPairs() {
    nowCount = 0;
    nowIndex.clear();
    // The last place points into the list just restarted and would otherwise let a pair skip its
    // insertion.
    lastPlace = SIZE_MAX;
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
        // The colliders are looked up per point, as one manifold can hold points of several
        // colliders of a body.
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // Negative distances are overlaps: at 0.001 a trigger pair is passed over, at -0.001
            // it counts.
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
            add(*c0, *c1, trigger, trigger ? nullptr : &contact);
        }
    }
    for (ColliderState* st : controllers) {
        for (const ControllerParts::Touch& t : st->ctl->touches) {
            Collider* other = t.other.get();
            if (current(t.other, t.serial) && other->inWorld()) {
                // The touch normal points from the surface toward the controller.
                const ContactPoint contact{t.point, t.normal, 0.f};
                add(*st->component, *other, false, &contact);
            }
        }
        st->ctl->movedSinceStep = false;
    }

    // A pair also found in the last step's index is a stay, otherwise an enter.
    for (std::size_t i = 0; i < nowCount; ++i) {
        const Pair& p = now[i];
        const bool was = touchingIndex.contains(p.key);
        const ReportKind kind =
            p.key.trigger ? (was ? ReportKind::TriggerStay : ReportKind::TriggerEnter)
                          : (was ? ReportKind::CollisionStay : ReportKind::CollisionEnter);
        // Reports refer to a stretch of one shared contact list, so the start is read before the
        // points are appended: from an empty list, pairs with 2 and 3 points get starts 0 and 2.
        reports.push_back(Report{kind, p.a, p.b, reportContacts.size(), p.contacts.size()});
        reportContacts.insert(reportContacts.end(), p.contacts.begin(), p.contacts.end());
    }
    for (std::size_t i = 0; i < touchingCount; ++i) {
        const Pair& p = touching[i];
        // A collider that left the world, or came back under another serial, gets no exit report
        // from here.
        if (!nowIndex.contains(p.key) && current(p.a, p.key.a) && current(p.b, p.key.b)) {
            reports.push_back(
                Report{p.key.trigger ? ReportKind::TriggerExit : ReportKind::CollisionExit, p.a,
                       p.b, reportContacts.size(), 0});
        }
    }
    // List, index and count change over together, as they describe the same step.
    std::swap(touching, now);
    std::swap(touchingIndex, nowIndex);
    touchingCount = nowCount;
    // Handles of the pairs of two steps ago are let go now, not when the slot
    // is next taken.
    for (std::size_t i = touchingCount; i < touching.size(); ++i) {
        touching[i].a = nullptr;
        touching[i].b = nullptr;
    }
    nowCount = 0;
}

void PhysicsWorld::deliverReports() {
    Impl& w = *m_impl;
    // Reports made while delivering (a listener may step) wait for the next
    // delivery. The lists swap with those of the last delivery, keeping their room.
    std::vector<Impl::Report> ownReports;
    std::vector<ContactPoint> ownContacts;
    // A nested call takes local lists, because the outer one is still walking the shared ones.
    const bool outer = !w.inDelivery;
    std::vector<Impl::Report>& reports = outer ? w.delivering : ownReports;
    std::vector<ContactPoint>& contacts = outer ? w.deliveringContacts : ownContacts;
    // Cleared before the swap, so that the world gets back empty lists to fill.
    reports.clear();
    contacts.clear();
    reports.swap(w.reports);
    contacts.swap(w.reportContacts);
    struct Guard {
        bool& flag;
        bool outer;
        // Runs on exceptions from listeners too. A nested call leaves the flag set for the outer
        // one.
        ~Guard() {
            if (outer) {
                flag = false;
            }
        }
    } guard{w.inDelivery, outer};
    w.inDelivery = true;
    Collision collision;
    for (std::size_t ri = 0; ri < reports.size(); ++ri) {
        const Impl::Report& r = reports[ri];
        for (int side = 0; side < 2; ++side) {
            Collider* self = (side == 0 ? r.a : r.b).get();
            Collider* other = (side == 0 ? r.b : r.a).get();
            // Tested anew for the second side, since listeners of the first have run by then.
            if (!physics_detail::live(self) || !physics_detail::live(other)) {
                break;
            }
            // Relies on the order of ReportKind: trigger kinds must come before CollisionEnter,
            // the other collision kinds after it.
            if (r.kind >= Impl::ReportKind::CollisionEnter) {
                collision.collider = other;
                collision.gameObject = &other->gameObject();
                collision.rigidbody = other->attachedRigidbody();
                const auto first = contacts.begin() + static_cast<std::ptrdiff_t>(r.firstContact);
                collision.contacts.assign(first,
                                          first + static_cast<std::ptrdiff_t>(r.contactCount));
                // Stored normals point toward a; turned here, they point toward the collider being
                // told on either side.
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
            // The first test keeps an object that holds both collider and body from hearing twice;
            // the others are repeated because listeners have just run.
            if (rb && &rb->gameObject() != &own && physics_detail::live(self) &&
                physics_detail::live(other)) {
                physics_detail::deliver(rb->gameObject(), *self, *other, call);
            }
        }
    }
}

} // namespace engine
