#pragma once
// The enemy points of a map are its direct children. Before the first frame
// it numbers them by child position and restores each from the store; then
// it checks every point once a second.
#include "engine/scene/component.h"

#include <vector>

class MobPoint;

class MobController : public engine::Script<MobController> {
public:
    std::vector<engine::Ref<MobPoint>> points; // in child order
    float timer = 0.f;                         // seconds since the last check

    void start() override;
    void update() override;
};
