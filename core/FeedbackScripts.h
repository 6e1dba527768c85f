#pragma once
namespace engine {
class ComponentRegistry;
class ActionRegistry;
} // namespace engine
// The feedback on the player's actions (floating texts, flashes, particles, the camera kick):
// scripts by class name, button handlers by "Class.method".
void registerFeedbackScripts(engine::ComponentRegistry& registry);
void registerFeedbackActions(engine::ActionRegistry& actions);
