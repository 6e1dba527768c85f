/*
 * Ties each navigation component type to the name scene data gives it, so these strings must stay
 * as saved scenes have them.
 */
#include "engine/navigation/navigation_components.h"

#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_modifier.h"
#include "engine/navigation/nav_obstacle.h"
#include "engine/scene/component_registry.h"

namespace engine {

void registerNavigationComponents(ComponentRegistry& registry) {
    registry.add<NavMeshAgent>("NavMeshAgent");
    registry.add<NavMeshModifier>("NavMeshModifier");
    registry.add<NavMeshObstacle>("NavMeshObstacle");
}

} // namespace engine
