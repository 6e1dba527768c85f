/*
 * Drives the popup for the box in `box`: each frame update works out the box's state and shows the
 * matching controls, and the buttons or keys call the action methods. The state rests on the box's
 * OpenTime text: empty means closed, otherwise the timer system tells waiting from ready. An
 * action that changes a box tests its state again first, since the box may have moved on since the
 * popup was drawn, and has the boxes saved afterwards.
 */
#include "world/LootBox.h"

#include "core/PlayerInformation.h"
#include "core/SaveSystem.h"
#include "engine/input/input_system.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/text/text.h"
#include "inventory/ErrorSystem.h"
#include "inventory/Inventory.h"
#include "rewards/TimerSystem.h"
#include "services/VideoButton.h"
#include "world/BoxWithLoot.h"

engine::Ref<LootBox> LootBox::instance;

using engine::setShown;

namespace {

constexpr int kWaitHours = 4;

void saveLoot() {
    if (SaveSystem* save = SaveSystem::instance.get()) {
        save->Save_LootBox();
    }
}

// Writes only on a difference, since update comes here every frame; a missing label is skipped.
void setText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get(); t && t->text != text) {
        t->text = text;
    }
}

} // namespace

void LootBox::afterAwake() {
    instance = this;
    if (!timerSystem) {
        timerSystem = TimerSystem::instance;
    }
}

void LootBox::fields(engine::FieldVisitor& v) {
    v.field("poput", poput);
    v.field("but_open", but_open);
    v.field("but_getReward", but_getReward);
    v.field("but_fastOpen", but_fastOpen);
    v.field("reward", reward);
    v.field("timerGo", timerGo);
    v.field("timer", timer);
    v.field("text_coins", text_coins);
    v.field("timerSystem", timerSystem);
}

// Looks the timer system up again as long as the reference is empty, so one that appears after
// afterAwake is still found. The result can be null.
TimerSystem* LootBox::timers() {
    if (!timerSystem) {
        timerSystem = TimerSystem::instance;
    }
    return timerSystem.get();
}

LootBox::State LootBox::StateOf(const BoxWithLoot& b) {
    if (b.OpenTime.empty()) {
        return State::Closed;
    }
    TimerSystem* t = timers();
    // Without a timer system a started wait counts as over. Waiting therefore implies that
    // timers() gave an object, which is why code behind a Waiting check uses it without a test.
    if (!t || t->CheckExitTimer(b.OpenTime)) {
        return State::Ready;
    }
    return State::Waiting;
}

int LootBox::PriceFor(const BoxWithLoot& b) {
    TimerSystem* t = timers();
    return t ? 20 * t->CheckTimeLeft(b.OpenTime).hours() + 20 : 20;
}

void LootBox::update() {
    BoxWithLoot* b = box.get();
    // The box panel and the inventory lie over the world: no popup over them.
    const Inventory* inv = Inventory::instance.get();
    const bool covered = inv && inv->inventoryObject && inv->inventoryObject->activeInHierarchy();
    if (!b || covered) {
        setShown(poput, false);
        return;
    }
    setShown(poput, true);
    const State state = StateOf(*b);
    setShown(but_open, state == State::Closed);
    setShown(but_getReward, state == State::Ready);
    setShown(but_fastOpen, state == State::Waiting);
    setShown(timerGo, state == State::Waiting);
    if (state != State::Waiting) {
        setShown(reward, false);
        setText(timer, "");
    } else {
        const TimeSpan left = timers()->CheckTimeLeft(b->OpenTime);
        // Needs two whole hours: the video is offered at 2:00:00 left but no longer at 1:59:59.
        setShown(reward, left.hours() > 1);
        // With 2:15:00 left this is 20 * 2 + 20 = 60, and within the last hour 20. It must stay
        // equal to PriceFor, by which fastOpen charges.
        price = 20 * left.hours() + 20;
        setText(text_coins, engine::text::formatInt(price));
        setText(timer, engine::text::formatInt(left.hours()) + ":" +
                           engine::text::formatInt(left.minutes()) + ":" +
                           engine::text::formatInt(left.seconds()));
    }

    // Keyboard players: the popup's controls by key, each only while shown.
    const engine::Input& in = engine::input();
    // At most one action a frame, the open key first; the tests use the state taken above, before
    // an action changes the box.
    if (in.keyPressed(kOpenKey)) {
        if (state == State::Closed) {
            openBox();
        } else if (state == State::Ready) {
            getReward();
        }
    } else if (in.keyPressed(kVideoKey) && reward && reward->activeSelf()) {
        rewardTime();
    } else if (in.keyPressed(kPayKey) && state == State::Waiting) {
        fastOpen();
    }
}

void LootBox::openBox() {
    BoxWithLoot* b = box.get();
    if (!b || !b->OpenTime.empty()) {
        return; // a wait once started is only shortened
    }
    b->OpenTime = engine::text::formatDateTime(engine::clock().now().addSeconds(kWaitHours * 3600));
    saveLoot();
}

void LootBox::rewardTime() {
    // The box the video is for, should the aim have left it by the reward.
    m_videoBox = box;
    RequestRewardedVideo("boxRewardTime");
}

void LootBox::rewardTimeBox() {
    BoxWithLoot* b = box ? box.get() : m_videoBox.get();
    // Cleared before the checks, so a noted box serves one reward at most. The wait may have run
    // out since the request, hence the new state test.
    m_videoBox = nullptr;
    if (!b || StateOf(*b) != State::Waiting) {
        return;
    }
    b->OpenTime = timers()->AddTime(b->OpenTime, 0, 0, -30, 0);
    saveLoot();
}

void LootBox::fastOpen() {
    BoxWithLoot* b = box.get();
    PlayerInformation* player = PlayerInformation::instance.get();
    if (!b || !player || StateOf(*b) != State::Waiting) {
        return;
    }
    price = PriceFor(*b);
    if (player->coins < price) {
        if (ErrorSystem* errors = ErrorSystem::instance.get()) {
            errors->ErrorCoins();
        }
        return;
    }
    // The end time is moved, not emptied: an empty OpenTime would make the box closed again.
    b->OpenTime = timers()->AddTime(b->OpenTime, 0, -10, 0, 0);
    saveLoot();
    player->coins = player->coins - price;
}

void LootBox::getReward() {
    BoxWithLoot* b = box.get();
    if (!b || StateOf(*b) != State::Ready) {
        return;
    }
    // The box stays in the world save until its storage is emptied and
    // destroyed: what is left in it is there after a restart.
    b->OpenBox();
    saveLoot();
}
