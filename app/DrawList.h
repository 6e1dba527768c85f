#pragma once
// What the 3D pass draws this frame, worked out on the CPU: the view of the
// first enabled camera, the light, and every shown mesh renderer inside the
// view, grouped by mesh so that each group is one instanced draw.
#include "app/Meshes.h"

#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {
class Scene;
struct Bounds;
} // namespace engine

// Six planes (xyz normal pointing inside, w offset) from a view-projection
// matrix with depth -1..1.
struct Frustum {
    std::array<glm::vec4, 6> planes;
    static Frustum fromMatrix(const glm::mat4& viewProjection);
    // False only when the box is wholly outside one plane (a box near a
    // corner may pass; that costs a draw, never a missing object).
    bool intersects(const engine::Bounds& box) const;
};

struct DrawInstance {
    glm::mat4 model;
    glm::vec4 color;
    glm::vec2 tiling{1.f};
};

struct DrawGroup {
    MeshKey mesh;
    bool transparent = false; // drawn after the opaque groups, blended, far to near
    std::vector<DrawInstance> instances;
    std::vector<float> distances; // eye distance of each instance (transparent groups)
    std::string texture;          // "" for plain colour
    bool water = false;           // the water surface (texture "water"), drawn as transparent
};

inline constexpr const char* kWaterTexture = "water";

struct SceneLight {
    glm::vec3 direction{0.f, -1.f, 0.f}; // the way the light travels
    glm::vec3 color{1.f};                // colour times intensity
    glm::vec3 ambient{0.35f, 0.4f, 0.45f};
    glm::vec4 fogColor{0.7f, 0.8f, 0.9f, 1.f};
    float fogStart = 40.f;
    float fogEnd = 220.f;
    bool fogFromSky = true;
    glm::vec4 zenith{0.28f, 0.5f, 0.9f, 0.f}; // alpha: share of the gradient
    float sunSize = 1.5f;                     // degrees
};

// One orthographic shadow map from the light around the view near the eye,
// and the opaque meshes inside it grouped by mesh alone.
// A live particle as the particle pass draws it.
struct ParticleInstance {
    glm::vec4 place; // centre, size across
    glm::vec4 color; // alpha fades out over the last part of its life
};
// The particles of one system: instances [first, first + count).
struct ParticleBatch {
    std::size_t first = 0, count = 0;
};

inline constexpr int kShadowMapSize = 1024; // texels on a side

struct ShadowView {
    bool enabled = false;
    glm::mat4 viewProjection{1.f};
    glm::vec3 centre{0.f};
    float radius = 0.f;
    std::vector<DrawGroup> casters;
};

class DrawList {
public:
    // Collects the frame from the scene for a screen of this aspect (width
    // over height). Without an enabled camera nothing is drawn but the sky.
    void build(engine::Scene& scene, float aspect);

    bool hasCamera = false;
    glm::vec4 sky{0.55f, 0.75f, 0.95f, 1.f};
    glm::mat4 viewProjection{1.f};
    glm::vec3 eye{0.f};
    glm::vec3 forward{0.f, 0.f, 1.f};
    glm::vec3 right{1.f, 0.f, 0.f}; // the camera's axes, for camera-facing quads
    glm::vec3 up{0.f, 1.f, 0.f};
    SceneLight light;
    // Opaque groups first, then the transparent ones; none is empty.
    std::vector<DrawGroup> groups;
    ShadowView shadow;
    std::vector<ParticleInstance> particles;
    std::vector<ParticleBatch> particleBatches;
    int visible = 0; // instances drawn
    int culled = 0;  // shown renderers outside the view

private:
    void fitShadow(float distance);
};
