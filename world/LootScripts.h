#pragma once
namespace engine {
class ComponentRegistry;
class ActionRegistry;
} // namespace engine
// Loot boxes, their popup and the box panel: scripts by class name, button
// handlers by "Class.method".
void registerLootScripts(engine::ComponentRegistry& registry);
void registerLootActions(engine::ActionRegistry& actions);
