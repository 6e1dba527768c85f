#include "rewards/TimerSystem.h"

#include "engine/log.h"
#include "engine/scene/runtime.h"
#include "engine/text/text.h"

#include <algorithm>

engine::Ref<TimerSystem> TimerSystem::instance;

namespace {
// The dates whose text reads back: a moved end time is kept between them.
constexpr engine::LocalDateTime kEarliest{1, 1, 1, 0, 0, 0};
constexpr engine::LocalDateTime kLatest{9999, 12, 31, 23, 59, 59};

std::string twoDigits(int n) {
    // By value, so a negative part gets the "0" too ("0-5"); users show only
    // running waits.
    std::string text = n <= 9 ? "0" : "";
    text += engine::text::formatInt(n);
    return text;
}
} // namespace

void TimerSystem::afterAwake() {
    // Not taken by a copy that its own creation removes (the engine skips those).
    instance = this;
}

engine::LocalDateTime TimerSystem::readEnd(std::string_view end) {
    // Countdowns read the same few texts every frame, and a culture's date
    // parse is dear: remember each text's reading while the culture stays.
    const std::string& culture = engine::text::culture();
    if (culture != m_readCulture || m_read.size() >= kReadMemory) {
        m_read.clear();
        m_readCulture = culture;
    }
    auto it = m_read.find(end);
    if (it == m_read.end()) {
        it = m_read.emplace(std::string(end), engine::text::parseDateTime(end)).first;
        if (!it->second) {
            engine::logWarning("end time \"" + it->first + "\" does not read in " + culture +
                               "; the wait counts as over");
        }
    }
    return it->second.value_or(kEarliest);
}

bool TimerSystem::CheckExitTimer(std::string_view end) {
    if (end.empty()) {
        return true;
    }
    return CheckTimeLeft(end).totalSeconds < 0;
}

TimeSpan TimerSystem::CheckTimeLeft(std::string_view end) {
    return {readEnd(end).toSeconds() - engine::clock().now().toSeconds()};
}

std::string TimerSystem::AddTime(std::string_view end, int day, int hour, int min, int sec) {
    // 64-bit sums: even int-sized amounts of days stay far from overflow.
    const std::int64_t moved = readEnd(end).toSeconds() + std::int64_t{day} * 86400 +
                               std::int64_t{hour} * 3600 + std::int64_t{min} * 60 + sec;
    const std::int64_t kept = std::clamp(moved, kEarliest.toSeconds(), kLatest.toSeconds());
    const std::string text = engine::text::formatDateTime(engine::LocalDateTime::fromSeconds(kept));
    engine::log(text);
    return text;
}

std::string TimerSystem::CheckTimeLeftString(std::string_view end) {
    const TimeSpan left = CheckTimeLeft(end);
    return twoDigits(left.hours()) + ":" + twoDigits(left.minutes()) + ":" +
           twoDigits(left.seconds());
}
