#include "engine/services/analytics.h"

#include "engine/clock.h"
#include "engine/log.h"

#include <algorithm>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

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
        // Close-on-exec: the browser launcher must not inherit it. And a link
        // in its place is not followed: the save folder's files are ours.
        const int fd =
            ::open(m_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        m_out = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
        if (!m_out && fd >= 0) {
            ::close(fd);
        }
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
