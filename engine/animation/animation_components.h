#pragma once
namespace engine {
class ComponentRegistry;
// Makes the animation components known to scene data by their type names.
void registerAnimationComponents(ComponentRegistry& registry);
} // namespace engine
