#pragma once
// A gift control that shows once the tutorial has taught the basics. After a
// rewarded video a random gift object is placed at a fixed spot in the world
// and the control hides for a cooldown of play time, stored in whole seconds.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/store/stored.h"

#include <vector>

class RandomGift : public engine::Script<RandomGift> {
public:
    static constexpr int kFirstStep = 16;      // the tutorial step from which it shows
    static constexpr int kCooldownSeconds = 5; // of play, after each gift

    // Scene values, in declaration order.
    engine::Ref<engine::GameObject> gift;               // the gift control
    std::vector<engine::Ref<engine::GameObject>> loots; // gift templates; items are picked up
    engine::Ref<engine::GameObject> spawnObj;           // where a gift is placed
    float one_sec = 0.f;                                // seconds toward the next cooldown tick
    static engine::Ref<RandomGift> instance;

    // Seconds of play left before the control shows again.
    engine::StoredInt timer{"randomGiftTimer", 0};

    void afterAwake() override;
    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    void but_gift();
    void RewardGift();
};
