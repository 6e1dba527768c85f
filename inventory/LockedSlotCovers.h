#pragma once
// The lock drawn over each hand slot not yet unlocked. Unlocking only ever
// shows the slot, so the cover under it would shine through a slot's
// translucent face; this keeps each cover shown exactly while its slot is
// hidden. It sits on an object that stays shown (the hotbar).
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <vector>

class LockedSlotCovers : public engine::Script<LockedSlotCovers> {
public:
    std::vector<engine::Ref<engine::GameObject>> slots;  // the unlockable slots
    std::vector<engine::Ref<engine::GameObject>> covers; // their locks, same order

    void fields(engine::FieldVisitor& v) override {
        v.field("slots", slots);
        v.field("covers", covers);
    }
    void start() override { update(); }
    void update() override;
};
