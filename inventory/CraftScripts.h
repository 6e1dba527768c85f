#pragma once
namespace engine {
class ComponentRegistry;
class ActionRegistry;
} // namespace engine
// The crafting scripts and their button handlers, by class name and by
// "Class.method".
void registerCraftScripts(engine::ComponentRegistry& registry);
void registerCraftActions(engine::ActionRegistry& actions);
