#pragma once
// Interstitials every 120 counted seconds once the tutorial has got far
// enough, announced by a countdown panel during their last seconds.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/text.h"

namespace engine {
class AdvertisingProvider;
struct AdEvent;
} // namespace engine

class ShowInterstitialScript : public engine::Script<ShowInterstitialScript> {
public:
    static constexpr int kCycleSeconds = 120;

    static engine::Ref<ShowInterstitialScript> instance;
    int sec = kCycleSeconds; // counted seconds left until the next interstitial
    float timer = 0.f;       // fraction of the current counted second
    // Its parent's parent is the countdown panel.
    engine::Ref<engine::Text> timerText;

    void fields(engine::FieldVisitor& v) override {
        v.field("sec", sec);
        v.field("timer", timer);
        v.field("timerText", timerText);
    }
    void afterAwake() override;
    void start() override;
    void update() override;

    void ShowInterstitialButtonClicked();
    void LoadInterstitialButtonClicked();

    // The per-instance family, instance "0". Nothing calls these; their
    // notifications are only logged.
    void LoadDemandOnlyInterstitial();
    void ShowDemandOnlyInterstitial();

private:
    // While a panel of the game or a rewarded video is up: no counting, no show.
    bool heldBack() const;
    engine::AdvertisingProvider* service();
    bool ready();
    void onAdEvent(const engine::AdEvent& e);

    bool m_missingLogged = false;
    bool m_videoUp = false; // between a video's opened and closed notifications
};
