#pragma once
// The local wall clock, injectable so that tests can set the date and time.
#include <compare>
#include <cstdint>

namespace engine {

// A local (not UTC) calendar date and time, to the second.
struct LocalDateTime {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    auto operator<=>(const LocalDateTime&) const = default;

    // Seconds since 1970-01-01 00:00:00 of the same local calendar (no time
    // zone applied), so that differences and additions are plain arithmetic.
    std::int64_t toSeconds() const;
    static LocalDateTime fromSeconds(std::int64_t seconds);
    LocalDateTime addSeconds(std::int64_t seconds) const {
        return fromSeconds(toSeconds() + seconds);
    }
    bool isValid() const;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
};

// The machine's local time.
class SystemClock : public Clock {
public:
    LocalDateTime now() const override;
};

// A clock that stands still until a test moves it.
class ManualClock : public Clock {
public:
    explicit ManualClock(LocalDateTime start = {2025, 1, 1, 12, 0, 0}) : m_now(start) {}
    LocalDateTime now() const override { return m_now; }
    void set(LocalDateTime t) { m_now = t; }
    void advance(std::int64_t seconds) { m_now = m_now.addSeconds(seconds); }

private:
    LocalDateTime m_now;
};

// Another clock moved by a fixed number of seconds, for testing runs that
// pretend the device's clock is set ahead or behind. Without a base it shifts
// the machine's local time. The base is not owned and must outlive it.
class ShiftedClock : public Clock {
public:
    explicit ShiftedClock(std::int64_t offsetSeconds, const Clock* base = nullptr)
        : m_offset(offsetSeconds), m_base(base) {}
    LocalDateTime now() const override;
    std::int64_t offsetSeconds() const { return m_offset; }

private:
    std::int64_t m_offset;
    const Clock* m_base;
    SystemClock m_system;
};

} // namespace engine
