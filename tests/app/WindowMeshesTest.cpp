// The built-in meshes: shape, winding and normals, which decide what the
// renderer's back-face culling and lighting do with them.
#include "app/Meshes.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>

namespace {

// Builds the meshes with buildMesh and measures the triangles themselves, so a wrong shape or a
// flipped face shows up without a renderer. The parameterised suite takes a Case per mesh and
// compares bounds, normals, winding and size, using the helpers that walk the index list three at
// a time. Separate tests look at the blade's bend, at when meshDetailFor may pick a coarser mesh,
// and at how names and sizes map to keys. The tests share no state, so they can run in any order.
constexpr float kPi = std::numbers::pi_v<float>;

// t is the position of a triangle's first index, not the triangle's number. The result is not
// normalised: its length is twice the triangle's area, and its direction follows the order of the
// corners.
glm::vec3 faceNormal(const MeshData& m, std::size_t t) {
    const glm::vec3& a = m.vertices[m.indices[t]].position;
    const glm::vec3& b = m.vertices[m.indices[t + 1]].position;
    const glm::vec3& c = m.vertices[m.indices[t + 2]].position;
    return glm::cross(b - a, c - a);
}

// Signed volume by the divergence theorem: positive and right only for a
// closed surface whose triangles all face outwards.
float signedVolume(const MeshData& m) {
    float v = 0.f;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const glm::vec3& a = m.vertices[m.indices[t]].position;
        const glm::vec3& b = m.vertices[m.indices[t + 1]].position;
        const glm::vec3& c = m.vertices[m.indices[t + 2]].position;
        // Each term is the signed volume of the tetrahedron from the origin to the triangle. A
        // triangle wound the other way subtracts its share, so flipped faces pull the sum below
        // the expected volume.
        v += glm::dot(a, glm::cross(b, c)) / 6.f;
    }
    return v;
}

float area(const MeshData& m) {
    float s = 0.f;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        // Only the length counts here, so winding has no effect on the area.
        s += 0.5f * glm::length(faceNormal(m, t));
    }
    return s;
}

struct Case {
    const char* name;
    MeshKey key;
    // Left empty, the size check is skipped, but bounds, normals and winding are still tested.
    std::optional<float> expected; // volume of a closed mesh, area of an open one
    glm::vec3 extent;
    // Used for closed meshes only; open ones have a fixed 2%. At 0.2 the coarse sphere, expected
    // at 0.524, may measure from 0.419 to 0.628.
    float tolerance = 0.06f; // of the volume; coarser details hold less of it
    // GoogleTest finds this by argument lookup and prints the name in failures instead of the raw
    // bytes.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class MeshShapes : public ::testing::TestWithParam<Case> {};

TEST_P(MeshShapes, FillTheUnitBoxFaceOutwardsAndAgreeWithTheirNormals) {
    const Case& c = GetParam();
    const MeshData m = buildMesh(c.key);
    // An empty mesh would pass the triangle loops unchecked, and a count that is no multiple of
    // three would make them read past the end.
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);

    // Starts inside out, so the first vertex replaces both bounds.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : m.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-4f);
    }
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(hi[axis] - lo[axis], c.extent[axis], 1e-4f) << "axis " << axis;
        EXPECT_NEAR(hi[axis] + lo[axis], 0.f, 1e-4f) << "centred on axis " << axis;
    }
    // Has to come before the triangle loops, which use these indices unchecked; ASSERT leaves the
    // test at the first bad one.
    for (std::uint32_t i : m.indices) {
        ASSERT_LT(i, m.vertices.size());
    }
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const glm::vec3 n = faceNormal(m, t);
        for (int k = 0; k < 3; ++k) {
            // Strictly above zero, so a triangle without area fails too. Smooth normals may lean
            // away from the face, but by less than 90 degrees.
            EXPECT_GT(glm::dot(n, m.vertices[m.indices[t + k]].normal), 0.f)
                << "triangle " << t / 3 << " is wound against its normals";
        }
    }
    if (!c.expected) {
        return;
    }
    if (meshIsClosed(c.key.kind)) {
        EXPECT_NEAR(signedVolume(m), *c.expected, c.tolerance * *c.expected);
    } else {
        EXPECT_NEAR(area(m), *c.expected, 0.02f * *c.expected);
    }
}

// Capsule ratio 2: a cylinder of length 2 and two half spheres of radius 1,
// squeezed by (1/2, 1/4, 1/2).
const float kCapsule2 = kPi * (2.f + 4.f / 3.f) / 16.f;

// The expected sizes are those of ideal solids in a unit box: a sphere of radius 1/2 holds pi/6, a
// cylinder pi/4 and a cone a third of that.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MeshShapes,
    ::testing::Values(
        Case{"box", {MeshKind::Box, 0}, 1.f, glm::vec3(1.f)},
        Case{"sphere", {MeshKind::Sphere, 0}, kPi / 6.f, glm::vec3(1.f)},
        Case{"cylinder", {MeshKind::Cylinder, 0}, kPi / 4.f, glm::vec3(1.f)},
        Case{"cone", {MeshKind::Cone, 0}, kPi / 12.f, glm::vec3(1.f)},
        Case{"round_capsule", {MeshKind::Capsule, 0}, kPi / 6.f, glm::vec3(1.f)},
        Case{"tall_capsule", meshKeyFor(MeshKind::Capsule, {1.f, 2.f, 1.f}), kCapsule2,
             glm::vec3(1.f)},
        Case{"coarse_sphere", {MeshKind::Sphere, 0, 1}, kPi / 6.f, glm::vec3(1.f), 0.2f},
        Case{"coarsest_sphere", {MeshKind::Sphere, 0, 2}, kPi / 6.f, glm::vec3(1.f), 0.4f},
        Case{"coarsest_cylinder", {MeshKind::Cylinder, 0, 2}, kPi / 4.f, glm::vec3(1.f), 0.15f},
        Case{"coarsest_cone", {MeshKind::Cone, 0, 2}, kPi / 12.f, glm::vec3(1.f), 0.15f},
        Case{"coarsest_tall_capsule",
             {MeshKind::Capsule, meshKeyFor(MeshKind::Capsule, {1.f, 2.f, 1.f}).variant, 2},
             kCapsule2,
             glm::vec3(1.f),
             0.3f},
        Case{"plane", {MeshKind::Plane, 0}, 1.f, glm::vec3(1.f, 0.f, 1.f)},
        Case{"blade", {MeshKind::Blade, 0}, std::nullopt, glm::vec3(1.f)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BladeMesh, NarrowsToAPointAndBendsForward) {
    const MeshData m = buildMesh({MeshKind::Blade, 0});
    float footWidth = 0.f, tipWidth = 0.f, footZ = 0.f, tipZ = 0.f;
    std::vector<glm::vec3> spine; // row centres, foot to tip
    // Relies on the vertices coming in pairs, one row's two edges after another, from the foot up.
    for (std::size_t i = 0; i + 1 < m.vertices.size(); i += 2) {
        const glm::vec3 a = m.vertices[i].position, b = m.vertices[i + 1].position;
        spine.push_back((a + b) * 0.5f);
    }
    ASSERT_GE(spine.size(), 3u);
    footWidth = std::abs(m.vertices[1].position.x - m.vertices[0].position.x);
    tipWidth = std::abs(m.vertices[m.vertices.size() - 1].position.x -
                        m.vertices[m.vertices.size() - 2].position.x);
    footZ = spine.front().z;
    tipZ = spine.back().z;
    EXPECT_NEAR(footWidth, 1.f, 1e-5f);
    EXPECT_NEAR(tipWidth, 0.f, 1e-5f);
    EXPECT_GT(tipZ, footZ);
    EXPECT_LT(spine.front().y, spine.back().y);
    // Curved, not leaning straight: the middle lies behind the foot-to-tip line.
    const glm::vec3 mid = spine[spine.size() / 2];
    // How far up the middle row sits. With a foot at z -0.5, a tip at 0.5 and t = 0.5, the
    // straight line passes z = 0, so the middle must lie below -0.05.
    const float t = (mid.y - spine.front().y) / (spine.back().y - spine.front().y);
    EXPECT_LT(mid.z, footZ + t * (tipZ - footZ) - 0.05f);
}

// A coarser detail is chosen only where its outline stays within half a
// pixel of the full mesh's circle, and each one really is cheaper.
TEST(MeshDetails, CoarserOnlyWhereTheOutlineMovesLessThanHalfAPixel) {
    for (MeshKind kind :
         {MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Capsule, MeshKind::Cone}) {
        SCOPED_TRACE(std::string(meshKindName(kind)));
        // Lets detail 0 pass the first comparison, whatever its count.
        std::size_t previousVertices = SIZE_MAX;
        for (int detail = 0; detail < kMeshDetails; ++detail) {
            const MeshData m = buildMesh({kind, 0, detail});
            EXPECT_LT(m.vertices.size(), previousVertices) << "detail " << detail;
            previousVertices = m.vertices.size();
            if (detail == 0) {
                continue;
            }
            // Segments around: the distinct angles of the vertices off the axis.
            std::vector<float> angles;
            for (const MeshVertex& v : m.vertices) {
                // Leaves out vertices near the axis, such as poles and tips, whose angle says
                // nothing about the outline.
                if (std::hypot(v.position.x, v.position.z) > 0.25f) {
                    const float a = std::atan2(v.position.z, v.position.x);
                    if (std::none_of(angles.begin(), angles.end(), [&](float b) {
                            // The remainder wraps the difference, so vertices at -pi and +pi, on
                            // either side of the seam, count as one angle.
                            return std::abs(std::remainder(a - b, 2.f * kPi)) < 1e-3f;
                        })) {
                        angles.push_back(a);
                    }
                }
            }
            ASSERT_GE(angles.size(), 4u);
            // The gap between a circle of radius 1/2 and the middle of a polygon's edge. Eight
            // segments give 0.038, which reaches half a pixel at about 13 pixels across.
            const float sag = 0.5f * (1.f - std::cos(kPi / static_cast<float>(angles.size())));
            float widest = 0.f;
            // Keeps the largest size at which this detail is still chosen, since the gap grows
            // with size; zero means it never was.
            for (float pixels = 0.5f; pixels < 200.f; pixels += 0.25f) {
                if (meshDetailFor(kind, pixels) == detail) {
                    widest = pixels;
                }
            }
            EXPECT_GT(widest, 0.f) << "detail " << detail << " is never chosen";
            EXPECT_LT(sag * widest, 0.5f) << "detail " << detail << " up to " << widest << " px";
        }
    }
    for (MeshKind kind : {MeshKind::Box, MeshKind::Plane, MeshKind::Blade}) {
        EXPECT_EQ(meshDetailFor(kind, 1.f), 0) << meshKindName(kind) << " has one shape";
    }
    EXPECT_EQ(meshDetailFor(MeshKind::Sphere, 500.f), 0);
    EXPECT_GT(meshDetailFor(MeshKind::Sphere, 2.f), 0);
}

TEST(MeshKeys, NamesRoundTripAndCapsulesVaryOnlyByShape) {
    for (int i = 0; i < kMeshKindCount; ++i) {
        const auto kind = static_cast<MeshKind>(i);
        EXPECT_EQ(meshKindFromName(meshKindName(kind)), kind);
    }
    EXPECT_FALSE(meshKindFromName("teapot"));
    EXPECT_FALSE(meshKindFromName("Box")) << "scene data names are lower case";

    EXPECT_EQ(meshKeyFor(MeshKind::Box, {1, 7, 1}), (MeshKey{MeshKind::Box, 0}));
    // Same proportions share a mesh; a flatter-than-round capsule is a sphere.
    EXPECT_EQ(meshKeyFor(MeshKind::Capsule, {1, 2, 1}), meshKeyFor(MeshKind::Capsule, {3, 6, 3}));
    // Height over width is below one here, so the key falls back to variant 0, the round capsule.
    EXPECT_EQ(meshKeyFor(MeshKind::Capsule, {2, 1, 2}), (MeshKey{MeshKind::Capsule, 0}));
    EXPECT_NE(meshKeyFor(MeshKind::Capsule, {1, 2, 1}), meshKeyFor(MeshKind::Capsule, {1, 3, 1}));
}

} // namespace
