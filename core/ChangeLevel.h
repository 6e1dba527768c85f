#pragma once
// The boot scene's only script: asks for scene 1.
#include "engine/scene/component.h"

class ChangeLevel : public engine::Script<ChangeLevel> {
public:
    float sec = 0.f;
    void update() override;
};
