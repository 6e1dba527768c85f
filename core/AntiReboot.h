#pragma once
// Keeps the first object tagged "ADS" of a run alive across scene loads; the
// copy that each reload brings removes itself before its first frame.
#include "engine/scene/component.h"

class AntiReboot : public engine::Script<AntiReboot> {
public:
    void awake() override;
};
