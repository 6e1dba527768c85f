#include "core/PauseScripts.h"

#include "engine/scene/component_registry.h"
#include "engine/ui/actions.h"

void registerPauseScripts(engine::ComponentRegistry& /*registry*/) {}

void registerPauseActions(engine::ActionRegistry& /*actions*/) {}
