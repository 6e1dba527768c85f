#pragma once
// Leads a new player step by step. The step number is stored; setting it
// ends the previous step and starts the new one.
#include "core/TotorialStep.h"
#include "engine/scene/component.h"
#include "engine/store/stored.h"

#include <vector>

class TutorialController;

// "TutorialID": reads the store; an assignment runs the step change.
class TutorialStepProperty {
public:
    explicit TutorialStepProperty(TutorialController& owner) : m_owner(&owner) {}
    TutorialStepProperty(const TutorialStepProperty&) = delete;
    TutorialStepProperty& operator=(const TutorialStepProperty&) = delete;
    operator int() const;
    TutorialStepProperty& operator=(int value);

private:
    TutorialController* m_owner;
};

class TutorialController : public engine::Script<TutorialController> {
public:
    TutorialController() = default;
    TutorialController(const TutorialController& other);

    std::vector<TotorialStep> tutorialSteps;
    std::vector<engine::Ref<engine::GameObject>>
        all_UIobj; // hidden when a run starts with the tutorial on
    engine::Ref<engine::GameObject>
        black; // highlight layer for the current step's transfer objects
    engine::Ref<engine::GameObject> dontUse; // where transfer objects go when their step ends
    static engine::Ref<TutorialController> instance;
    // The last step's banner closes by itself after this long (seconds), or
    // with a tap, and stays closed across restarts ("TutorialLastClosed").
    float closeLastAfter = 6.f;

    TutorialStepProperty tutorialID{*this};
    engine::StoredInt tutorial{"InitialToturial", 0}; // 0: on; anything else: off

    void afterAwake() override;
    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    void button_next();
    void button_changeTutorial(int id);
    void ShowADS();
    // Hides the last step's banner for good.
    void CloseLastStep();

private:
    friend class TutorialStepProperty;
    void ChangeStep(int value);
    // Hides a step's panels and sends its highlighted objects back.
    void endStep(TotorialStep& step);
    TotorialStep* stepAt(int index);
    int lastStep() const { return static_cast<int>(tutorialSteps.size()) - 1; }

    engine::StoredInt m_lastClosed{"TutorialLastClosed", 0};
    float m_lastShownFor = 0.f; // seconds the last banner has been up this run
};
