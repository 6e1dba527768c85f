#pragma once
// Input replays: the events of a play session by frame, as text, so that a
// session can be played again exactly (--record and --replay). The format is
// described in docs/replay.md; in short, one event a line:
//
//   # a comment            (a line whose first word starts with '#')
//   12 key down W
//   61 mouse move 640 360
//   61 mouse down left
//   70 touch down 0 400 300
//   80 touch up 0
//   90 axis Horizontal 0.5
//
// The parser is strict: a line it cannot read is an error naming the line,
// never skipped. Frame numbers never go down.
#include "engine/input/input_events.h"

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ReplayEntry {
    long long frame = 0;
    InputEvent event;
    bool operator==(const ReplayEntry&) const = default;
};
using Replay = std::vector<ReplayEntry>;

// Far above any session played by hand; what is larger is not a replay, and
// reading it whole could exhaust memory.
inline constexpr std::size_t kMaxReplayBytes = 64u << 20;
inline constexpr std::size_t kMaxReplayLineBytes = 4096;

// On failure error reads "line N: what is wrong" and out is left empty.
bool parseReplay(std::string_view text, Replay& out, std::string& error);
// As parseReplay, with the file's name in front of the error. Only a regular
// file (or a link to one) of at most kMaxReplayBytes is read.
bool loadReplay(const std::filesystem::path& file, Replay& out, std::string& error);

// Whether an event can be written: a key other than None, names that are one
// word. Everything a platform source reports is.
bool replayable(const InputEvent& event);
// One line of the format, without the line break. Floats are written in their
// shortest form that reads back to the same value.
std::string formatReplayLine(long long frame, const InputEvent& event);

// Writes events as they are polled, a frame at a time, and flushes after each
// frame that had any, so that a killed session keeps what it recorded. A
// write that fails (a full disk) is reported once, naming the file, and ends
// the recording; the session goes on.
class ReplayRecorder {
public:
    explicit ReplayRecorder(std::ostream& out, std::string name = "the recording");
    void record(long long frame, const InputEvents& events);
    bool failed() const { return m_failed; }

private:
    void flush();

    std::ostream& m_out;
    std::string m_name;
    bool m_warnedUnwritable = false;
    bool m_failed = false;
};

// Plays a replay: each poll gives the events of that frame (and any of
// earlier frames that were not polled).
class ReplayInput : public InputSource {
public:
    explicit ReplayInput(Replay replay) : m_replay(std::move(replay)) {}
    void poll(InputEvents& out, long long frame) override;
    bool finished() const { return m_next >= m_replay.size(); }
    // The frame of the last event; -1 for an empty replay.
    long long lastFrame() const { return m_replay.empty() ? -1 : m_replay.back().frame; }

private:
    Replay m_replay;
    std::size_t m_next = 0;
};

} // namespace engine
