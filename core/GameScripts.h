#pragma once
namespace engine {
class ComponentRegistry;
}
// Makes every game script known to scene data by its class name.
void registerGameScripts(engine::ComponentRegistry& registry);
