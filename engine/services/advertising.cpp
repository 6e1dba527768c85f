/*
 * Carries ad requests to one of three providers and their outcomes back to listeners as events.
 * Providers post() events into a queue, and deliverNotifications() later hands them out in order,
 * so a listener does not run inside the call that caused its event. The development provider
 * queues a complete successful run at once, and the fake one records calls and lets a test choose
 * the outcomes. The offline one plays loads and shows against time: load() arms a slot, advance()
 * answers it and counts the show, and finishShow() ends it. While its ad is up the game's time
 * scale is 0.
 */
#include "engine/services/advertising.h"

#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/time.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

// Compares positions in the enum, so a new kind must be added inside its own family's block, and
// RewardedAvailabilityChanged and InterstitialReady must stay the first of theirs.
AdFamily adEventFamily(AdEventKind kind) {
    // The kinds are listed family by family.
    if (kind < AdEventKind::RewardedAvailabilityChanged) {
        return AdFamily::Banner;
    }
    return kind < AdEventKind::InterstitialReady ? AdFamily::Rewarded : AdFamily::Interstitial;
}

const char* adEventName(AdEventKind kind) {
    // Without a default label a compiler can warn when a new kind has no name here; the "?" below
    // answers for values outside the enum.
    switch (kind) {
    case AdEventKind::BannerLoaded:
        return "banner loaded";
    case AdEventKind::BannerLoadFailed:
        return "banner load failed";
    case AdEventKind::BannerClicked:
        return "banner clicked";
    case AdEventKind::BannerScreenPresented:
        return "banner screen presented";
    case AdEventKind::BannerScreenDismissed:
        return "banner screen dismissed";
    case AdEventKind::BannerLeftApplication:
        return "banner left application";
    case AdEventKind::RewardedAvailabilityChanged:
        return "rewarded video availability changed";
    case AdEventKind::RewardedLoaded:
        return "rewarded video loaded";
    case AdEventKind::RewardedLoadFailed:
        return "rewarded video load failed";
    case AdEventKind::RewardedOpened:
        return "rewarded video opened";
    case AdEventKind::RewardedStarted:
        return "rewarded video started";
    case AdEventKind::RewardedEnded:
        return "rewarded video ended";
    case AdEventKind::Rewarded:
        return "rewarded video rewarded";
    case AdEventKind::RewardedClosed:
        return "rewarded video closed";
    case AdEventKind::RewardedShowFailed:
        return "rewarded video show failed";
    case AdEventKind::RewardedClicked:
        return "rewarded video clicked";
    case AdEventKind::InterstitialReady:
        return "interstitial ready";
    case AdEventKind::InterstitialLoadFailed:
        return "interstitial load failed";
    case AdEventKind::InterstitialOpened:
        return "interstitial opened";
    case AdEventKind::InterstitialShowSucceeded:
        return "interstitial show succeeded";
    case AdEventKind::InterstitialShowFailed:
        return "interstitial show failed";
    case AdEventKind::InterstitialClicked:
        return "interstitial clicked";
    case AdEventKind::InterstitialClosed:
        return "interstitial closed";
    }
    return "?";
}

// --- AdvertisingProvider ---------------------------------------------------

bool AdvertisingProvider::isValidAppKey(std::string_view key) {
    // The length must be exactly 9, and upper-case A to F is refused.
    return key.size() == 9 && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The key is checked first, so a malformed one returns false even when the service already runs. A
// repeated start with a well-formed key returns true but does not run onStart() again.
bool AdvertisingProvider::start(std::string_view appKey) {
    if (!isValidAppKey(appKey)) {
        logError("advertising: not started: the application key '" + std::string(appKey) +
                 "' is not 9 lower-case hexadecimal characters");
        return false;
    }
    if (m_started) {
        logWarning("advertising: already started");
        return true;
    }
    // Set before onStart(), so that code run from there already finds the service started.
    m_started = true;
    log("advertising: started");
    onStart();
    return true;
}

// Ids count upwards and are not handed out again after unlisten(), so an old id cannot remove a
// newer listener. This form has no owner and lasts until unlisten().
AdListenerId AdvertisingProvider::listen(AdCallback callback) {
    m_listeners.push_back({m_nextId, false, RefBase(), std::move(callback), false});
    return m_nextId++;
}

// Marked as owned, so delivery checks the owner before each call and drops the entry once the
// owner is gone.
AdListenerId AdvertisingProvider::listen(Object* owner, AdCallback callback) {
    m_listeners.push_back({m_nextId, true, RefBase(owner), std::move(callback), false});
    return m_nextId++;
}

// Marks first and erases only outside a delivery, because the delivery loop walks the list by
// index. A listener removed by a callback is skipped from then on, even for the event being
// delivered. An unknown id changes nothing.
void AdvertisingProvider::unlisten(AdListenerId id) {
    for (Listener& l : m_listeners) {
        if (l.id == id) {
            l.removed = true;
        }
    }
    if (m_delivering == 0) {
        std::erase_if(m_listeners, [](const Listener& l) { return l.removed; });
    }
}

namespace {

// An owner marked for destruction still exists until the end of its frame,
// but gets no further steps; it hears no notifications either.
bool ownerLeaving(Object* owner) {
    // The owner may be a game object or a component, which leaves together with its object. Owners
    // of other types count as staying.
    if (auto* object = dynamic_cast<GameObject*>(owner)) {
        return object->destroyPending();
    }
    if (auto* component = dynamic_cast<Component*>(owner)) {
        return component->gameObject().destroyPending();
    }
    return false;
}

} // namespace

void AdvertisingProvider::post(AdEvent event) {
    m_queue.push_back(std::move(event));
}

void AdvertisingProvider::deliverNotifications() {
    // What listeners cause now is delivered next frame, never from inside
    // this loop or inside the operation they called.
    std::vector<AdEvent> batch;
    batch.swap(m_queue);
    // A counter and not a flag: if a callback calls this method again, the inner run must not
    // erase entries while the outer loop still indexes them. The outermost run cleans up.
    ++m_delivering;
    for (const AdEvent& e : batch) {
        // By index: a listener may add listeners (heard from the next event).
        const std::size_t count = m_listeners.size();
        // The list can grow during this loop but not shrink, since erasing waits until the end, so
        // indexes below count stay valid.
        for (std::size_t i = 0; i < count; ++i) {
            if (m_listeners[i].removed) {
                continue;
            }
            if (m_listeners[i].owned) {
                Object* owner = m_listeners[i].owner.object();
                if (!owner) {
                    // Found gone here, the owner needs no unlisten() of its own; the entry is
                    // erased after the batch.
                    m_listeners[i].removed = true;
                    continue;
                }
                // Skipped but not marked as removed; the branch above does that once the owner no
                // longer exists.
                if (ownerLeaving(owner)) {
                    continue;
                }
            }
            // A copy: the callback may add listeners and move the list.
            AdCallback callback = m_listeners[i].callback;
            callback(e);
        }
    }
    --m_delivering;
    if (m_delivering == 0) {
        std::erase_if(m_listeners, [](const Listener& l) { return l.removed; });
    }
}

// --- DevelopmentAdvertising ------------------------------------------------

void DevelopmentAdvertising::validateIntegration() {
    log("advertising: development provider, nothing to check");
}

void DevelopmentAdvertising::loadBanner() {
    post(AdEvent{AdEventKind::BannerLoaded});
}

// The complete run, reward included, is queued in one go and reaches listeners in this order at
// the next delivery. The placement is copied because the events outlive the caller's string view.
void DevelopmentAdvertising::showRewardedVideo(std::string_view placement) {
    const std::string p(placement);
    for (AdEventKind k :
         {AdEventKind::RewardedOpened, AdEventKind::RewardedStarted, AdEventKind::RewardedEnded,
          AdEventKind::Rewarded, AdEventKind::RewardedClosed}) {
        post(AdEvent{k, "", false, p});
    }
}

void DevelopmentAdvertising::showInterstitial() {
    post(AdEvent{AdEventKind::InterstitialOpened});
    post(AdEvent{AdEventKind::InterstitialShowSucceeded});
    post(AdEvent{AdEventKind::InterstitialClosed});
}

void DevelopmentAdvertising::loadInterstitial() {
    post(AdEvent{AdEventKind::InterstitialReady});
}

void DevelopmentAdvertising::loadDemandOnlyRewardedVideo(std::string_view instance) {
    post(AdEvent{AdEventKind::RewardedLoaded, std::string(instance)});
}

// Unlike showRewardedVideo(), this sends no started or ended event, and the placement is the
// default one.
void DevelopmentAdvertising::showDemandOnlyRewardedVideo(std::string_view instance) {
    const std::string i(instance);
    for (AdEventKind k :
         {AdEventKind::RewardedOpened, AdEventKind::Rewarded, AdEventKind::RewardedClosed}) {
        post(AdEvent{k, i, false, defaultPlacement});
    }
}

void DevelopmentAdvertising::loadDemandOnlyInterstitial(std::string_view instance) {
    post(AdEvent{AdEventKind::InterstitialReady, std::string(instance)});
}

void DevelopmentAdvertising::showDemandOnlyInterstitial(std::string_view instance) {
    post(AdEvent{AdEventKind::InterstitialOpened, std::string(instance)});
    post(AdEvent{AdEventKind::InterstitialClosed, std::string(instance)});
}

// --- FakeAdvertising -------------------------------------------------------

void FakeAdvertising::setPaused(bool p) {
    paused = p;
    calls.emplace_back(p ? "pause" : "resume");
}

// Only noted; the answer comes when the test calls bannerLoads().
void FakeAdvertising::loadBanner() {
    calls.emplace_back("loadBanner");
}

void FakeAdvertising::postShowFailure(AdEvent e, const char* nothingToShow) {
    // A failure the test asked for carries its code; otherwise nothing was there.
    e.errorCode = m_failNextShow ? m_failCode : 509;
    e.errorDescription = m_failNextShow ? m_failDescription : nothingToShow;
    // The requested failure is used up by one show of either family, so the next show is judged by
    // availability again.
    m_failNextShow = false;
    post(std::move(e));
}

void FakeAdvertising::showRewardedVideo(std::string_view placement) {
    calls.push_back("showRewardedVideo " + std::string(placement));
    const std::string p(placement);
    // A requested failure wins over everything else and leaves an available video available. A
    // show while another ad is up fails and does not disturb that ad.
    if (m_failNextShow || !m_rewardedAvailable || m_showing != Showing::None) {
        postShowFailure(AdEvent{AdEventKind::RewardedShowFailed, "", false, p}, "no video to show");
        return;
    }
    m_showing = Showing::Video;
    m_videoEnded = false;
    // Kept for finishVideo() and close(), whose events must name the same placement.
    m_placement = p;
    // Showing uses the video up; the test must call setRewardedAvailable(true) before another can
    // show. The flag is set directly so that its event falls between opened and started.
    m_rewardedAvailable = false;
    post(AdEvent{AdEventKind::RewardedOpened, "", false, p});
    post(AdEvent{AdEventKind::RewardedAvailabilityChanged, "", false});
    post(AdEvent{AdEventKind::RewardedStarted, "", false, p});
}

void FakeAdvertising::showInterstitial() {
    calls.emplace_back("showInterstitial");
    // The same conditions as for a video; a successful show uses up the readiness.
    if (m_failNextShow || !m_interstitialReady || m_showing != Showing::None) {
        postShowFailure(AdEvent{AdEventKind::InterstitialShowFailed}, "no interstitial to show");
        return;
    }
    m_showing = Showing::Interstitial;
    m_interstitialReady = false;
    post(AdEvent{AdEventKind::InterstitialOpened});
    post(AdEvent{AdEventKind::InterstitialShowSucceeded});
}

// The four demand-only calls are written to the log of calls and post nothing, so a test that
// needs their events has to supply them itself.
void FakeAdvertising::loadDemandOnlyRewardedVideo(std::string_view instance) {
    calls.push_back("loadDemandOnlyRewardedVideo " + std::string(instance));
}
void FakeAdvertising::showDemandOnlyRewardedVideo(std::string_view instance) {
    calls.push_back("showDemandOnlyRewardedVideo " + std::string(instance));
}
void FakeAdvertising::loadDemandOnlyInterstitial(std::string_view instance) {
    calls.push_back("loadDemandOnlyInterstitial " + std::string(instance));
}
void FakeAdvertising::showDemandOnlyInterstitial(std::string_view instance) {
    calls.push_back("showDemandOnlyInterstitial " + std::string(instance));
}

void FakeAdvertising::setRewardedAvailable(bool available) {
    // Posts on a change only; setting the same value twice gives one event.
    if (available != m_rewardedAvailable) {
        m_rewardedAvailable = available;
        post(AdEvent{AdEventKind::RewardedAvailabilityChanged, "", available});
    }
}

void FakeAdvertising::failNextShow(int code, std::string description) {
    m_failNextShow = true;
    m_failCode = code;
    m_failDescription = std::move(description);
}

// Plays the video to its end, once: a second call, or one with no video up, does nothing. The ad
// stays up until close().
void FakeAdvertising::finishVideo() {
    if (m_showing != Showing::Video || m_videoEnded) {
        return;
    }
    m_videoEnded = true;
    post(AdEvent{AdEventKind::RewardedEnded, "", false, m_placement});
    post(AdEvent{AdEventKind::Rewarded, "", false, m_placement});
}

// Has no minimum time. Closing a video before finishVideo() posts the closing without a reward;
// with nothing up it posts nothing.
void FakeAdvertising::close() {
    if (m_showing == Showing::Video) {
        post(AdEvent{AdEventKind::RewardedClosed, "", false, m_placement});
    } else if (m_showing == Showing::Interstitial) {
        post(AdEvent{AdEventKind::InterstitialClosed});
    }
    m_showing = Showing::None;
}

// Posts on each call, even if an interstitial was ready already.
void FakeAdvertising::setInterstitialReady() {
    m_interstitialReady = true;
    post(AdEvent{AdEventKind::InterstitialReady});
}

void FakeAdvertising::failInterstitialLoad(int code, std::string description) {
    // A failed load also takes away an interstitial that was ready.
    m_interstitialReady = false;
    AdEvent e{AdEventKind::InterstitialLoadFailed};
    e.errorCode = code;
    e.errorDescription = std::move(description);
    post(std::move(e));
}

void FakeAdvertising::bannerLoads(bool ok) {
    AdEvent e{ok ? AdEventKind::BannerLoaded : AdEventKind::BannerLoadFailed};
    if (!ok) {
        e.errorCode = 606;
        e.errorDescription = "no fill";
    }
    post(std::move(e));
}

// --- OfflineAdvertising ----------------------------------------------------

namespace {

// An unset or empty setting gives the fallback silently; a malformed one also logs a warning.
float settingFloat(const Runtime& rt, const char* key, float fallback) {
    const std::string text = rt.setting(key);
    if (text.empty()) {
        return fallback;
    }
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // The whole text must be a number: "5s" is refused because parsing stops at the s. Writing the
    // test as !(v >= 0) refuses NaN along with negative values.
    if (end == text.c_str() || *end != '\0' || !(v >= 0.f)) {
        logWarning(std::string("advertising: setting ") + key + " = '" + text +
                   "' is not a number of 0 or more; using the default");
        return fallback;
    }
    return v;
}

bool settingBool(const Runtime& rt, const char* key) {
    // Only the exact text "true" switches a setting on; "1" or "True" leave it off.
    return rt.setting(key) == "true";
}

} // namespace

OfflineAdSettings OfflineAdSettings::fromRuntime(const Runtime& rt) {
    OfflineAdSettings s;
    // Each fallback is the value the new struct already holds, so defaults live in one place. The
    // rate is capped: "1.5" becomes 1.
    s.fillRate = std::min(1.f, settingFloat(rt, "ads_fill_rate", s.fillRate));
    s.loadDelay = settingFloat(rt, "ads_load_delay", s.loadDelay);
    s.videoSeconds = settingFloat(rt, "ads_video_seconds", s.videoSeconds);
    s.interstitialSeconds = settingFloat(rt, "ads_interstitial_seconds", s.interstitialSeconds);
    s.autoCloseSeconds = settingFloat(rt, "ads_auto_close_seconds", s.autoCloseSeconds);
    s.noFill = settingBool(rt, "ads_no_fill");
    s.failShow = settingBool(rt, "ads_fail_show");
    return s;
}

OfflineAdvertising::OfflineAdvertising(Time& time, Random& random, OfflineAdSettings settings)
    : m_time(time), m_random(random), m_settings(settings) {
    // The main slots, without an instance name, exist from the start; demand-only slots are added
    // when first asked for.
    m_slots.emplace_back(Kind::Rewarded, "");
    m_slots.emplace_back(Kind::Interstitial, "");
    m_slots.emplace_back(Kind::Banner, "");
}

void OfflineAdvertising::validateIntegration() {
    log("advertising: offline provider: fill " + std::to_string(m_settings.fillRate) +
        ", load delay " + std::to_string(m_settings.loadDelay) + " s, video " +
        std::to_string(m_settings.videoSeconds) + " s, interstitial " +
        std::to_string(m_settings.interstitialSeconds) + " s" +
        (m_settings.noFill ? ", no fill" : "") + (m_settings.failShow ? ", failing shows" : ""));
}

// Finds the slot for this pair or adds it, so an instance needs no registration. Kind is part of
// the key: a video and an interstitial of the same name are separate.
OfflineAdvertising::Slot& OfflineAdvertising::slot(Kind kind, std::string_view instance) {
    for (Slot& s : m_slots) {
        if (s.kind == kind && s.instance == instance) {
            return s;
        }
    }
    m_slots.emplace_back(kind, std::string(instance));
    return m_slots.back();
}

const OfflineAdvertising::Slot& OfflineAdvertising::slot(Kind kind,
                                                         std::string_view instance) const {
    // A const lookup cannot add a slot, so unknown pairs share this blank one.
    static const Slot none(Kind::Banner, "");
    for (const Slot& s : m_slots) {
        if (s.kind == kind && s.instance == instance) {
            return s;
        }
    }
    return none;
}

void OfflineAdvertising::loadBanner() {
    load(Kind::Banner, "");
}

// Demand-only and main ads share load() and show() and differ in the instance name. They also
// share m_showing, so one full-screen ad is up at a time across both.
void OfflineAdvertising::loadDemandOnlyRewardedVideo(std::string_view instance) {
    load(Kind::Rewarded, instance);
}
void OfflineAdvertising::showDemandOnlyRewardedVideo(std::string_view instance) {
    show(Kind::Rewarded, instance, defaultPlacement);
}
void OfflineAdvertising::loadDemandOnlyInterstitial(std::string_view instance) {
    load(Kind::Interstitial, instance);
}
void OfflineAdvertising::showDemandOnlyInterstitial(std::string_view instance) {
    show(Kind::Interstitial, instance, "");
}
void OfflineAdvertising::showRewardedVideo(std::string_view placement) {
    show(Kind::Rewarded, "", placement);
}

void OfflineAdvertising::load(Kind kind, std::string_view instance) {
    Slot& s = slot(kind, instance);
    // A repeated request neither restarts the delay nor loads a second ad. A banner that has
    // loaded stays ready, so later banner requests end here too.
    if (s.ready || s.loading) {
        return;
    }
    if (!started()) {
        // Scripts may ask before the one that starts the service has run;
        // the request is kept until then, as a real service would.
        s.pendingStart = true;
        return;
    }
    // The answer comes from advance(), even with a delay of 0, so load() itself posts nothing.
    s.loading = true;
    s.loadLeft = m_settings.loadDelay;
}

// Called by start(). Starts the loads that were asked for earlier; their delay counts from now,
// not from the request. Slots nobody asked for stay idle.
void OfflineAdvertising::onStart() {
    for (Slot& s : m_slots) {
        if (s.pendingStart) {
            s.pendingStart = false;
            s.loading = true;
            s.loadLeft = m_settings.loadDelay;
        }
    }
}

// Builds an event from the current show, so finishShow() must call it before it clears those
// fields. An interstitial's event has no placement set here.
AdEvent OfflineAdvertising::event(AdEventKind kind) const {
    AdEvent e{kind, m_showInstance};
    if (m_showing == Showing::RewardedVideo) {
        e.placement = m_showPlacement;
    }
    return e;
}

void OfflineAdvertising::loadAnswered(Slot& s) {
    // noFill beats any rate, and a rate of 1 fills without drawing a random number. Below that a
    // draw decides: with 0.25, a draw of 0.2 fills and 0.25 does not.
    const bool filled = !m_settings.noFill &&
                        (m_settings.fillRate >= 1.f || m_random.value() < m_settings.fillRate);
    // Cleared first, because the retry below sets it again.
    s.loading = false;
    const bool main = s.instance.empty();
    if (filled) {
        s.ready = true;
        switch (s.kind) {
        case Kind::Rewarded:
            // The main video reports that it became available; a named instance reports its own
            // load.
            post(main ? AdEvent{AdEventKind::RewardedAvailabilityChanged, "", true}
                      : AdEvent{AdEventKind::RewardedLoaded, s.instance});
            break;
        case Kind::Interstitial:
            post(AdEvent{AdEventKind::InterstitialReady, s.instance});
            break;
        case Kind::Banner:
            // A banner has no separate show step: a filled load puts it on screen through view().
            m_bannerShown = true;
            post(AdEvent{AdEventKind::BannerLoaded});
            break;
        }
        return;
    }
    // Starts out as a banner failure; the other kinds replace the kind below.
    AdEvent failed{AdEventKind::BannerLoadFailed, s.instance};
    failed.errorCode = 509;
    failed.errorDescription = "no fill";
    switch (s.kind) {
    case Kind::Rewarded:
        if (main) {
            // The main video family loads by itself: try again, report nothing
            // (availability has not changed).
            log("advertising: no rewarded video filled; trying again");
            // The retry waits a full delay and is answered by a later advance(), so even a delay
            // of 0 gives one attempt per step and no endless loop. With noFill set it goes on step
            // after step.
            s.loading = true;
            s.loadLeft = m_settings.loadDelay;
            return;
        }
        failed.kind = AdEventKind::RewardedLoadFailed;
        break;
    case Kind::Interstitial:
        failed.kind = AdEventKind::InterstitialLoadFailed;
        break;
    case Kind::Banner:
        break;
    }
    post(std::move(failed));
}

// Reached from show() alone, which gets videos and interstitials, so everything that is not a
// video is reported as an interstitial.
void OfflineAdvertising::showFailed(Kind kind, std::string_view instance, int code,
                                    std::string description) {
    AdEvent e{kind == Kind::Rewarded ? AdEventKind::RewardedShowFailed
                                     : AdEventKind::InterstitialShowFailed,
              std::string(instance)};
    e.errorCode = code;
    e.errorDescription = std::move(description);
    post(std::move(e));
}

// The first check that fails decides the code. An ad that is loaded while another is up therefore
// reports 510 and stays loaded for a later try.
void OfflineAdvertising::show(Kind kind, std::string_view instance, std::string_view placement) {
    Slot& s = slot(kind, instance);
    if (!started()) {
        showFailed(kind, instance, 508, "the service has not started");
        return;
    }
    if (m_showing != Showing::None) {
        showFailed(kind, instance, 510, "another ad is showing");
        return;
    }
    if (!s.ready) {
        showFailed(kind, instance, 509, "no ad loaded");
        return;
    }
    if (m_settings.failShow) {
        // Nothing was shown, so what was loaded stays loaded.
        showFailed(kind, instance, 520, "show failed (ads_fail_show)");
        return;
    }
    // Used up when it opens, not when it closes, so leaving early does not bring it back.
    s.ready = false;
    m_showing = kind == Kind::Rewarded ? Showing::RewardedVideo : Showing::Interstitial;
    m_showInstance = std::string(instance);
    m_showPlacement = std::string(placement);
    m_shownFor = 0.f;
    m_closableFor = 0.f;
    m_videoEnded = false;
    // The game stands still behind a full-screen ad.
    m_savedTimeScale = m_time.timeScale;
    m_time.timeScale = 0.f;
    if (m_showing == Showing::RewardedVideo) {
        post(event(AdEventKind::RewardedOpened));
        // Availability belongs to the main video only; named instances do not report it.
        if (m_showInstance.empty()) {
            post(AdEvent{AdEventKind::RewardedAvailabilityChanged, "", false});
        }
        post(event(AdEventKind::RewardedStarted));
    } else {
        post(event(AdEventKind::InterstitialOpened));
        post(event(AdEventKind::InterstitialShowSucceeded));
    }
}

// The caller passes the time that has gone by. It must not be scaled by the game's time, which
// stands at 0 during an ad and would hold the countdown. While paused, loads and shows both wait.
void OfflineAdvertising::advance(float seconds) {
    if (m_paused || seconds <= 0.f) {
        return;
    }
    // Loads go on behind a showing ad. A slot is answered at most once per step and surplus time
    // is dropped: with a delay of 1, a step of 2.5 gives one answer.
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot& s = m_slots[i];
        if (s.loading) {
            s.loadLeft -= seconds;
            if (s.loadLeft <= 0.f) {
                loadAnswered(s);
            }
        }
    }
    if (m_showing == Showing::None) {
        return;
    }
    m_shownFor += seconds;
    // m_videoEnded makes this happen once per show. With 10 seconds of video and steps of 4, the
    // reward comes at the third step, when 12 have passed.
    if (m_showing == Showing::RewardedVideo && !m_videoEnded &&
        m_shownFor >= m_settings.videoSeconds) {
        m_videoEnded = true;
        post(event(AdEventKind::RewardedEnded));
        post(event(AdEventKind::Rewarded));
    }
    // Stricter than view(), which lets the player close a video at any time: the automatic close
    // waits until the reward has been posted.
    const bool closable = m_showing == Showing::RewardedVideo
                              ? m_videoEnded
                              : m_shownFor >= m_settings.interstitialSeconds;
    if (closable) {
        // Time after the end of the video or the interstitial's minimum, so
        // a headless run without an overlay is not held forever.
        m_closableFor += seconds;
        // The step that reaches the end counts in full. With a minimum of 5, an automatic close
        // after 2 and steps of 1, the interstitial closes at 6. A setting of 0 turns this off.
        if (m_settings.autoCloseSeconds > 0.f && m_closableFor >= m_settings.autoCloseSeconds) {
            close();
        }
    }
}

// A copy of the state for drawing. The time left stops at 0: 30 seconds of video with 12.5 shown
// gives 17.5, which the overlay writes as "18 s".
OfflineAdvertising::View OfflineAdvertising::view() const {
    View v;
    v.showing = m_showing;
    v.instance = m_showInstance;
    v.placement = m_showing == Showing::RewardedVideo ? m_showPlacement : "";
    v.bannerShown = m_bannerShown;
    v.videoEnded = m_videoEnded;
    if (m_showing == Showing::RewardedVideo) {
        v.secondsLeft = std::max(0.f, m_settings.videoSeconds - m_shownFor);
        v.canClose = true;
    } else if (m_showing == Showing::Interstitial) {
        v.secondsLeft = std::max(0.f, m_settings.interstitialSeconds - m_shownFor);
        v.canClose = m_shownFor >= m_settings.interstitialSeconds;
    }
    return v;
}

// Returns whether an ad was closed. The rule must agree with canClose in view(), or a close
// control would be offered that does nothing.
bool OfflineAdvertising::close() {
    if (m_showing == Showing::None) {
        return false;
    }
    if (m_showing == Showing::Interstitial && m_shownFor < m_settings.interstitialSeconds) {
        return false;
    }
    finishShow();
    return true;
}

void OfflineAdvertising::finishShow() {
    const bool video = m_showing == Showing::RewardedVideo;
    // Posted before the fields are cleared, since event() reads the kind, instance and placement
    // from them. After an early close this event comes without ended or rewarded before it.
    post(event(video ? AdEventKind::RewardedClosed : AdEventKind::InterstitialClosed));
    m_time.timeScale = m_savedTimeScale;
    // Copied because the member is cleared before the reload below is decided.
    const std::string instance = m_showInstance;
    m_showing = Showing::None;
    m_showInstance.clear();
    m_showPlacement.clear();
    // show() has already cleared the slot's ready flag, so load() does not turn this request away.
    // A named instance gets no reload and must be asked for again.
    if (video && instance.empty()) {
        // The next video loads by itself, also after an early close that
        // earned nothing (the game asks only after a reward).
        load(Kind::Rewarded, "");
    }
}

} // namespace engine
