/*
 * Makes the pause menu available to scenes by name and binds its button handlers.
 */
#include "core/PauseScripts.h"

#include "core/PauseMenu.h"
#include "engine/scene/component_registry.h"
#include "engine/ui/actions.h"

void registerPauseScripts(engine::ComponentRegistry& registry) {
    registry.add<PauseMenu>("PauseMenu");
}

void registerPauseActions(engine::ActionRegistry& actions) {
    // Back has no entry: PauseMenu::update calls it on Escape or the back key.
    actions.add("PauseMenu.Open", &PauseMenu::Open);
    actions.add("PauseMenu.Resume", &PauseMenu::Resume);
    actions.add("PauseMenu.OpenControls", &PauseMenu::OpenControls);
    actions.add("PauseMenu.CloseControls", &PauseMenu::CloseControls);
    actions.add("PauseMenu.Quit", &PauseMenu::Quit);
}
