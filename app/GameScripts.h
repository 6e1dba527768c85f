#pragma once
namespace engine {
class ComponentRegistry;
class ActionRegistry;
} // namespace engine
// Makes every game script known to scene data by its class name.
void registerGameScripts(engine::ComponentRegistry& registry);
// The scripts' button and slider handlers, by "Class.method".
void registerGameActions(engine::ActionRegistry& actions);
