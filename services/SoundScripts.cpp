/*
 * Makes SoundSettings known to the component registry under its class name; no button actions are
 * registered.
 */
#include "services/SoundScripts.h"

#include "engine/scene/component_registry.h"
#include "engine/ui/actions.h"
#include "services/SoundSettings.h"

void registerSoundScripts(engine::ComponentRegistry& registry) {
    registry.add<SoundSettings>("SoundSettings");
}

void registerSoundActions(engine::ActionRegistry& /*actions*/) {}
