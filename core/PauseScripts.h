#pragma once
namespace engine {
class ComponentRegistry;
class ActionRegistry;
} // namespace engine
// The pause menu and the title: scripts by class name, button handlers by "Class.method".
void registerPauseScripts(engine::ComponentRegistry& registry);
void registerPauseActions(engine::ActionRegistry& actions);
