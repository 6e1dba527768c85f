#include "rewards/RewardScripts.h"

#include "engine/scene/component_registry.h"
#include "engine/ui/actions.h"
#include "rewards/TimerSystem.h"

void registerRewardScripts(engine::ComponentRegistry& registry) {
    registry.add<TimerSystem>("TimerSystem");
}

void registerRewardActions(engine::ActionRegistry& /*actions*/) {}
