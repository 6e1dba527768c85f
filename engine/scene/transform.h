#pragma once
// Placement of a game object. Local values are stored; world values are
// derived through the parents on demand. Axes: +Y up, +Z forward, +X right
// (left-handed: a positive angle about Y turns right, about X pitches down).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class GameObject;
class TransformWatcher;

class Transform {
public:
    explicit Transform(GameObject& owner) : m_owner(&owner) {}
    // A copy takes the values, never the watcher's bookkeeping.
    Transform(const Transform& other);
    Transform& operator=(const Transform& other);
    ~Transform();

    GameObject& gameObject() const { return *m_owner; }
    Transform* parent() const;

    glm::vec3 localPosition{0.f};
    glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale{1.f};

    glm::vec3 position() const;
    void setPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void setRotation(const glm::quat& world);
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0.f, 0.f, 1.f); }
    glm::vec3 right() const { return rotation() * glm::vec3(1.f, 0.f, 0.f); }
    glm::vec3 up() const { return rotation() * glm::vec3(0.f, 1.f, 0.f); }

    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;

    // Turns so that forward points at target, keeping up as close to worldUp
    // as the turn allows. Does nothing when target is this position.
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = {0.f, 1.f, 0.f});
    void rotate(const glm::vec3& eulerDegrees); // local axes, applied after the current rotation

    // Euler angles in degrees (pitch about X, yaw about Y, roll about Z).
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

    // Whether `watcher` looks at this transform's changes.
    bool watchedBy(const TransformWatcher& watcher) const { return m_watcher == &watcher; }

private:
    friend class TransformWatcher;
    GameObject* m_owner;
    TransformWatcher* m_watcher = nullptr;
    std::uint32_t m_watchSlot = 0;
    std::uint32_t m_watchTag = 0; // the watcher's own (see TransformWatcher::tag)
};

// Tells a reader that keeps copies of world placements (the physics world)
// which of the transforms it depends on changed since it last looked. The
// local values are plain fields that anyone may write, so a look compares
// them with the values last seen instead of trusting setters; it touches
// only the watched transforms, packed in one array. A transform has at most
// one watcher; a dying transform leaves its watcher by itself.
class TransformWatcher {
public:
    TransformWatcher() = default;
    TransformWatcher(const TransformWatcher&) = delete;
    TransformWatcher& operator=(const TransformWatcher&) = delete;
    ~TransformWatcher();

    // False when another watcher has it. Watching twice changes nothing.
    bool watch(Transform& t);
    void unwatch(Transform& t);
    std::size_t size() const { return m_seen.size(); }

    // A number the watcher's owner keeps on each transform it watches (0 at
    // first and when not watched by this watcher), so that it can find what
    // it keeps per object without a map. Setting needs t watched here.
    std::uint32_t tag(const Transform& t) const { return t.m_watcher == this ? t.m_watchTag : 0; }
    void setTag(Transform& t, std::uint32_t tag);

    // Calls changed(t) for each watched transform whose local values or
    // parent differ from the last look (or from when it was first watched),
    // and takes the new values as seen. `changed` may watch and unwatch.
    template <class Fn> void look(Fn&& changed) {
        compare();
        // Apart from the comparison, so that the callback may change the array.
        for (std::size_t i = 0; i < m_changed.size(); ++i) {
            if (m_changed[i]) {
                changed(*m_changed[i]);
            }
        }
        m_changed.clear();
    }

private:
    friend class Transform;
    struct Seen {
        Transform* transform;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
        const GameObject* parent;
    };
    void compare(); // fills m_changed
    static void take(Seen& s);
    void drop(Transform& t); // from the array; the transform is let go
    std::vector<Seen> m_seen;
    std::vector<Transform*> m_changed; // of the look under way
};

} // namespace engine
