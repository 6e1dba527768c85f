#include "services/AnalyticsFunc.h"

#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/services/analytics.h"
#include "engine/store/save_store.h"

engine::Ref<AnalyticsFunc> AnalyticsFunc::instance;

void AnalyticsFunc::afterAwake() {
    // Not taken by a copy that its own creation removes (the engine skips those).
    instance = this;
}

void AnalyticsFunc::LogEvent(const std::string& name) {
    const std::string key = "event_" + name;
    if (engine::store().hasKey(key)) {
        return;
    }
    LogEventReusable(name);
    // Marked as sent whether or not it arrived: sending is fire and forget.
    engine::store().setInt(key, 1);
}

void AnalyticsFunc::LogEventReusable(const std::string& name) {
    if (engine::AnalyticsProvider* provider = engine::runtime().services.analytics) {
        provider->logEvent(name);
    }
}
