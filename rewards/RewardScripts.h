#pragma once
namespace engine {
class ComponentRegistry;
class ActionRegistry;
} // namespace engine
// The reward screens' scripts and their button handlers, by class name and
// by "Class.method".
void registerRewardScripts(engine::ComponentRegistry& registry);
void registerRewardActions(engine::ActionRegistry& actions);
