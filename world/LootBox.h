#pragma once
// The popup over the loot box the player aims at: start the wait, shorten it
// by a video or with coins, or take the reward once it is over.
#include "engine/input/key.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/text.h"

class BoxWithLoot;
class TimerSystem;

class LootBox : public engine::Script<LootBox> {
public:
    // Scene values and state, in declaration order.
    engine::Ref<BoxWithLoot> box; // set by the aim; none when not aiming at a box
    engine::Ref<engine::GameObject> poput;
    engine::Ref<engine::GameObject> but_open;
    engine::Ref<engine::GameObject> but_getReward;
    engine::Ref<engine::GameObject> but_fastOpen;
    engine::Ref<engine::GameObject> reward;
    engine::Ref<engine::GameObject> timerGo;
    engine::Ref<engine::Text> timer;
    engine::Ref<engine::Text> text_coins;
    int price = 0;
    engine::Ref<TimerSystem> timerSystem;
    static engine::Ref<LootBox> instance;

    void afterAwake() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    void openBox();
    void getReward();
    void rewardTime();
    void rewardTimeBox();
    void fastOpen();

    enum class State { Closed, Waiting, Ready };
    State StateOf(const BoxWithLoot& b);
    // 20 coins per whole hour left, and 20 more.
    int PriceFor(const BoxWithLoot& b);

    // Keyboard players: open or take the reward, watch the video, pay coins.
    static constexpr engine::Key kOpenKey = engine::Key::O;
    static constexpr engine::Key kVideoKey = engine::Key::V;
    static constexpr engine::Key kPayKey = engine::Key::P;

private:
    TimerSystem* timers();
    engine::Ref<BoxWithLoot> m_videoBox; // the box a requested video is for
};
