#include "services/ShowInterstitialScript.h"

#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/services/ad_overlay.h"
#include "engine/services/advertising.h"
#include "engine/ui/canvas.h"
#include "services/MyAppStart.h"

#include <string>

engine::Ref<ShowInterstitialScript> ShowInterstitialScript::instance;

namespace {

constexpr int kPanelFrom = 3; // seconds left when the countdown panel shows

bool isAdLayer(const engine::Canvas& canvas) {
    const engine::GameObject* parent = canvas.gameObject().parent();
    const engine::AdOverlay* overlay = parent ? parent->getComponent<engine::AdOverlay>() : nullptr;
    return overlay && overlay->layer() == &canvas;
}

// A panel of the game that holds the screen (death, settings, stage); the
// layer that draws the ads is none of them.
bool gamePanelUp(const engine::Scene& scene) {
    for (const engine::Canvas* c : engine::Canvas::roots(scene)) {
        if (c->modal && !c->gameObject().destroyPending() && !isAdLayer(*c)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool ShowInterstitialScript::heldBack() const {
    return m_videoUp || gamePanelUp(engine::scene());
}

void ShowInterstitialScript::afterAwake() {
    // Not taken by a copy that its own creation removes (the engine skips those).
    instance = this;
}

engine::AdvertisingProvider* ShowInterstitialScript::service() {
    return adService(m_missingLogged, "ShowInterstitialScript", "no interstitials");
}

bool ShowInterstitialScript::ready() {
    engine::AdvertisingProvider* ads = service();
    return ads && ads->isInterstitialReady();
}

void ShowInterstitialScript::start() {
    engine::AdvertisingProvider* ads = service();
    if (!ads) {
        return;
    }
    ads->loadInterstitial();
    ads->listen(this, [this](const engine::AdEvent& e) { onAdEvent(e); });
}

void ShowInterstitialScript::update() {
    // Scaled frame time: nothing counts while the game stands still. Nor
    // while a panel or a video holds the screen, so that the announced last
    // seconds are always seen before the ad.
    const bool held = heldBack();
    if (!held && ready() && adTutorialStep() >= kFirstAdStep) {
        timer += engine::time().deltaTime;
        if (timer >= 1.f) {
            sec -= 1;
            timer = 0.f;
        }
    }

    engine::GameObject* label = timerText ? &timerText->gameObject() : nullptr;
    engine::GameObject* panel = label && label->parent() ? label->parent()->parent() : nullptr;
    if (sec <= kPanelFrom) {
        engine::setShown(panel, true);
        if (timerText) {
            timerText->text = "Display ADS in " + std::to_string(sec) + "...";
        }
    } else {
        engine::setShown(panel, false);
    }

    // Without a ready one the countdown waits at 0 or below, panel showing.
    if (sec <= 0 && !held && ready()) {
        sec = kCycleSeconds;
        ShowInterstitialButtonClicked();
    }
}

void ShowInterstitialScript::ShowInterstitialButtonClicked() {
    engine::AdvertisingProvider* ads = service();
    if (heldBack()) {
        engine::log("ads: interstitial held back while a panel or a video is up");
    } else if (ads && ads->isInterstitialReady()) {
        ads->showInterstitial();
    } else {
        engine::log("ads: no interstitial ready to show");
    }
}

void ShowInterstitialScript::LoadInterstitialButtonClicked() {
    if (engine::AdvertisingProvider* ads = service()) {
        ads->loadInterstitial();
    }
}

void ShowInterstitialScript::LoadDemandOnlyInterstitial() {
    if (engine::AdvertisingProvider* ads = service()) {
        ads->loadDemandOnlyInterstitial(kDemandOnlyInstance);
    }
}

void ShowInterstitialScript::ShowDemandOnlyInterstitial() {
    if (engine::AdvertisingProvider* ads = service()) {
        ads->showDemandOnlyInterstitial(kDemandOnlyInstance);
    }
}

void ShowInterstitialScript::onAdEvent(const engine::AdEvent& e) {
    if (e.kind == engine::AdEventKind::RewardedOpened) {
        m_videoUp = true;
    } else if (e.kind == engine::AdEventKind::RewardedClosed) {
        m_videoUp = false;
    }
    if (engine::adEventFamily(e.kind) != engine::AdFamily::Interstitial) {
        return;
    }
    engine::log(adEventLogLine(e));
    if (e.kind == engine::AdEventKind::InterstitialClosed && e.instance.empty()) {
        LoadInterstitialButtonClicked();
    }
}
