#pragma once
// Collision shapes on scene objects. A collider is static unless its object
// or a parent carries a Rigidbody; it follows its object's world placement (position,
// rotation, lossy scale) and its own fields. Before each physics step the world
// reads the colliders whose object or a parent changed since the last step,
// and no others: a collider whose fields alone change (size, centre, trigger
// flag) is read again when it or a parent moves, or when it is switched off
// and on. Character controllers are read at every step.
// It takes part while its object is shown and it is enabled, and leaves the
// world when hidden, switched off or destroyed. A collider just switched on
// is built at the next query or step, so fields set right after adding the
// component count from the start.
//
// A trigger is a volume that reports what overlaps it and blocks nothing. Ray
// casts hit triggers unless the query says otherwise (see PhysicsWorld).
#include "engine/bounds.h"
#include "engine/scene/component.h"

#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct ColliderState;

// What a collider describes, in its object's local space before scale.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    glm::vec3 center{0.f};
    glm::vec3 size{1.f};                              // box
    float radius = 0.5f;                              // sphere, capsule
    float height = 2.f;                               // capsule, along local Y, caps included
    const std::vector<glm::vec3>* vertices = nullptr; // mesh
    const std::vector<int>* indices = nullptr;        // mesh, three per triangle
};

class Collider : public Component {
public:
    Collider(const Collider& other) : Component(other), isTrigger(other.isTrigger) {}
    ~Collider() override;

    bool isTrigger = false;

    virtual ColliderShape shape() const = 0;
    // World-space box around the collider as its object is placed now.
    virtual Bounds bounds() const = 0;

    // The Rigidbody that moves this collider, or null for a static one.
    Rigidbody* attachedRigidbody() const;
    // Whether the collider is in a physics world now (shown, enabled, valid).
    bool inWorld() const;

    void onEnable() final;
    void onDisable() final;
    void onDestroy() final;

protected:
    Collider() = default;
    PhysicsWorld* world() const { return m_world; }

private:
    friend class PhysicsWorld;
    PhysicsWorld* m_world = nullptr;
    ColliderState* m_state = nullptr;
};

// Scripts deriving from a collider type: copies keep the fields only.
template <class Self, class Base = Collider> class ColliderScript : public Base {
public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
};

class BoxCollider : public ColliderScript<BoxCollider> {
public:
    glm::vec3 center{0.f};
    glm::vec3 size{1.f};

    ColliderShape shape() const override;
    Bounds bounds() const override;
    void fields(FieldVisitor& v) override;
};

class SphereCollider : public ColliderScript<SphereCollider> {
public:
    glm::vec3 center{0.f};
    float radius = 0.5f;

    ColliderShape shape() const override;
    Bounds bounds() const override;
    void fields(FieldVisitor& v) override;
};

// Along the object's local Y; height includes both caps.
class CapsuleCollider : public ColliderScript<CapsuleCollider> {
public:
    glm::vec3 center{0.f};
    float radius = 0.5f;
    float height = 2.f;

    ColliderShape shape() const override;
    Bounds bounds() const override;
    void fields(FieldVisitor& v) override;
};

// A static triangle mesh in the object's local space. The triangles are read
// when the collider enters the world; after changing them, switch the
// component off and on. Always static, even beside a Rigidbody.
class MeshCollider : public ColliderScript<MeshCollider> {
public:
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;

    ColliderShape shape() const override;
    Bounds bounds() const override;
    // Scene data lists vertices as flat x, y, z numbers.
    void fields(FieldVisitor& v) override;
};

} // namespace engine
