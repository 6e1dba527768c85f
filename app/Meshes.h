#pragma once
// The built-in meshes of MeshRenderer, generated once on the CPU. Each fills
// the unit box -0.5..0.5 (the plane lies at y = 0), so a renderer's model
// matrix is its object's matrix times translate(center) times scale(size).
// Triangles are wound so that cross(b - a, c - a) points out of the surface,
// and the vertex normals agree with that side.
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string_view>
#include <vector>

enum class MeshKind : std::uint8_t { Box, Sphere, Cylinder, Capsule, Cone, Plane, Blade };
inline constexpr int kMeshKindCount = 7;

std::optional<MeshKind> meshKindFromName(std::string_view name);
std::string_view meshKindName(MeshKind kind);
// Closed meshes are drawn with back faces culled; the plane and the blade are
// seen from both sides.
bool meshIsClosed(MeshKind kind);

// A capsule keeps round ends whatever its size, so it comes in variants by its
// height-to-width ratio. Other kinds have only variant 0. Round kinds also
// come coarser (detail 1 and 2, fewer segments) for when they cover only a
// few pixels: far stones cost the software renderer their vertices, not
// their pixels.
inline constexpr int kMeshDetails = 3;
struct MeshKey {
    MeshKind kind = MeshKind::Box;
    int variant = 0;
    int detail = 0; // 0 full; only round kinds have more
    auto operator<=>(const MeshKey&) const = default;
};
// The key for a renderer of this kind and size (x, y, z extents).
MeshKey meshKeyFor(MeshKind kind, const glm::vec3& size);
// Whether the kind is round (segments around its axis) and so has coarser details.
bool meshHasDetails(MeshKind kind);
// The detail for a mesh this many pixels across: full above a size where
// fewer segments would move its outline by under half a pixel.
int meshDetailFor(MeshKind kind, float pixels);

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv; // 0..1 across the mesh; a renderer's tiling repeats it
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices; // triangles
};

MeshData buildMesh(const MeshKey& key);
