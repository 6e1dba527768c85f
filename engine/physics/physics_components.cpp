/*
 * Binds each physics component type to the string it is registered under. Scene data uses these
 * strings, so renaming a class must leave its string alone or existing data stops matching.
 */
#include "engine/physics/physics_components.h"

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component_registry.h"

namespace engine {

void registerPhysicsComponents(ComponentRegistry& registry) {
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<MeshCollider>("MeshCollider");
    registry.add<Rigidbody>("Rigidbody");
    registry.add<CharacterController>("CharacterController");
}

} // namespace engine
