#pragma once
// Analytics: events by name, fire and forget.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Clock;

class AnalyticsProvider {
public:
    virtual ~AnalyticsProvider() = default;
    virtual void logEvent(std::string_view name) = 0;
};

// Desktop provider: one JSON line per event, {"time": "...", "event": "..."},
// appended to a file (events.jsonl in the save folder). A write that fails is
// logged and dropped; the game never waits on it.
class JsonLinesAnalytics : public AnalyticsProvider {
public:
    JsonLinesAnalytics(std::filesystem::path file, const Clock& clock);
    ~JsonLinesAnalytics() override;
    JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
    JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;
    void logEvent(std::string_view name) override;

private:
    std::filesystem::path m_file;
    const Clock& m_clock;
    std::FILE* m_out = nullptr;
    bool m_reportedFailure = false;
};

// Keeps the events; for tests.
class RecordingAnalytics : public AnalyticsProvider {
public:
    void logEvent(std::string_view name) override { events.emplace_back(name); }
    int count(std::string_view name) const;
    std::vector<std::string> events;
};

} // namespace engine
