// Which pairs touch after a step, and handing the reports to the listeners.
#include "engine/physics/physics_internal.h"
#include "engine/physics/report_delivery.h"

namespace engine {

using namespace physics_detail;

// Whether c is still in the world as it was when it got that serial.
bool PhysicsWorld::Impl::current(const Ref<Collider>& c, std::uint64_t serial) const {
    const Collider* p = c.get();
    return p && p->m_state && p->m_state->serial == serial;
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
    for (ColliderState* st : controllers) {
        for (const ColliderState::Touch& t : st->touches) {
            Collider* other = t.other.get();
            if (current(t.other, t.serial) && other->inWorld()) {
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
        if (index.count(p.key) == 0 && current(p.a, p.key.a) && current(p.b, p.key.b)) {
            reports.push_back(Report{
                p.key.trigger ? ReportKind::TriggerExit : ReportKind::CollisionExit, p.a, p.b, {}});
        }
    }
    touching = std::move(now);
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
            if (rb && &rb->gameObject() != &own && physics_detail::live(self) &&
                physics_detail::live(other)) {
                physics_detail::deliver(rb->gameObject(), *self, *other, call);
            }
        }
    }
}

} // namespace engine
