/*
 * Enters Animator in the given registry, under the name by which scene data finds it.
 */
#include "engine/animation/animation_components.h"

#include "engine/animation/animator.h"
#include "engine/scene/component_registry.h"

namespace engine {

void registerAnimationComponents(ComponentRegistry& registry) {
    registry.add<Animator>("Animator");
}

} // namespace engine
