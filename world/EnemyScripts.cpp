#include "world/EnemyScripts.h"

#include "engine/scene/component_registry.h"
#include "engine/ui/actions.h"

void registerEnemyScripts(engine::ComponentRegistry& /*registry*/) {}

void registerEnemyActions(engine::ActionRegistry& /*actions*/) {}
