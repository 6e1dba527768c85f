#pragma once
namespace engine {
class ComponentRegistry;
class ActionRegistry;
} // namespace engine
// The enemies, their road and their points: scripts by class name, button
// handlers by "Class.method".
void registerEnemyScripts(engine::ComponentRegistry& registry);
void registerEnemyActions(engine::ActionRegistry& actions);
