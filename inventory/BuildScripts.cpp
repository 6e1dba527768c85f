/*
 * Binds the building scripts and the site's hand-over handler to the names they are looked up by.
 * The strings must stay in step with the data that uses them, even if a class is renamed.
 */
#include "inventory/BuildScripts.h"

#include "engine/scene/component_registry.h"
#include "engine/ui/actions.h"
#include "inventory/BuildElement.h"
#include "inventory/BuildElements.h"
#include "inventory/InfoBarBuild.h"

void registerBuildScripts(engine::ComponentRegistry& registry) {
    registry.add<BuildElements>("BuildElements");
    registry.add<InfoBarBuild>("InfoBarBuild");
    registry.add<BuildElement>("BuildElement");
}

void registerBuildActions(engine::ActionRegistry& actions) {
    actions.add<BuildElements>("BuildElements.SetElements", &BuildElements::SetElements);
}
