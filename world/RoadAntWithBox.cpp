/*
 * Publishes the ant road through a static reference; the last one awakened wins.
 */
#include "world/RoadAntWithBox.h"

engine::Ref<RoadAntWithBox> RoadAntWithBox::instance;

void RoadAntWithBox::afterAwake() {
    instance = this;
}

void RoadAntWithBox::fields(engine::FieldVisitor& v) {
    v.field("points", points);
}
