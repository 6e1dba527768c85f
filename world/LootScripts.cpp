#include "world/LootScripts.h"

#include "engine/scene/component_registry.h"
#include "engine/ui/actions.h"

void registerLootScripts(engine::ComponentRegistry& /*registry*/) {}

void registerLootActions(engine::ActionRegistry& /*actions*/) {}
