#pragma once
// The grass points of a map are its direct children. Before the first frame
// it numbers them by child position and restores each from the store; then
// it checks every point once a second.
#include "engine/scene/component.h"

#include <vector>

class GrassPoint;

class ResourcesController : public engine::Script<ResourcesController> {
public:
    std::vector<engine::Ref<GrassPoint>> points; // in child order
    float timer = 0.f;                           // seconds since the last check

    void start() override;
    void update() override;
};
