/*
 * Starts the advertising service and later loads one banner. start configures the service, listens
 * for its events and only then starts it with the key from the settings; update waits for both
 * play time and tutorial progress before asking for the banner; pauses are passed on to the
 * service. Without a service each step is skipped.
 */
#include "services/MyAppStart.h"

#include "core/AdminConvas.h"
#include "engine/log.h"
#include "engine/scene/runtime.h"
#include "engine/services/advertising.h"
#include "engine/store/save_store.h"

namespace {

constexpr float kBannerDelay = 10.f;

} // namespace

// Optional parts appear only when filled: an event with instance "a", placement "b" and error 3
// ends in " (instance a), placement b: error 3 " and the description. A description alone is
// enough to print the error part, then with code 0.
std::string adEventLogLine(const engine::AdEvent& e) {
    std::string line = std::string("ads: ") + engine::adEventName(e.kind);
    if (!e.instance.empty()) {
        line += " (instance " + e.instance + ")";
    }
    if (!e.placement.empty()) {
        line += ", placement " + e.placement;
    }
    if (e.kind == engine::AdEventKind::RewardedAvailabilityChanged) {
        line += e.available ? ": available" : ": not available";
    }
    if (e.errorCode != 0 || !e.errorDescription.empty()) {
        line += ": error " + std::to_string(e.errorCode) + " " + e.errorDescription;
    }
    return line;
}

int adTutorialStep() {
    return engine::store().getInt("TutorialID", 0);
}

// warned belongs to the caller and is set here, so repeated calls with the same flag log the
// missing service once.
engine::AdvertisingProvider* adService(bool& warned, const char* who, const char* without) {
    engine::AdvertisingProvider* ads = engine::runtime().services.advertising;
    if (!ads && !warned) {
        warned = true;
        engine::logWarning(std::string(who) + ": no advertising service; " + without);
    }
    return ads;
}

engine::AdvertisingProvider* MyAppStart::service() {
    return adService(m_missingLogged, "MyAppStart", "no banner");
}

void MyAppStart::start() {
    engine::AdvertisingProvider* ads = service();
    if (!ads) {
        return;
    }
    // Before the start: rewards are reported from the device, not a server.
    ads->setClientSideCallbacks(true);
    engine::log("ads: advertiser id " + ads->advertiserId());
    ads->validateIntegration();
    engine::log("ads: version " + ads->version());
    // Registered before start, so that events raised while starting are heard too. Events of other
    // ad families are ignored here.
    ads->listen(this, [](const engine::AdEvent& e) {
        if (engine::adEventFamily(e.kind) == engine::AdFamily::Banner) {
            engine::log(adEventLogLine(e));
        }
    });
    ads->start(engine::runtime().setting("ads_app_key"));
}

void MyAppStart::update() {
    timer += engine::time().deltaTime;
    // The delay and the step must both be met, in either order: a player who reaches the step
    // after 60 seconds gets the request on the next update. A DevRun requests nothing but still
    // sets the flag.
    if (timer > kBannerDelay && adTutorialStep() >= kFirstAdStep && !have_baner) {
        if (!AdminConvas::DevRun()) {
            if (engine::AdvertisingProvider* ads = service()) {
                ads->loadBanner();
            }
        }
        // Once per life of this object, whether or not it loads.
        have_baner = true;
    }
}

void MyAppStart::onApplicationPause(bool paused) {
    engine::log(paused ? "ads: application paused" : "ads: application resumed");
    if (engine::AdvertisingProvider* ads = service()) {
        ads->setPaused(paused);
    }
}
