#pragma once
namespace engine {
class ComponentRegistry;
class ActionRegistry;
} // namespace engine
// The building scripts and their button handlers, by class name and by
// "Class.method".
void registerBuildScripts(engine::ComponentRegistry& registry);
void registerBuildActions(engine::ActionRegistry& actions);
