#pragma once
// Named events to the analytics service: once per installation (remembered in
// the store) or every time.
#include "engine/scene/component.h"

#include <string>

class AnalyticsFunc : public engine::Script<AnalyticsFunc> {
public:
    static engine::Ref<AnalyticsFunc> instance;

    void afterAwake() override;
    void LogEvent(const std::string& name);
    void LogEventReusable(const std::string& name);
};
