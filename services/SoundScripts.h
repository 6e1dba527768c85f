#pragma once
namespace engine {
class ComponentRegistry;
class ActionRegistry;
} // namespace engine
// The game's sounds: footsteps, water, ladder, hazards, enemies, ambience and the volume settings:
// scripts by class name, button handlers by "Class.method".
void registerSoundScripts(engine::ComponentRegistry& registry);
void registerSoundActions(engine::ActionRegistry& actions);
