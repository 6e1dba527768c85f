/*
 * Derives the view matrix and the light's direction from the object's transform at each call, and
 * the projection from the camera's fields, so nothing here needs refreshing.
 */
#include "engine/render/camera.h"

#include "engine/scene/game_object.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

glm::mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    const glm::vec3 eye = t.position();
    return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

glm::vec3 DirectionalLight::direction() const {
    return transform().forward();
}

} // namespace engine
