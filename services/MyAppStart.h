#pragma once
// Starts the advertising service, passes pauses on to it, and asks for the
// top banner once the tutorial has got far enough.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <string>

namespace engine {
class AdvertisingProvider;
struct AdEvent;
} // namespace engine

class MyAppStart : public engine::Script<MyAppStart> {
public:
    float timer = 0.f;       // seconds of frame time since start-up
    bool have_baner = false; // the banner has been requested

    void fields(engine::FieldVisitor& v) override {
        v.field("timer", timer);
        v.field("have_baner", have_baner);
    }
    void start() override;
    void update() override;
    void onApplicationPause(bool paused) override;

private:
    engine::AdvertisingProvider* service();
    bool m_missingLogged = false;
};

// Ads start once the tutorial has reached this step (banner and interstitials).
inline constexpr int kFirstAdStep = 3;
// The one instance of the demand-only family the game asks for.
inline constexpr const char* kDemandOnlyInstance = "0";

// One debug-log line for a notification, the same in every ad script.
std::string adEventLogLine(const engine::AdEvent& e);

// The stored tutorial step, read afresh each time.
int adTutorialStep();
// The running advertising service, or null with one warning per asker (the
// flag it keeps) naming what goes missing without it.
engine::AdvertisingProvider* adService(bool& warned, const char* who, const char* without);
