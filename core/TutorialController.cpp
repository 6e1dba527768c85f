/*
 * Walks the player through a list of scene steps, with the step number kept in the store.
 * Assigning tutorialID lands in ChangeStep, which writes the number, ends the step before it and
 * shows the new one; reading tutorialID asks the store again, so the object holds no copy that
 * could differ. start() replays the steps up to the stored one to rebuild what is shown, and
 * update() times the last step's banner.
 */
#include "core/TutorialController.h"

#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "services/AnalyticsFunc.h"
#include "services/VideoButton.h"

#include <algorithm>
#include <string>

engine::Ref<TutorialController> TutorialController::instance;

namespace {
constexpr const char* kStepKey = "TutorialID";
}

// A store without the key reads as step 0, so a first run begins at the first step.
TutorialStepProperty::operator int() const {
    return engine::store().getInt(kStepKey, 0);
}

TutorialStepProperty& TutorialStepProperty::operator=(int value) {
    m_owner->ChangeStep(value);
    return *this;
}

// tutorialID is left out on purpose of this list: its default initializer then binds the copy's
// property to the copy itself, not to the other object.
TutorialController::TutorialController(const TutorialController& other)
    : Script<TutorialController>(other), tutorialSteps(other.tutorialSteps),
      all_UIobj(other.all_UIobj), black(other.black), dontUse(other.dontUse),
      closeLastAfter(other.closeLastAfter) {}

void TutorialController::afterAwake() {
    // Not taken by a copy that its own creation removes (the engine skips those).
    instance = this;
}

void TutorialController::fields(engine::FieldVisitor& v) {
    v.field("tutorialSteps", tutorialSteps);
    v.field("all_UIobj", all_UIobj);
    v.field("black", black);
    v.field("dontUse", dontUse);
    v.field("closeLastAfter", closeLastAfter);
}

void TutorialController::start() {
    if (tutorial != 0) {
        return;
    }
    for (auto& o : all_UIobj) {
        if (o) {
            o->setActive(false);
        }
    }
    // The step change rewrites the stored step; take the bound first. A
    // stored step beyond the last one would replay (and log) every number up
    // to it at each start; a negative one replays nothing.
    int reached = tutorialID;
    const int last = std::max(static_cast<int>(tutorialSteps.size()) - 1, 0);
    if (reached > last) {
        engine::logWarning("TutorialID " + std::to_string(reached) +
                           " is past the last step; set to " + std::to_string(last));
        reached = last;
    }
    // Replayed from 0 because controlObj is shown by its own step and hidden by no later one. With
    // 4 steps and a stored 9, reached becomes 3 and steps 0 to 3 run.
    for (int i = 0; i <= reached; ++i) {
        ChangeStep(i);
    }
    if (reached == lastStep() && m_lastClosed != 0) {
        CloseLastStep();
    }
}

void TutorialController::update() {
    // With no steps lastStep() is -1, which a stored -1 would match; the empty check rules that
    // out.
    if (tutorial != 0 || m_lastClosed != 0 || tutorialSteps.empty() || tutorialID != lastStep()) {
        return;
    }
    // Real seconds: the banner must go also while the world is held still.
    m_lastShownFor += engine::time().unscaledDeltaTime;
    if (m_lastShownFor >= closeLastAfter) {
        CloseLastStep();
    }
}

void TutorialController::endStep(TotorialStep& step) {
    for (auto& o : step.activeObj) {
        if (o) {
            o->setActive(false);
        }
    }
    for (auto& o : step.transfer) {
        if (o) {
            o->setParent(dontUse.get());
        }
    }
}

void TutorialController::CloseLastStep() {
    if (TotorialStep* step = stepAt(lastStep())) {
        endStep(*step);
    }
    // Written once only, whether the timer or a tap comes first.
    if (m_lastClosed == 0) {
        m_lastClosed = 1;
    }
}

TotorialStep* TutorialController::stepAt(int index) {
    if (index < 0 || index >= static_cast<int>(tutorialSteps.size())) {
        return nullptr;
    }
    return &tutorialSteps[static_cast<std::size_t>(index)];
}

// The number is stored before the check, so it moves on even with the tutorial off. The step ended
// is value - 1, whichever was shown before.
void TutorialController::ChangeStep(int value) {
    engine::store().setInt(kStepKey, value);
    if (tutorial != 0) {
        return;
    }
    if (value != 0) {
        if (TotorialStep* previous = stepAt(value - 1)) {
            endStep(*previous);
        }
    }
    TotorialStep* step = stepAt(value);
    if (!step) {
        engine::logWarning("tutorial: no step " + std::to_string(value) + " in the scene");
    } else {
        for (auto& o : step->activeObj) {
            if (o) {
                o->setActive(true);
            }
        }
        for (auto& o : step->transfer) {
            if (o) {
                o->setParent(black.get());
                o->setActive(true);
            }
        }
        for (auto& o : step->controlObj) {
            if (o) {
                o->setActive(true);
            }
        }
    }
    if (AnalyticsFunc::instance) {
        AnalyticsFunc::instance->LogEvent("tutorial_" + std::to_string(value));
    }
}

void TutorialController::button_next() {
    tutorialID = 1;
}

void TutorialController::button_changeTutorial(int id) {
    tutorialID = id;
}

void TutorialController::ShowADS() {
    // A video watched for its own sake: the tag grants nothing.
    RequestRewardedVideo("NO");
}
