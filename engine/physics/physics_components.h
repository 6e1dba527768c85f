#pragma once
// The physics components by the names scene data uses: BoxCollider,
// SphereCollider, CapsuleCollider, MeshCollider, Rigidbody, CharacterController.

namespace engine {

class ComponentRegistry;

void registerPhysicsComponents(ComponentRegistry& registry);

} // namespace engine
