/*
 * Hands out a daily series of gifts whose progress, last reset date and wait end are kept in the
 * save store. At scene start the stored values are repaired first, then a changed date restarts
 * the series. Each frame update() derives from the progress and the wait which one display is
 * shown: a gift button, the countdown or the notice that nothing is left. Both ways of taking a
 * gift end in grant(), which pays the reward, moves the progress on and refreshes the cards.
 */
#include "rewards/DailyLoginBonus.h"

#include "core/PlayerInformation.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/text/text.h"
#include "rewards/StoreChecks.h"
#include "services/VideoButton.h"

#include <algorithm>

engine::Ref<DailyLoginBonus> DailyLoginBonus::instance;

namespace {
constexpr const char* kOwner = "DailyLoginBonus";

// Null for an unset card or one with too few children.
engine::GameObject* childAt(const engine::Ref<engine::GameObject>& card, int index) {
    return card && index < card->childCount() ? card->child(index) : nullptr;
}
} // namespace

void DailyLoginBonus::afterAwake() {
    instance = this;
}

void DailyLoginBonus::fields(engine::FieldVisitor& v) {
    v.field("gifts", gifts);
    v.field("button_gift_free", button_gift_free);
    v.field("button_gift", button_gift);
    v.field("text_noGift", text_noGift);
    v.field("timer_text", timer_text);
    v.field("timerSystem", timerSystem);
    v.field("poput", poput);
}

// The scene's own reference wins over the shared instance; the result can still be null, so
// callers test it.
TimerSystem* DailyLoginBonus::timers() {
    return timerSystem ? timerSystem.get() : TimerSystem::instance.get();
}

// Runs before anything else reads these values. The type checks come first, since the range checks
// below read the values as int and text.
void DailyLoginBonus::checkStored() {
    rewards::DropUnlessInt(id_gift.key(), kOwner);
    rewards::DropUnlessText(date.key(), kOwner);
    rewards::DropUnlessText(timer.key(), kOwner);
    // A missing key is left alone: it reads as the default 4, all taken, until start() sees a new
    // date.
    if (engine::store().hasKey(id_gift.key())) {
        const int g = id_gift;
        if (g < 0 || g > kGifts) {
            id_gift = std::clamp(g, 0, kGifts);
            engine::logWarning(std::string(kOwner) + ": id_gift " + std::to_string(g) +
                               " is out of 0.." + std::to_string(kGifts) + "; held to " +
                               std::to_string(static_cast<int>(id_gift)));
        }
    }
    // No wait is ever longer than one gift's: an end further ahead (a clock
    // that was set back, a damaged save) would lock the series for good.
    const std::string end = timer;
    if (!end.empty()) {
        if (const auto t = engine::text::parseDateTime(end)) {
            const engine::LocalDateTime latest =
                engine::clock().now().addSeconds(std::int64_t{kWaitMinutes} * 60);
            // With a wait of 5 minutes, at 12:00 an end of 12:30 is moved to 12:05, while 12:03
            // stays.
            if (*t > latest) {
                timer = std::string_view(engine::text::formatDateTime(latest));
                engine::logWarning(std::string(kOwner) + ": timer_gift \"" + end +
                                   "\" lies beyond one wait; moved to " + timer.get());
            }
        }
        // A text that does not read counts as over (TimerSystem says so once).
    }
}

void DailyLoginBonus::start() {
    checkStored();
    const std::string today = engine::text::formatDate(engine::clock().now());
    // Any different date resets, an earlier one too. The default "null" equals no formatted date,
    // so a first run always begins at gift 0.
    if (today != date.get()) {
        id_gift = 0;
        date = std::string_view(today);
        timer = "";
    }
    UpdateInformation();
}

void DailyLoginBonus::update() {
    const int g = id_gift;
    engine::GameObject* countdown = timer_text ? timer_text->gameObject().parent() : nullptr;
    // Tested before the timer, because taking the last gift also sets a wait that must not bring
    // up the countdown.
    if (g >= kGifts) {
        setShown(button_gift, false);
        setShown(button_gift_free, false);
        setShown(text_noGift, true);
        setShown(countdown, false);
        return;
    }
    const std::string end = timer;
    TimerSystem* ts = timers();
    // Without a TimerSystem the wait cannot be measured and counts as over, so the player is not
    // locked out.
    if (end.empty() || !ts || ts->CheckExitTimer(end)) {
        setShown(button_gift_free, g == 0);
        setShown(button_gift, g != 0);
        setShown(text_noGift, false);
        setShown(countdown, false);
        return;
    }
    setShown(button_gift, false);
    setShown(button_gift_free, false);
    setShown(text_noGift, false);
    setShown(countdown, true);
    if (timer_text) {
        timer_text->text = CountdownText(ts->CheckTimeLeft(end));
    }
}

// The "0" is fixed text, which suits minutes of one digit; a kWaitMinutes of 10 or more would read
// 010:0.
std::string DailyLoginBonus::CountdownText(const TimeSpan& left) {
    std::string text = "0";
    text += engine::text::formatInt(left.minutes());
    text += ':';
    text += engine::text::formatInt(left.seconds());
    return text;
}

void DailyLoginBonus::grant() {
    const int g = id_gift;
    if (g < 0 || g >= kGifts) {
        engine::log(std::string(kOwner) + ": no gift left today");
        return;
    }
    // Checked before any stored value changes, so that a gift that cannot be paid is not used up.
    PlayerInformation* player = PlayerInformation::instance.get();
    if (!player) {
        engine::logWarning(std::string(kOwner) + ": no PlayerInformation; gift " +
                           std::to_string(g) + " not granted");
        return;
    }
    // Taking gift 0 leaves the timer as it was; gifts 1 to 3 set its end to now plus kWaitMinutes.
    if (g >= 1) {
        const std::string now = engine::text::formatDateTime(engine::clock().now());
        if (TimerSystem* ts = timers()) {
            timer = std::string_view(ts->AddTime(now, 0, 0, kWaitMinutes, 0));
        } else {
            // The same end worked out without a TimerSystem: 5 * 60 = 300 seconds from now.
            timer = std::string_view(engine::text::formatDateTime(
                engine::clock().now().addSeconds(std::int64_t{kWaitMinutes} * 60)));
        }
    }
    switch (g) {
    case 0:
        player->coins += 1;
        break;
    case 1:
        player->coins += 5;
        break;
    case 2:
        player->coins += 10;
        break;
    case 3:
        player->syringe += 1;
        break;
    default:
        break;
    }
    id_gift = g + 1;
    UpdateInformation();
}

void DailyLoginBonus::button_getGift() {
    grant();
}

void DailyLoginBonus::RewardDalyGift() {
    grant();
}

// Grants nothing itself; it only asks for the video under the name "dailyReward".
void DailyLoginBonus::button_getGiftReward() {
    RequestRewardedVideo("dailyReward");
}

void DailyLoginBonus::button_activate() {
    if (poput) {
        poput->setActive(!poput->activeSelf());
    }
    // Refreshes the cards on opening and on closing, as update() does not touch them.
    UpdateInformation();
}

// With g = 2, cards 0 and 1 show as taken, card 2 as next and card 3 as neither; with g = 4 all
// four are taken and none is next.
void DailyLoginBonus::UpdateInformation() {
    const int g = id_gift;
    for (int j = 0; j < static_cast<int>(gifts.size()); ++j) {
        const auto& card = gifts[static_cast<std::size_t>(j)];
        setShown(childAt(card, 2), j < g);
        setShown(childAt(card, 3), j == g);
    }
}
