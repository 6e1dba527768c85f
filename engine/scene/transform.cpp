/*
 * Derives world placement by walking up the owners' parents on each call, with nothing cached, so
 * a local value written anywhere shows at once and the cost grows with depth. World setters
 * convert the value into the parent's space and store local fields. The second half finds changed
 * transforms by comparing them with copies in the watcher's array. A watched transform points back
 * to its watcher and to its slot there, and watch() and drop() keep both sides in step.
 */
#include "engine/scene/transform.h"

#include "engine/scene/game_object.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstring>

namespace engine {

Transform::Transform(const Transform& other)
    : localPosition(other.localPosition), localRotation(other.localRotation),
      localScale(other.localScale), m_owner(other.m_owner) {}

// Leaves this object's owner and watcher alone, so a watcher meets the assigned values as an
// ordinary change at its next look.
Transform& Transform::operator=(const Transform& other) {
    localPosition = other.localPosition;
    localRotation = other.localRotation;
    localScale = other.localScale;
    return *this;
}

Transform::~Transform() {
    // The watcher holds a raw pointer to this object, which must leave the array before the memory
    // goes.
    if (m_watcher) {
        m_watcher->drop(*this);
    }
}

Transform* Transform::parent() const {
    GameObject* p = m_owner->parent();
    return p ? &p->transform() : nullptr;
}

glm::vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->transformPoint(localPosition) : localPosition;
}

// Goes through the inverse of the parent's matrix, so no ancestor may have a scale of zero on an
// axis.
void Transform::setPosition(const glm::vec3& world) {
    const Transform* p = parent();
    localPosition = p ? p->inverseTransformPoint(world) : world;
}

glm::quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRotation : localRotation;
}

void Transform::setRotation(const glm::quat& world) {
    const Transform* p = parent();
    // Takes the parent's rotation out, so that rotation(), which multiplies it back in front,
    // returns world.
    localRotation = p ? glm::normalize(glm::inverse(p->rotation()) * world) : world;
}

// Multiplies axis by axis and takes no account of rotation: 3 on the parent and 2 here give 6.
glm::vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale : localScale;
}

glm::mat4 Transform::localToWorld() const {
    // Scale acts first, then rotation, then translation: unrotated at (1,0,0) with scale 2, the
    // point (1,0,0) goes to (3,0,0).
    glm::mat4 local = glm::translate(glm::mat4(1.f), localPosition) *
                      glm::mat4_cast(localRotation) * glm::scale(glm::mat4(1.f), localScale);
    const Transform* p = parent();
    return p ? p->localToWorld() * local : local;
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorld() * glm::vec4(local, 1.f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocal() * glm::vec4(world, 1.f));
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 dir = target - position();
    const float len = glm::length(dir);
    if (len < 1e-6f) {
        return;
    }
    const glm::vec3 f = dir / len;
    // Looking straight up or down: any up at right angles will do.
    glm::vec3 up = worldUp;
    if (glm::length(glm::cross(f, up)) < 1e-6f) {
        up = glm::abs(f.z) < 0.9f ? glm::vec3(0.f, 0.f, 1.f) : glm::vec3(1.f, 0.f, 0.f);
    }
    setRotation(glm::quatLookAtLH(f, up));
}

void Transform::rotate(const glm::vec3& eulerDegrees) {
    localRotation = glm::normalize(localRotation * glm::quat(glm::radians(eulerDegrees)));
}

glm::vec3 Transform::localEulerAngles() const {
    return glm::degrees(glm::eulerAngles(localRotation));
}

void Transform::setLocalEulerAngles(const glm::vec3& degrees) {
    localRotation = glm::quat(glm::radians(degrees));
}

TransformWatcher::~TransformWatcher() {
    // Transforms may outlive the watcher; without this their destructors would call into it.
    for (Seen& s : m_seen) {
        s.transform->m_watcher = nullptr;
        s.transform->m_watchTag = 0;
    }
}

namespace {

constexpr std::size_t kAhead = 8;

} // namespace

void TransformWatcher::compare() {
    m_changed.clear();
    const std::size_t n = m_seen.size();
    for (std::size_t i = 0; i < n; ++i) {
        Seen& s = m_seen[i];
        // Memory bound: the transforms lie all over the heap, so fetch ahead.
        if (i + kAhead < n) {
            const char* next = reinterpret_cast<const char*>(m_seen[i + kAhead].transform);
            __builtin_prefetch(next);
            __builtin_prefetch(next + sizeof(Transform));
        }
        const Transform& t = *s.transform;
        // Bitwise: cheaper than ten float compares, and a NaN left alone
        // stays unchanged.
        if (std::memcmp(&s.position, &t.localPosition, sizeof s.position) != 0 ||
            std::memcmp(&s.rotation, &t.localRotation, sizeof s.rotation) != 0 ||
            std::memcmp(&s.scale, &t.localScale, sizeof s.scale) != 0 ||
            s.parent != t.m_owner->parent()) {
            // Taken before any callback runs, so what a callback writes is reported by the next
            // look. The parent is compared too, because reparenting moves an object while its
            // local values stay; a moved ancestor is reported only if it is watched itself.
            take(s);
            m_changed.push_back(s.transform);
        }
    }
}

void TransformWatcher::take(Seen& s) {
    const Transform& t = *s.transform;
    s.position = t.localPosition;
    s.rotation = t.localRotation;
    s.scale = t.localScale;
    s.parent = t.m_owner->parent();
}

bool TransformWatcher::watch(Transform& t) {
    if (t.m_watcher) {
        return t.m_watcher == this;
    }
    t.m_watcher = this;
    t.m_watchSlot = static_cast<std::uint32_t>(m_seen.size());
    m_seen.push_back(Seen{&t, {}, {}, {}, nullptr});
    // Starts from the present values, so the first look does not report t as changed.
    take(m_seen.back());
    return true;
}

void TransformWatcher::setTag(Transform& t, std::uint32_t tag) {
    if (t.m_watcher == this) {
        t.m_watchTag = tag;
    }
}

void TransformWatcher::unwatch(Transform& t) {
    if (t.m_watcher == this) {
        drop(t);
    }
}

// Needs t to be in this watcher's array. The last entry fills the gap: dropping A from A, B, C
// leaves C, B, and C's slot becomes 0.
void TransformWatcher::drop(Transform& t) {
    const std::uint32_t i = t.m_watchSlot;
    if (i != m_seen.size() - 1) {
        m_seen[i] = m_seen.back();
        m_seen[i].transform->m_watchSlot = i;
    }
    m_seen.pop_back();
    t.m_watcher = nullptr;
    t.m_watchTag = 0;
    // A look under way must not hand it out any more.
    std::replace(m_changed.begin(), m_changed.end(), &t, static_cast<Transform*>(nullptr));
}

} // namespace engine
