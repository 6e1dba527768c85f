#include "app/Meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Around the round kinds and pole to pole of a sphere, by detail. Segments
// stay a multiple of four and stacks even, so that every detail still
// reaches the unit box's sides and its equator.
constexpr std::array<int, kMeshDetails> kSegmentsAt{20, 12, 8};
constexpr std::array<int, kMeshDetails> kStacksAt{10, 6, 4};
// The widest (in pixels) that each coarser detail is drawn: there the
// outline lies within about 0.4 pixels of the full mesh's.
constexpr std::array<float, kMeshDetails> kDetailPixels{0.f, 24.f, 8.f};
constexpr int kBladeRows = 6;
constexpr float kCapsuleStep = 0.25f; // capsule variants: ratios in steps of this
constexpr int kCapsuleMaxVariant = 40;

struct Builder {
    MeshData mesh;
    int segments = kSegmentsAt[0];
    int stacks = kStacksAt[0];

    std::uint32_t vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
        mesh.vertices.push_back({p, glm::normalize(n), uv});
        return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    }
    // Adds a triangle, wound so that it faces along `outward`.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, glm::vec3 outward) {
        const glm::vec3& pa = mesh.vertices[a].position;
        const glm::vec3 n =
            glm::cross(mesh.vertices[b].position - pa, mesh.vertices[c].position - pa);
        if (glm::dot(n, n) < 1e-14f) {
            return; // degenerate, e.g. at a pole
        }
        if (glm::dot(n, outward) < 0.f) {
            std::swap(b, c);
        }
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
              glm::vec3 outward) {
        triangle(a, b, c, outward);
        triangle(a, c, d, outward);
    }
    // Face direction of a triangle of a convex solid around the origin.
    glm::vec3 away(std::uint32_t a, std::uint32_t b, std::uint32_t c) const {
        return mesh.vertices[a].position + mesh.vertices[b].position + mesh.vertices[c].position;
    }
    void convexQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        triangle(a, b, c, away(a, b, c));
        triangle(a, c, d, away(a, c, d));
    }
};

glm::vec3 ring(float angle, float radius, float y) {
    return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

MeshData box() {
    Builder b;
    const std::array<glm::vec3, 3> axes{glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.f, -1.f}) {
            const glm::vec3 n = axes[axis] * sign;
            const glm::vec3 u = axes[(axis + 1) % 3] * 0.5f;
            const glm::vec3 v = axes[(axis + 2) % 3] * 0.5f;
            const glm::vec3 c = n * 0.5f;
            // The top and bottom map x and z, the sides their horizontal axis
            // and y, so that a picture stands upright on every side.
            auto uv = [axis](glm::vec3 p) {
                return axis == 1   ? glm::vec2(p.x, p.z) + 0.5f
                       : axis == 0 ? glm::vec2(p.z, p.y) + 0.5f
                                   : glm::vec2(p.x, p.y) + 0.5f;
            };
            const glm::vec3 corners[4] = {c - u - v, c + u - v, c + u + v, c - u + v};
            b.quad(b.vertex(corners[0], n, uv(corners[0])), b.vertex(corners[1], n, uv(corners[1])),
                   b.vertex(corners[2], n, uv(corners[2])), b.vertex(corners[3], n, uv(corners[3])),
                   n);
        }
    }
    return b.mesh;
}

// A surface of revolution about Y from a profile of (radius, y, normal radius,
// normal y) points listed top to bottom; rows with radius 0 are poles.
struct ProfilePoint {
    float radius, y, nr, ny;
};

void revolve(Builder& b, const std::vector<ProfilePoint>& profile) {
    std::vector<std::uint32_t> previous;
    for (const ProfilePoint& p : profile) {
        std::vector<std::uint32_t> row;
        for (int s = 0; s <= b.segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(b.segments);
            const float a = 2.f * kPi * u;
            row.push_back(b.vertex(ring(a, p.radius, p.y), ring(a, p.nr, p.ny), {u, p.y + 0.5f}));
        }
        if (!previous.empty()) {
            for (int s = 0; s < b.segments; ++s) {
                b.convexQuad(previous[s], previous[s + 1], row[s + 1], row[s]);
            }
        }
        previous = std::move(row);
    }
}

void cap(Builder& b, float radius, float y, float sign) {
    const glm::vec3 n(0.f, sign, 0.f);
    const std::uint32_t centre = b.vertex({0.f, y, 0.f}, n, glm::vec2(0.5f));
    std::vector<std::uint32_t> rim;
    for (int s = 0; s <= b.segments; ++s) {
        const glm::vec3 p =
            ring(2.f * kPi * static_cast<float>(s) / static_cast<float>(b.segments), radius, y);
        rim.push_back(b.vertex(p, n, glm::vec2(p.x, p.z) + 0.5f));
    }
    for (int s = 0; s < b.segments; ++s) {
        b.triangle(centre, rim[s], rim[s + 1], n);
    }
}

Builder builder(int detail) {
    Builder b;
    const auto at = static_cast<std::size_t>(std::clamp(detail, 0, kMeshDetails - 1));
    b.segments = kSegmentsAt[at];
    b.stacks = kStacksAt[at];
    return b;
}

MeshData sphere(int detail) {
    Builder b = builder(detail);
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= b.stacks; ++i) {
        const float phi = kPi * static_cast<float>(i) / static_cast<float>(b.stacks);
        const float r = std::sin(phi), y = std::cos(phi);
        profile.push_back({0.5f * r, 0.5f * y, r, y});
    }
    revolve(b, profile);
    return b.mesh;
}

MeshData cylinder(int detail) {
    Builder b = builder(detail);
    revolve(b, {{0.5f, 0.5f, 1.f, 0.f}, {0.5f, -0.5f, 1.f, 0.f}});
    cap(b, 0.5f, 0.5f, 1.f);
    cap(b, 0.5f, -0.5f, -1.f);
    return b.mesh;
}

MeshData cone(int detail) {
    Builder b = builder(detail);
    // Side normals lean up by the slope: radius 0.5 over height 1.
    const glm::vec2 n = glm::normalize(glm::vec2(1.f, 0.5f));
    revolve(b, {{0.f, 0.5f, n.x, n.y}, {0.5f, -0.5f, n.x, n.y}});
    cap(b, 0.5f, -0.5f, -1.f);
    return b.mesh;
}

// Height over width `ratio` (at least 1). Built at its true shape (radius 1,
// height 2 * ratio) and then squeezed into the unit box; normals take the
// inverse scale so that the model matrix's inverse transpose restores them.
MeshData capsule(float ratio, int detail) {
    Builder b = builder(detail);
    const float half = ratio - 1.f; // half length of the straight part
    const glm::vec3 scale(0.5f, 0.5f / ratio, 0.5f);
    std::vector<ProfilePoint> profile;
    const int capStacks = b.stacks / 2;
    for (int i = 0; i <= capStacks; ++i) { // top cap, pole to equator
        const float phi = 0.5f * kPi * static_cast<float>(i) / capStacks;
        profile.push_back({std::sin(phi), half + std::cos(phi), std::sin(phi), std::cos(phi)});
    }
    for (int i = 0; i <= capStacks; ++i) { // bottom cap, equator to pole
        const float phi = 0.5f * kPi + 0.5f * kPi * static_cast<float>(i) / capStacks;
        profile.push_back({std::sin(phi), -half + std::cos(phi), std::sin(phi), std::cos(phi)});
    }
    for (ProfilePoint& p : profile) {
        p.radius *= scale.x;
        p.y *= scale.y;
        p.nr /= scale.x;
        p.ny /= scale.y;
    }
    revolve(b, profile);
    return b.mesh;
}

MeshData plane() {
    Builder b;
    const glm::vec3 up(0.f, 1.f, 0.f);
    b.quad(b.vertex({-0.5f, 0.f, -0.5f}, up, {0.f, 0.f}),
           b.vertex({-0.5f, 0.f, 0.5f}, up, {0.f, 1.f}),
           b.vertex({0.5f, 0.f, 0.5f}, up, {1.f, 1.f}),
           b.vertex({0.5f, 0.f, -0.5f}, up, {1.f, 0.f}), up);
    return b.mesh;
}

// A grass blade: full width at the foot, narrowing to a point, bending
// forward (+Z) more and more towards the tip.
MeshData blade() {
    Builder b;
    auto bend = [](float t) { return -0.5f + t * t; }; // z at height t (0 foot, 1 tip)
    auto slope = [](float t) { return 2.f * t; };      // dz/dt
    auto width = [](float t) { return std::pow(1.f - t, 0.7f); };
    std::vector<std::array<std::uint32_t, 2>> rows;
    for (int i = 0; i <= kBladeRows; ++i) {
        const float t = static_cast<float>(i) / kBladeRows;
        // The surface runs along x and along (0, 1, slope); its normal faces -Z
        // at the foot and turns upwards as the blade bends forward.
        const glm::vec3 n = glm::cross(glm::vec3(0.f, 1.f, slope(t)), glm::vec3(1.f, 0.f, 0.f));
        const float y = t - 0.5f, z = bend(t), w = 0.5f * width(t);
        // The picture spans the blade's width at every height (foot v = 0).
        rows.push_back({b.vertex({-w, y, z}, n, {0.f, t}), b.vertex({w, y, z}, n, {1.f, t})});
    }
    for (int i = 0; i < kBladeRows; ++i) {
        const glm::vec3 n = b.mesh.vertices[rows[i][0]].normal;
        b.quad(rows[i][0], rows[i][1], rows[i + 1][1], rows[i + 1][0], n);
    }
    return b.mesh;
}

} // namespace

std::optional<MeshKind> meshKindFromName(std::string_view name) {
    for (int i = 0; i < kMeshKindCount; ++i) {
        if (meshKindName(static_cast<MeshKind>(i)) == name) {
            return static_cast<MeshKind>(i);
        }
    }
    return std::nullopt;
}

std::string_view meshKindName(MeshKind kind) {
    switch (kind) {
    case MeshKind::Box:
        return "box";
    case MeshKind::Sphere:
        return "sphere";
    case MeshKind::Cylinder:
        return "cylinder";
    case MeshKind::Capsule:
        return "capsule";
    case MeshKind::Cone:
        return "cone";
    case MeshKind::Plane:
        return "plane";
    case MeshKind::Blade:
        return "blade";
    }
    return "box";
}

bool meshIsClosed(MeshKind kind) {
    return kind != MeshKind::Plane && kind != MeshKind::Blade;
}

MeshKey meshKeyFor(MeshKind kind, const glm::vec3& size) {
    if (kind != MeshKind::Capsule) {
        return {kind, 0};
    }
    const float width = std::max(std::abs(size.x), std::abs(size.z));
    const float ratio = width > 0.f ? std::abs(size.y) / width : 1.f;
    const int steps = static_cast<int>(std::lround((std::max(ratio, 1.f) - 1.f) / kCapsuleStep));
    return {kind, std::clamp(steps, 0, kCapsuleMaxVariant)};
}

bool meshHasDetails(MeshKind kind) {
    return kind == MeshKind::Sphere || kind == MeshKind::Cylinder || kind == MeshKind::Capsule ||
           kind == MeshKind::Cone;
}

int meshDetailFor(MeshKind kind, float pixels) {
    int detail = 0;
    if (meshHasDetails(kind)) {
        while (detail + 1 < kMeshDetails && pixels < kDetailPixels[detail + 1]) {
            ++detail;
        }
    }
    return detail;
}

MeshData buildMesh(const MeshKey& key) {
    switch (key.kind) {
    case MeshKind::Box:
        return box();
    case MeshKind::Sphere:
        return sphere(key.detail);
    case MeshKind::Cylinder:
        return cylinder(key.detail);
    case MeshKind::Capsule:
        return capsule(1.f + kCapsuleStep * static_cast<float>(key.variant), key.detail);
    case MeshKind::Cone:
        return cone(key.detail);
    case MeshKind::Plane:
        return plane();
    case MeshKind::Blade:
        return blade();
    }
    return box();
}
