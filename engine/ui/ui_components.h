#pragma once
namespace engine {
class ComponentRegistry;
// Makes the interface components known to scene data by their type names.
void registerUiComponents(ComponentRegistry& registry);
} // namespace engine
