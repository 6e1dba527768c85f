#include "engine/physics/character_controller.h"

#include "engine/physics/physics_world.h"
#include "engine/physics/report_delivery.h"
#include "engine/scene/fields.h"
#include "engine/scene/game_object.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

constexpr float kMinMove = 1e-5f;
constexpr float kMinExtent = 1e-4f;
// Normals pointing down more than this are ceilings; between them and the
// slope limit lie walls and steep slopes.
constexpr float kCeilingY = -0.05f;
constexpr int kPushOutRounds = 4;
// A capsule resting on ground touches it at the very start of a sweep, so a
// look this far down finds it even when a short frame's fall is too small
// to sweep (kMinMove); without it, a body at rest would read as airborne
// every other frame at a high frame rate.
constexpr float kGroundProbe = 1e-4f;

// One attempt at a move in three passes: up (the rising part of the motion,
// then the lift that lets it climb a step), across (the level part, sliding
// along what it meets), down (the lift again, the falling part, and on the
// ground a reach of one step more, so that it stays on stairs going down).
template <class Hit, class Sweep> class Mover {
public:
    struct Touch {
        Hit hit;
        glm::vec3 dir;
        float length;
    };
    struct Result {
        glm::vec3 pos{0.f};
        int flags = kCollidedNone;
        std::vector<Touch> touches;
        bool landedSteep = false;
    };

    Mover(Sweep& sweep, float cosSlope, int iterations)
        : m_sweep(sweep), m_cosSlope(cosSlope), m_iterations(std::max(1, iterations)) {}

    Result run(const glm::vec3& from, const glm::vec3& motion, float lift, float snap) {
        Result r;
        r.pos = from;
        const float lifted = up(r, std::max(motion.y, 0.f), lift);
        across(r, glm::vec3(motion.x, 0.f, motion.z));
        down(r, lifted + std::max(-motion.y, 0.f), snap, motion.y <= 0.f);
        return r;
    }

private:
    bool walkable(const glm::vec3& n) const { return n.y >= m_cosSlope; }

    void touch(Result& r, const Hit& h, const glm::vec3& dir, float length) {
        r.flags |= walkable(h.normal)       ? kCollidedBelow
                   : h.normal.y < kCeilingY ? kCollidedAbove
                                            : kCollidedSides;
        r.touches.push_back({h, dir, length});
    }

    // Returns how much of the lift was possible.
    float up(Result& r, float rise, float lift) {
        const float total = rise + lift;
        if (total < kMinMove) {
            return 0.f;
        }
        Hit h;
        if (!m_sweep(r.pos, glm::vec3(0.f, total, 0.f), h)) {
            r.pos.y += total;
            return lift;
        }
        r.pos.y += h.distance;
        if (h.distance < rise + kMinMove) {
            // Stopped while really rising; a lift that meets a ceiling is
            // only a climb that cannot happen.
            touch(r, h, glm::vec3(0.f, 1.f, 0.f), h.distance);
        }
        return std::max(0.f, h.distance - rise);
    }

    void across(Result& r, glm::vec3 motion) {
        const glm::vec3 wanted = motion;
        glm::vec3 planes[3];
        int planeCount = 0;
        for (int i = 0; i < m_iterations; ++i) {
            const float len = glm::length(motion);
            if (len < kMinMove) {
                return;
            }
            Hit h;
            if (!m_sweep(r.pos, motion, h)) {
                r.pos += motion;
                return;
            }
            const glm::vec3 dir = motion / len;
            r.pos += dir * h.distance;
            touch(r, h, dir, h.distance);
            // Slide along ground as it tilts; treat anything steeper as an
            // upright wall so that a steep slope cannot be walked up.
            glm::vec3 plane =
                walkable(h.normal) ? h.normal : glm::vec3(h.normal.x, 0.f, h.normal.z);
            const float planeLength = glm::length(plane);
            if (planeLength < 1e-4f) {
                return;
            }
            plane /= planeLength;
            glm::vec3 left = dir * (len - h.distance);
            left -= plane * glm::dot(left, plane);
            for (int k = 0; k < planeCount; ++k) {
                if (glm::dot(left, planes[k]) < -1e-6f) {
                    // Into an earlier plane again: follow the crease of the two.
                    glm::vec3 crease = glm::cross(planes[k], plane);
                    const float creaseLength = glm::length(crease);
                    left = creaseLength < 1e-4f
                               ? glm::vec3(0.f)
                               : crease / creaseLength * glm::dot(left, crease / creaseLength);
                }
            }
            if (planeCount < 3) {
                planes[planeCount++] = plane;
            }
            // Never slide back against what was asked.
            if (glm::dot(left, wanted) <= 0.f) {
                return;
            }
            motion = left;
        }
    }

    void down(Result& r, float fall, float snap, bool probe) {
        const float reach = probe ? std::max(fall + snap, kGroundProbe) : fall + snap;
        if (reach < kMinMove) {
            r.pos.y -= fall;
            return;
        }
        Hit h;
        const glm::vec3 downward(0.f, -1.f, 0.f);
        if (!m_sweep(r.pos, downward * reach, h)) {
            r.pos.y -= fall;
            return;
        }
        if (h.distance > fall + kMinMove && !walkable(h.normal)) {
            r.pos.y -= fall; // only the extra reach found it, and it is no ground
            return;
        }
        r.pos.y -= h.distance;
        touch(r, h, downward, h.distance);
        if (walkable(h.normal)) {
            return;
        }
        // On a face too steep to stand on: slide down it with the rest of the fall.
        r.landedSteep = true;
        glm::vec3 motion = downward * std::max(0.f, fall - h.distance);
        motion -= h.normal * glm::dot(motion, h.normal);
        for (int i = 1; i < m_iterations; ++i) {
            const float len = glm::length(motion);
            if (len < kMinMove) {
                return;
            }
            if (!m_sweep(r.pos, motion, h)) {
                r.pos += motion;
                return;
            }
            const glm::vec3 dir = motion / len;
            r.pos += dir * h.distance;
            touch(r, h, dir, h.distance);
            if (walkable(h.normal)) {
                r.landedSteep = false;
                return;
            }
            glm::vec3 left = dir * (len - h.distance);
            left -= h.normal * glm::dot(left, h.normal);
            motion = left;
        }
    }

    Sweep& m_sweep;
    float m_cosSlope;
    int m_iterations;
};

} // namespace

glm::vec3 CharacterController::worldCenter() const {
    const Transform& t = transform();
    return t.position() + t.rotation() * (center * t.lossyScale());
}

float CharacterController::worldRadius() const {
    const glm::vec3 s = glm::abs(transform().lossyScale());
    return std::max(std::abs(radius) * std::max(s.x, s.z), kMinExtent);
}

float CharacterController::worldHeight() const {
    const float h = std::abs(height) * std::abs(transform().lossyScale().y);
    return std::max(h, 2.f * worldRadius());
}

ColliderShape CharacterController::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    return s;
}

Bounds CharacterController::bounds() const {
    const glm::vec3 c = worldCenter();
    const float r = worldRadius();
    const glm::vec3 extent(r, worldHeight() * 0.5f, r);
    return {c - extent, c + extent};
}

void CharacterController::fields(FieldVisitor& v) {
    v.field("center", center);
    v.field("radius", radius);
    v.field("height", height);
    v.field("slopeLimit", slopeLimit);
    v.field("stepOffset", stepOffset);
    v.field("skinWidth", skinWidth);
    v.field("maxSlideIterations", maxSlideIterations);
}

int CharacterController::move(const glm::vec3& motion) {
    Transform& t = transform();
    PhysicsWorld* w = world();
    if (!w || !inWorld()) {
        t.setPosition(t.position() + motion);
        m_flags = kCollidedNone;
        m_lastMotion = motion;
        return m_flags;
    }
    w->prepareController(*this);
    const glm::vec3 start = worldCenter();
    const glm::vec3 offset = start - t.position();
    const int flagsBefore = m_flags;
    // Steps are climbed, and stairs followed down, only when walking on ground.
    const bool level = glm::length(glm::vec2(motion.x, motion.z)) > kMinMove;
    const bool walking = isGrounded() && motion.y <= 0.f && level;
    const float lift = walking ? std::clamp(stepOffset, 0.f, worldHeight()) : 0.f;
    // How far from the start the queries below can look.
    const float reach = glm::length(motion) + 2.f * lift + kGroundProbe;

    using Hit = PhysicsWorld::SweepHit;
    PhysicsWorld::MoveOutcome outcome;
    if (!w->repeatMove(*this, start, motion, reach, outcome)) {
        // First out of anything that moved into it, or that it grew into.
        glm::vec3 from = start;
        for (int i = 0; i < kPushOutRounds; ++i) {
            const glm::vec3 push = w->controllerPushOut(*this, from);
            if (glm::dot(push, push) < 1e-12f) {
                break;
            }
            from += push;
        }

        auto sweep = [&](const glm::vec3& a, const glm::vec3& delta, Hit& hit) {
            return w->sweepController(*this, a, delta, hit);
        };
        const float limit = std::clamp(slopeLimit, 0.f, 89.9f);
        Mover<Hit, decltype(sweep)> mover(sweep, std::cos(glm::radians(limit)), maxSlideIterations);
        auto r = mover.run(from, motion, lift, lift);
        if (lift > 0.f && r.landedSteep) {
            r = mover.run(from, motion, 0.f, lift); // a step up onto a steep face is no step
        }
        outcome.pos = r.pos;
        outcome.flags = r.flags;
        // One report per collider per move, for the first touch.
        for (const auto& touch : r.touches) {
            const bool seen = std::any_of(outcome.touches.begin(), outcome.touches.end(),
                                          [&](const PhysicsWorld::MoveOutcome::Touch& o) {
                                              return o.hit.collider == touch.hit.collider;
                                          });
            if (!seen) {
                outcome.touches.push_back({touch.hit, touch.dir, touch.length});
            }
        }
        m_flags = outcome.flags;
        m_lastMotion = outcome.pos - start;
        t.setPosition(outcome.pos - offset);
        w->placeController(*this, outcome.pos);
        w->keepMove(*this, start, motion, reach, flagsBefore, outcome);
    } else {
        m_flags = outcome.flags;
        m_lastMotion = outcome.pos - start;
        t.setPosition(outcome.pos - offset);
        w->placeController(*this, outcome.pos);
    }

    std::vector<Hit> touched;
    for (const auto& touch : outcome.touches) {
        touched.push_back(touch.hit);
    }
    w->noteControllerMove(*this, touched);

    // Listeners may destroy or hide anything, so hold handles, not pointers.
    std::vector<Ref<Collider>> others;
    for (const Hit& h : touched) {
        others.emplace_back(h.collider);
    }
    for (std::size_t i = 0; i < others.size(); ++i) {
        Collider* other = others[i].get();
        if (!physics_detail::live(this) || !physics_detail::live(other)) {
            continue;
        }
        const auto& touch = outcome.touches[i];
        ControllerHit hit;
        hit.controller = this;
        hit.collider = other;
        hit.gameObject = &other->gameObject();
        hit.rigidbody = other->attachedRigidbody();
        hit.point = touch.hit.point;
        hit.normal = touch.hit.normal;
        hit.moveDirection = touch.dir;
        hit.moveLength = touch.length;
        physics_detail::deliver(gameObject(), *this, *other,
                                [&](PhysicsListener& l) { l.onControllerColliderHit(hit); });
    }
    return m_flags;
}

} // namespace engine
