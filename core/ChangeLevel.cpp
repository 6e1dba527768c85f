/*
 * Requests scene 1 on each update while the summed time is under one second.
 */
#include "core/ChangeLevel.h"

#include "engine/scene/runtime.h"

void ChangeLevel::update() {
    sec += engine::time().deltaTime;
    if (sec < 1.f) {
        engine::scene().requestLoad(1);
    }
}
