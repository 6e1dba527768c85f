#pragma once
// The daily series of four gifts (1, 5 and 10 coins, then a syringe). The
// first of a day is free at once; each later one waits five minutes of wall
// clock after the one before. A new date, noticed at scene start, begins the
// series again.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/store/stored.h"
#include "engine/ui/text.h"
#include "rewards/TimerSystem.h"

#include <string>
#include <vector>

class DailyLoginBonus : public engine::Script<DailyLoginBonus> {
public:
    static constexpr int kGifts = 4;
    static constexpr int kWaitMinutes = 5; // between one gift and the next

    // Scene values, in declaration order.
    // The cards in gift order; child 2 marks a taken gift, child 3 the next.
    std::vector<engine::Ref<engine::GameObject>> gifts;
    engine::Ref<engine::GameObject> button_gift_free; // the first gift of the day
    engine::Ref<engine::GameObject> button_gift;      // a later gift
    engine::Ref<engine::GameObject> text_noGift;      // all four taken today
    engine::Ref<engine::Text> timer_text;             // its parent is the countdown display
    engine::Ref<TimerSystem> timerSystem;             // TimerSystem::instance when not set
    engine::Ref<engine::GameObject> poput;            // the popup
    static engine::Ref<DailyLoginBonus> instance;

    // The next gift of the day, 0 to 3; 4: all taken.
    engine::StoredInt id_gift{"id_gift", 4};
    // The local date ("MM/dd/yyyy" in the culture) of the last reset.
    engine::StoredText date{"date_gift", "null"};
    // End time of the wait before the next gift; "" = no wait.
    engine::StoredText timer{"timer_gift", ""};

    void afterAwake() override;
    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    void button_getGift();
    void button_getGiftReward();
    void RewardDalyGift();
    void button_activate();
    void UpdateInformation();

    // The countdown's own form: "0", the minutes, ":", the seconds without a
    // leading zero (4 min 7 s reads 04:7).
    static std::string CountdownText(const TimeSpan& left);

private:
    TimerSystem* timers();
    // Stored values that cannot be right are dropped or held to their range.
    void checkStored();
    void grant();
};
