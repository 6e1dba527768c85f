#include "engine/services/analytics.h"

#include "engine/clock.h"
#include "engine/log.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace engine {

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file, const Clock& clock)
    : m_file(std::move(file)), m_clock(clock) {}

JsonLinesAnalytics::~JsonLinesAnalytics() {
    if (m_out) {
        std::fclose(m_out);
    }
}

void JsonLinesAnalytics::logEvent(std::string_view name) {
    if (!m_out) {
        m_out = std::fopen(m_file.c_str(), "a");
        if (!m_out) {
            if (!m_reportedFailure) {
                logError("analytics: cannot open " + m_file.string());
                m_reportedFailure = true;
            }
            return;
        }
    }
    const LocalDateTime t = m_clock.now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    const nlohmann::json line = {{"time", stamp}, {"event", std::string(name)}};
    const std::string text = line.dump() + "\n";
    // Flushed per event: the process may be killed at any moment.
    if (std::fwrite(text.data(), 1, text.size(), m_out) != text.size() || std::fflush(m_out) != 0) {
        if (!m_reportedFailure) {
            logError("analytics: cannot write " + m_file.string());
            m_reportedFailure = true;
        }
    }
}

int RecordingAnalytics::count(std::string_view name) const {
    return static_cast<int>(std::count(events.begin(), events.end(), name));
}

} // namespace engine
