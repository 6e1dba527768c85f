#include "inventory/BuildScripts.h"

#include "engine/scene/component_registry.h"
#include "engine/ui/actions.h"

void registerBuildScripts(engine::ComponentRegistry& /*registry*/) {}

void registerBuildActions(engine::ActionRegistry& /*actions*/) {}
