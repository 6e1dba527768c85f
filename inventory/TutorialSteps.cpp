/*
 * Moves the tutorial on only from an expected step, reading and writing the live controller if
 * there is one and the store otherwise, so repeating a successful move returns false.
 */
#include "inventory/TutorialSteps.h"

#include "core/TutorialController.h"
#include "engine/store/save_store.h"

namespace inventory {

bool AdvanceTutorial(int from, int to) {
    TutorialController* tutorial = TutorialController::instance.get();
    const int step =
        tutorial ? static_cast<int>(tutorial->tutorialID) : engine::store().getInt("TutorialID", 0);
    if (step != from) {
        return false;
    }
    if (tutorial) {
        tutorial->tutorialID = to; // runs the step change
    } else {
        engine::store().setInt("TutorialID", to);
    }
    return true;
}

} // namespace inventory
