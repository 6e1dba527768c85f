#pragma once
// The navigation components by the names scene data uses: NavMeshAgent,
// NavMeshModifier, NavMeshObstacle.

namespace engine {

class ComponentRegistry;

void registerNavigationComponents(ComponentRegistry& registry);

} // namespace engine
