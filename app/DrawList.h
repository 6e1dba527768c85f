#pragma once
// What the 3D pass draws this frame, worked out on the CPU: the view of the
// first enabled camera, the light, and every shown mesh renderer inside the
// view, grouped by mesh so that each group is one instanced draw.
#include "app/Meshes.h"

#include "engine/bounds.h"

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace engine {
class Scene;
class MeshRenderer;
class ParticleSystem;
class Transform;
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

// Renderers too small to make a pixel, or wholly in full fog, are not drawn.
inline constexpr float kMinPixels = 0.75f; // the smallest drawn width, in pixels

class DrawList {
public:
    // Collects the frame from the scene for a screen of this aspect (width
    // over height) and this many rows. Without an enabled camera nothing is
    // drawn but the sky.
    void build(engine::Scene& scene, float aspect, float rows = 720.f);

    bool hasCamera = false;
    glm::vec4 sky{0.55f, 0.75f, 0.95f, 1.f};
    glm::mat4 viewProjection{1.f};
    glm::vec3 eye{0.f};
    glm::vec3 forward{0.f, 0.f, 1.f};
    glm::vec3 right{1.f, 0.f, 0.f}; // the camera's axes, for camera-facing quads
    glm::vec3 up{0.f, 1.f, 0.f};
    float pixelSpan = 0.f; // a pixel's width at unit distance from the eye
    SceneLight light;
    // Opaque groups first, then the transparent ones; none is empty.
    std::vector<DrawGroup> groups;
    ShadowView shadow;
    std::vector<ParticleInstance> particles;
    std::vector<ParticleBatch> particleBatches;
    int visible = 0;  // instances drawn
    int culled = 0;   // shown renderers not drawn (outside the view, too small, fogged)
    int replaced = 0; // renderers whose placement was worked out again this frame

private:
    // A renderer's placement, kept while its transform, its parents' and its
    // shape stay as they were: most of the world stands still.
    static constexpr int kChain = 4; // deeper objects are placed afresh every frame
    struct Link {
        const engine::Transform* transform = nullptr;
        glm::vec3 position{0.f};
        glm::quat rotation{1.f, 0.f, 0.f, 0.f};
        glm::vec3 scale{1.f};
    };
    // A parent's values are kept once, however many renderers hang below it
    // (at scale, thousands below one tile), and compared once a build.
    struct Ancestor {
        Link link;
        const engine::Transform* parent = nullptr; // its own parent when last seen
        std::uint32_t version = 0;                 // changes seen
        std::uint32_t looked = 0;                  // the build that last compared it
    };
    // Kept for every shown renderer, so kept small: names are ids into
    // m_names, slots are 32-bit, parents are ids into m_ancestors.
    static constexpr std::uint32_t kNoSlot = UINT32_MAX;
    struct Placed {
        const engine::MeshRenderer* renderer = nullptr;
        Link own;
        std::array<std::uint32_t, kChain - 1> above{};    // its parents, nearest first
        std::array<std::uint32_t, kChain - 1> versions{}; // theirs when it was placed
        std::int8_t depth = -1; // parents in use; -1 never placed, or too deep to keep
        bool transparent = false;
        std::uint16_t mesh = 0;
        // Its group in the pools, kept while the picture and see-through stay.
        std::uint16_t texture = 0;
        glm::vec3 size{0.f}, center{0.f};
        MeshKey key;
        glm::mat4 model{1.f};
        engine::Bounds box;
        float radius = 0.f;
        static_assert(kMeshDetails == 3);
        std::array<std::uint32_t, kMeshDetails> group{kNoSlot, kNoSlot, kNoSlot}; // by detail
        std::uint32_t caster = kNoSlot;
    };
    std::uint16_t nameId(const std::string& name);
    bool current(const Placed& p);
    Ancestor& looked(std::uint32_t id); // compared with its transform in this build
    std::uint32_t ancestorId(const engine::Transform& t);
    void forgetPlacements();
    void place(Placed& p);
    Placed& placed(const engine::MeshRenderer& r, std::size_t order);
    std::size_t groupSlot(const MeshKey& key, const std::string& texture, bool transparent);
    std::size_t casterSlot(const MeshKey& key);
    void fitShadow(float distance);

    std::vector<Placed> m_placed;     // in the scene's order, as last met
    std::vector<std::string> m_names; // mesh and texture names met; id 0 is ""
    std::unordered_map<std::string, std::uint16_t> m_nameIds;
    std::unordered_map<const engine::MeshRenderer*, std::size_t> m_placedAt;
    std::vector<Ancestor> m_ancestors;
    std::unordered_map<const engine::Transform*, std::uint32_t> m_ancestorAt;
    std::uint32_t m_builds = 0;
    int m_sceneLoads = -1; // the scene's load count the placements belong to
    std::vector<const engine::MeshRenderer*> m_renderers;
    std::vector<const engine::ParticleSystem*> m_systems;
    // Groups live on between frames so that their arrays keep their room;
    // `groups` and the casters borrow the non-empty ones for the frame.
    std::vector<DrawGroup> m_pool, m_casterPool;
    std::map<std::tuple<MeshKey, std::string, bool>, std::size_t> m_poolSlots;
    std::map<MeshKey, std::size_t> m_casterSlots;
    std::vector<std::size_t> m_lent, m_casterLent; // pool slot of each borrowed group
    std::vector<std::size_t> m_order;
    std::vector<DrawInstance> m_sortedInstances;
    std::vector<float> m_sortedDistances;
};
