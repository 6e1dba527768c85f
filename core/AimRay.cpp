/*
 * Unprojects the middle pixel through the camera's matrices to get a world direction, then casts
 * from the camera's position.
 */
#include "core/AimRay.h"

#include "engine/render/camera.h"
#include "engine/scene/runtime.h"

namespace inventory {

bool CastScreenCentre(float length, engine::RaycastHit& hit) {
    // Cleared first, so an early return leaves no stale hit from a previous call.
    hit = engine::RaycastHit{};
    engine::PhysicsWorld* world = engine::PhysicsWorld::current();
    const engine::Camera* camera = engine::scene().findComponent<engine::Camera>();
    if (!world || !camera) {
        return false;
    }
    const glm::vec2 screen = engine::input().screenSize();
    const int width = static_cast<int>(screen.x);
    const int height = static_cast<int>(screen.y);
    // Also keeps the divisions by screen size below from dividing by zero.
    if (width <= 0 || height <= 0) {
        return false;
    }
    // On an odd size the integer half sits half a pixel off the true middle.
    const glm::vec2 pixel(static_cast<float>(width / 2), static_cast<float>(height / 2));
    // Maps 0..size to -1..1: at width 801, pixel 400 gives about -0.001.
    const glm::vec2 ndc = pixel / screen * 2.f - 1.f;
    const glm::mat4 inverse =
        glm::inverse(camera->projectionMatrix(screen.x / screen.y) * camera->viewMatrix());
    glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.f, 1.f);
    glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.f, 1.f);
    // The inverse projection leaves w other than 1, so both points are divided by it before
    // subtracting.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    const glm::vec3 direction = glm::normalize(glm::vec3(farPoint - nearPoint));
    return world->raycast(camera->transform().position(), direction, length, hit);
}

} // namespace inventory
