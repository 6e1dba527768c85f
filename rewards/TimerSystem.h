#pragma once
// Waits that run on the device's wall clock, so that they go on while the game
// is closed. A wait is stored as the text of its end time: the local date and
// time in the culture's general date-and-time form, "" meaning no wait. This
// service answers whether a wait is over, how long is left, moves end times
// and shows the time left.
#include "engine/clock.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// A signed span of whole seconds. Every component carries the span's sign and
// is cut toward zero: -90 s is 0 days, 0 h, -1 min, -30 s.
struct TimeSpan {
    std::int64_t totalSeconds = 0;

    std::int64_t days() const { return totalSeconds / 86400; }
    int hours() const { return static_cast<int>(totalSeconds / 3600 % 24); }
    int minutes() const { return static_cast<int>(totalSeconds / 60 % 60); }
    int seconds() const { return static_cast<int>(totalSeconds % 60); }
};

class TimerSystem : public engine::Script<TimerSystem> {
public:
    static engine::Ref<TimerSystem> instance;

    void afterAwake() override;

    // True when the wait is over: "" (no wait), an end time already passed
    // (not yet at its very second), or a text that does not read as a date.
    bool CheckExitTimer(std::string_view end);
    // End minus now. Callers test CheckExitTimer first; "" is not special here.
    TimeSpan CheckTimeLeft(std::string_view end);
    // The end time moved by the four amounts (any sign), as end-time text.
    std::string AddTime(std::string_view end, int day, int hour, int min, int sec);
    // Hours, minutes and seconds of the time left, two digits each, joined by
    // ":"; whole days are not shown (26 h 5 min reads 02:05:00).
    std::string CheckTimeLeftString(std::string_view end);

private:
    // An end time that does not read in the present culture (written before
    // the device's language changed, or damaged) reads as the earliest date
    // there is, so such a wait is long over: the player never waits forever
    // and a box that was waiting opens.
    engine::LocalDateTime readEnd(std::string_view end);

    // Each text's reading in m_readCulture; an unreadable one is logged when
    // first read, so the log hears of it once, not every frame.
    static constexpr std::size_t kReadMemory = 64;
    std::map<std::string, std::optional<engine::LocalDateTime>, std::less<>> m_read;
    std::string m_readCulture;
};
