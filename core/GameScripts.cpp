#include "core/GameScripts.h"

#include "core/AdminConvas.h"
#include "core/AntiReboot.h"
#include "core/ChangeLevel.h"
#include "core/LookAt.h"
#include "core/PlayerInformation.h"
#include "core/TutorialController.h"
#include "engine/scene/component_registry.h"
#include "services/AnalyticsFunc.h"
#include "services/CommunityButton.h"

void registerGameScripts(engine::ComponentRegistry& registry) {
    registry.add<AntiReboot>("AntiReboot");
    registry.add<ChangeLevel>("ChangeLevel");
    registry.add<AdminConvas>("AdminConvas");
    registry.add<LookAt>("LookAt");
    registry.add<PlayerInformation>("PlayerInformation");
    registry.add<TutorialController>("TutorialController");
    registry.add<AnalyticsFunc>("AnalyticsFunc");
    registry.add<CommunityButton>("CommunityButton");
}
