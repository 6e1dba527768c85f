#include "inventory/CraftScripts.h"

#include "engine/scene/component_registry.h"
#include "engine/ui/actions.h"

void registerCraftScripts(engine::ComponentRegistry& /*registry*/) {}

void registerCraftActions(engine::ActionRegistry& /*actions*/) {}
