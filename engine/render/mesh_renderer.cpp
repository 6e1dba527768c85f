/*
 * Works out a mesh's world box from its local size and centre, and registers the render components
 * under the names scene data uses.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/render/camera.h"
#include "engine/render/particles.h"

#include "engine/scene/component_registry.h"
#include "engine/scene/game_object.h"

#include <algorithm>
#include <limits>

namespace engine {

Bounds MeshRenderer::bounds() const {
    const glm::mat4 m = transform().localToWorld();
    const glm::vec3 half = size * 0.5f;
    Bounds b{glm::vec3(std::numeric_limits<float>::max()),
             glm::vec3(std::numeric_limits<float>::lowest())};
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the signs of x, y and z: i = 5 gives +x, -y, +z, so 0 to 7
        // visit each corner once.
        const glm::vec3 corner =
            center +
            glm::vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
        const glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1.f));
        b.min = glm::min(b.min, w);
        b.max = glm::max(b.max, w);
    }
    return b;
}

void registerRenderComponents(ComponentRegistry& registry) {
    registry.add<MeshRenderer>("MeshRenderer");
    registry.add<Camera>("Camera");
    registry.add<DirectionalLight>("DirectionalLight");
    registry.add<ParticleSystem>("ParticleSystem");
}

} // namespace engine
