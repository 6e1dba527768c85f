#include "engine/scene/transform.h"

#include "engine/scene/game_object.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Transform* Transform::parent() const {
    GameObject* p = m_owner->parent();
    return p ? &p->transform() : nullptr;
}

glm::vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->transformPoint(localPosition) : localPosition;
}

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
    localRotation = p ? glm::normalize(glm::inverse(p->rotation()) * world) : world;
}

glm::vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale : localScale;
}

glm::mat4 Transform::localToWorld() const {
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

} // namespace engine
