#include "services/SoundScripts.h"

#include "engine/scene/component_registry.h"
#include "engine/ui/actions.h"

void registerSoundScripts(engine::ComponentRegistry& /*registry*/) {}

void registerSoundActions(engine::ActionRegistry& /*actions*/) {}
