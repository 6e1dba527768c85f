/*
 * Fills two registries at the engine's disposal: one maps class names to script types, the other
 * maps "Class.method" strings to the member functions that buttons run.
 */
#include "core/GameScripts.h"

#include "core/AdminConvas.h"
#include "core/AntiReboot.h"
#include "core/ChangeLevel.h"
#include "core/LookAt.h"
#include "core/PlayerInformation.h"
#include "core/TutorialController.h"
#include "engine/scene/component_registry.h"
#include "engine/ui/actions.h"
#include "services/AnalyticsFunc.h"
#include "services/CommunityButton.h"

// Scene data finds a script by the string, not by the C++ type, so renaming a class means keeping
// its string or changing the scenes too.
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

void registerGameActions(engine::ActionRegistry& actions) {
    // but_x2exp and but_cure only request a rewarded video, and but_cure does so only while a
    // syringe is held. RewardX2 and RewardCure, which grant the effect, are not bound here, so no
    // button gets it through this table.
    actions.add("PlayerInformation.but_x2exp", &PlayerInformation::but_x2exp);
    actions.add("PlayerInformation.but_cure", &PlayerInformation::but_cure);
    actions.add("PlayerInformation.but_die", &PlayerInformation::but_die);
    actions.add("PlayerInformation.ContinueLevel", &PlayerInformation::ContinueLevel);
    actions.add("TutorialController.button_next", &TutorialController::button_next);
    actions.add("TutorialController.button_changeTutorial",
                &TutorialController::button_changeTutorial);
    actions.add("TutorialController.ShowADS", &TutorialController::ShowADS);
    actions.add("AdminConvas.ActiveConvas", &AdminConvas::ActiveConvas);
    actions.add("CommunityButton.discordButton", &CommunityButton::discordButton);
    actions.add("CommunityButton.discordButton2", &CommunityButton::discordButton2);
    actions.add("CommunityButton.googleButton", &CommunityButton::googleButton);
}
