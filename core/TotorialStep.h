#pragma once
// One tutorial step: plain data listed in the scene.
#include "engine/scene/fields.h"
#include "engine/scene/game_object.h"

#include <vector>

struct TotorialStep {
    std::vector<engine::Ref<engine::GameObject>> activeObj;  // shown while the step is current
    std::vector<engine::Ref<engine::GameObject>> transfer;   // on the highlight layer while current
    std::vector<engine::Ref<engine::GameObject>> controlObj; // shown from this step on, for good

    void fields(engine::FieldVisitor& v) {
        v.field("activeObj", activeObj);
        v.field("transfer", transfer);
        v.field("controlObj", controlObj);
    }
};
