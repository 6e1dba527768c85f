/*
 * Joins colliders to the physics world and describes them in two forms: a local shape before
 * scale, and a world-space box worked out from the transform at the moment of the call. Enabling
 * attaches to the current world, while disabling and destruction detach through the world pointer
 * kept in the collider. The boxes need only fields and transform, so they can be asked for outside
 * a world. The fields methods hand values to a visitor that may read or replace them.
 */
#include "engine/physics/collider.h"

#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/fields.h"
#include "engine/scene/game_object.h"

#include <algorithm>
#include <limits>
#include <string>

namespace engine {

// Membership lives in physics_world.cpp, the Bullet-facing queries in physics_shapes.cpp.

Collider::~Collider() {
    if (m_world) {
        m_world->detach(*this);
    }
}

void Collider::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) {
        w->attach(*this);
    }
}

void Collider::onDisable() {
    // Leaves the world recorded in the collider, not the current one, which may be another by now
    // or none.
    if (m_world) {
        m_world->detach(*this);
    }
}

void Collider::onDestroy() {
    onDisable();
}

namespace {

float largest(const glm::vec3& v) {
    return std::max({v.x, v.y, v.z});
}

// The box around an oriented box of the given half extents.
Bounds orientedBox(const glm::vec3& center, const glm::quat& rotation, const glm::vec3& half) {
    const glm::mat3 m = glm::mat3_cast(rotation);
    // The columns of the matrix are the box's axes in world space, and each adds its absolute
    // share. Half extents (2, 1, 1) turned 45 degrees about Y reach 0.707 * 2 + 0.707 * 1 = 2.12
    // along x.
    const glm::vec3 extent =
        glm::abs(m[0]) * half.x + glm::abs(m[1]) * half.y + glm::abs(m[2]) * half.z;
    return {center - extent, center + extent};
}

} // namespace

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center;
    s.size = size;
    return s;
}

Bounds BoxCollider::bounds() const {
    const Transform& t = transform();
    const glm::vec3 scale = t.lossyScale();
    const glm::quat r = t.rotation();
    // The offset keeps the sign of the scale, so a mirrored object mirrors it; the size drops the
    // sign, or the box would turn inside out.
    return orientedBox(t.position() + r * (center * scale), r, glm::abs(size * scale) * 0.5f);
}

void BoxCollider::fields(FieldVisitor& v) {
    v.field("isTrigger", isTrigger);
    v.field("center", center);
    v.field("size", size);
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

Bounds SphereCollider::bounds() const {
    const Transform& t = transform();
    const glm::vec3 scale = t.lossyScale();
    const glm::vec3 c = t.position() + t.rotation() * (center * scale);
    // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at scale (1,
    // 3, 2) becomes 1.5.
    const float r = std::abs(radius) * largest(glm::abs(scale));
    return {c - glm::vec3(r), c + glm::vec3(r)};
}

void SphereCollider::fields(FieldVisitor& v) {
    v.field("isTrigger", isTrigger);
    v.field("center", center);
    v.field("radius", radius);
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    return s;
}

Bounds CapsuleCollider::bounds() const {
    const Transform& t = transform();
    const glm::vec3 scale = glm::abs(t.lossyScale());
    const glm::quat rot = t.rotation();
    const glm::vec3 c = t.position() + rot * (center * t.lossyScale());
    const float r = std::abs(radius) * std::max(scale.x, scale.z);
    // Half the distance between the cap centres. Height 2 and radius 0.5 give 0.5; a height below
    // two radii gives 0, which leaves a sphere.
    const float half = std::max(0.f, std::abs(height) * scale.y * 0.5f - r);
    const glm::vec3 extent = glm::abs(rot * glm::vec3(0.f, 1.f, 0.f)) * half + glm::vec3(r);
    return {c - extent, c + extent};
}

void CapsuleCollider::fields(FieldVisitor& v) {
    v.field("isTrigger", isTrigger);
    v.field("center", center);
    v.field("radius", radius);
    v.field("height", height);
}

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    // The shape borrows these vectors, so it must not outlive the collider.
    s.vertices = &vertices;
    s.indices = &indices;
    return s;
}

Bounds MeshCollider::bounds() const {
    const Transform& t = transform();
    if (vertices.empty()) {
        // Without vertices the loop below would leave the box inverted, so an empty mesh is a
        // point at its object.
        return {t.position(), t.position()};
    }
    const glm::mat4 m = t.localToWorld();
    Bounds b{glm::vec3(std::numeric_limits<float>::max()),
             glm::vec3(std::numeric_limits<float>::lowest())};
    for (const glm::vec3& v : vertices) {
        const glm::vec3 w = glm::vec3(m * glm::vec4(v, 1.f));
        b.min = glm::min(b.min, w);
        b.max = glm::max(b.max, w);
    }
    return b;
}

void MeshCollider::fields(FieldVisitor& v) {
    v.field("isTrigger", isTrigger);
    std::vector<float> flat;
    flat.reserve(vertices.size() * 3);
    for (const glm::vec3& p : vertices) {
        flat.insert(flat.end(), {p.x, p.y, p.z});
    }
    v.field("vertices", flat);
    if (flat.size() % 3 != 0) {
        logWarning("MeshCollider vertices come in threes; the last " +
                   std::to_string(flat.size() % 3) + " numbers are ignored");
    }
    vertices.clear();
    // Vertices are rebuilt from whatever the visitor left in the list. An incomplete last triple
    // is dropped: 7 numbers give two vertices.
    for (std::size_t i = 0; i + 2 < flat.size(); i += 3) {
        vertices.emplace_back(flat[i], flat[i + 1], flat[i + 2]);
    }
    v.field("indices", indices);
}

} // namespace engine
