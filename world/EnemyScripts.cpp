/*
 * Connects the enemy scripts to the engine by entering each component type in the registry under
 * its class name.
 */
#include "world/EnemyScripts.h"

#include "engine/scene/component_registry.h"
#include "engine/ui/actions.h"
#include "world/AntController.h"
#include "world/EnemyController.h"
#include "world/MobController.h"
#include "world/MobPoint.h"
#include "world/RoadAntWithBox.h"

void registerEnemyScripts(engine::ComponentRegistry& registry) {
    registry.add<EnemyController>("EnemyController");
    registry.add<AntController>("AntController");
    registry.add<RoadAntWithBox>("RoadAntWithBox");
    registry.add<MobController>("MobController");
    registry.add<MobPoint>("MobPoint");
}

// Adds no button handlers; the parameter name is commented out because it is unused.
void registerEnemyActions(engine::ActionRegistry& /*actions*/) {}
