#pragma once
// The ant road: the waypoints road ants and box ants wander between.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <vector>

class RoadAntWithBox : public engine::Script<RoadAntWithBox> {
public:
    std::vector<engine::Ref<engine::GameObject>> points;
    static engine::Ref<RoadAntWithBox> instance;

    void afterAwake() override;
    void fields(engine::FieldVisitor& v) override;
};
