/*
 * Reads and writes input replays, a text format with one "frame event" pair a line. Loading checks
 * the file's kind and size, reads it whole, then splits each line into words that a LineReader
 * consumes in order; its first error stops the parse and is reported with the line number.
 * Recording turns each event into a line that the same parser accepts, skipping events the format
 * cannot hold. Playback walks the loaded list with an index that only moves forward, so it relies
 * on the frame order that parsing enforces.
 */
#include "engine/input/replay.h"

#include "engine/log.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <ostream>

namespace engine {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The shortest text that reads back to the same float.
std::string number(float v) {
    // 32 characters are ample for the shortest form of a float, which takes about 15 at worst.
    // to_chars ignores the locale, so the decimal point stays a point on every machine.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Splits at runs of spaces and tabs, so "5  key" gives two words and no empty one. The results are
// views into the line: the text behind it must outlive them.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) {
            ++i;
        }
        // Blanks at the end of the line leave nothing after start; this keeps them from adding an
        // empty word.
        if (i > start) {
            out.push_back(line.substr(start, i - start));
        }
    }
    return out;
}

// Reads the words of one line in order; the first problem is kept.
class LineReader {
public:
    explicit LineReader(std::vector<std::string_view> words) : m_words(std::move(words)) {}

    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }
    void fail(std::string message) {
        // Later failures are usually consequences of the first, so they must not replace its
        // message.
        if (m_error.empty()) {
            m_error = std::move(message);
        }
    }

    std::string_view word(std::string_view what) {
        // After a failure nothing more is consumed and each read returns an empty or zero value,
        // so callers can chain several reads and check failed() once at the end.
        if (failed()) {
            return {};
        }
        if (m_next >= m_words.size()) {
            fail("missing " + std::string(what));
            return {};
        }
        return m_words[m_next++];
    }

    long long integer(std::string_view what, long long min,
                      long long max = std::numeric_limits<long long>::max()) {
        const std::string_view w = word(what);
        if (failed()) {
            return 0;
        }
        long long v = 0;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // from_chars stops at the first character it cannot use and still reports success, so
        // "12x" is caught only by comparing end with the end of the word. A number too large for
        // long long comes back as an error in ec.
        if (ec != std::errc() || end != w.data() + w.size() || v < min || v > max) {
            fail("expected " + std::string(what) + ", got '" + std::string(w) + "'");
            return 0;
        }
        return v;
    }

    float number(std::string_view what) {
        const std::string_view w = word(what);
        if (failed()) {
            return 0.f;
        }
        float v = 0.f;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // from_chars also accepts "inf" and "nan"; isfinite keeps them out of positions and axis
        // values.
        if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(v)) {
            fail("expected " + std::string(what) + " (a number), got '" + std::string(w) + "'");
            return 0.f;
        }
        return v;
    }

    glm::vec2 point(std::string_view x, std::string_view y) {
        // x must be read before y, as each call takes the next word of the line and names it in
        // the error if it is missing.
        const float a = number(x);
        const float b = number(y);
        return {a, b};
    }

    // "down" -> true, "up" -> false
    bool downOrUp(std::string_view after) {
        const std::string_view w = word("'down' or 'up'");
        if (failed()) {
            return false;
        }
        if (w != "down" && w != "up") {
            fail("expected 'down' or 'up' after '" + std::string(after) + "', got '" +
                 std::string(w) + "'");
        }
        // A wrong word also returns false, so the result means "up" only while failed() is false.
        return w == "down";
    }

    void done() {
        if (!failed() && m_next < m_words.size()) {
            fail("unexpected '" + std::string(m_words[m_next]) + "' at the end of the line");
        }
    }

private:
    std::vector<std::string_view> m_words;
    std::size_t m_next = 0;
    std::string m_error;
};

// Ids are ints in the input; a larger one would wrap to another finger.
int touchId(LineReader& r) {
    return static_cast<int>(
        r.integer("a touch id (0 to 2147483647)", 0, std::numeric_limits<int>::max()));
}

// Turns the words after the frame number into an event. The returned event has meaning only if the
// reader has not failed; parseReplay checks that before it stores anything.
InputEvent readEvent(LineReader& r) {
    const std::string_view kind = r.word("an event after the frame number");
    if (r.failed()) {
        return {};
    }
    InputEvent e;
    if (kind == "key") {
        const bool down = r.downOrUp(kind);
        const std::string_view name = r.word("a key name");
        if (r.failed()) {
            return {};
        }
        const std::optional<Key> key = keyFromName(name);
        if (!key) {
            r.fail("unknown key '" + std::string(name) + "'");
            return {};
        }
        e = down ? InputEvent::keyDown(*key) : InputEvent::keyUp(*key);
    } else if (kind == "mouse") {
        const std::string_view what = r.word("'move', 'down' or 'up' after 'mouse'");
        if (what == "move") {
            e = InputEvent::mouseMove(r.point("x", "y"));
        } else if (what == "down" || what == "up") {
            const std::string_view name = r.word("a mouse button (left, right or middle)");
            if (r.failed()) {
                return {};
            }
            const std::optional<MouseButton> b = mouseButtonFromName(name);
            if (!b) {
                r.fail("unknown mouse button '" + std::string(name) + "'");
                return {};
            }
            e = what == "down" ? InputEvent::mouseDown(*b) : InputEvent::mouseUp(*b);
        } else if (!r.failed()) {
            // Reached only when a word was there but is not one of the three; a missing word has
            // already set its own message.
            r.fail("expected 'move', 'down' or 'up' after 'mouse', got '" + std::string(what) +
                   "'");
        }
    } else if (kind == "scroll") {
        e = InputEvent::scroll(r.point("dx", "dy"));
    } else if (kind == "touch") {
        const std::string_view what = r.word("'down', 'move' or 'up' after 'touch'");
        if (what == "down" || what == "move") {
            const int id = touchId(r);
            const glm::vec2 p = r.point("x", "y");
            e = what == "down" ? InputEvent::touchDown(id, p) : InputEvent::touchMove(id, p);
        } else if (what == "up") {
            e = InputEvent::touchUp(touchId(r));
        } else if (!r.failed()) {
            r.fail("expected 'down', 'move' or 'up' after 'touch', got '" + std::string(what) +
                   "'");
        }
    } else if (kind == "axis") {
        const std::string_view name = r.word("an axis name");
        const float v = r.number("a value");
        // A failed read gives 0, which is in range, but the check is made only on a value that was
        // really read. The bounds themselves are allowed.
        if (!r.failed() && (v < -1.f || v > 1.f)) {
            r.fail("axis value " + number(v) + " is outside -1..1");
        }
        e = InputEvent::axis(std::string(name), v);
    } else if (kind == "button") {
        const bool down = r.downOrUp(kind);
        const std::string name(r.word("a button name"));
        e = down ? InputEvent::buttonDown(name) : InputEvent::buttonUp(name);
    } else if (kind == "screen") {
        const glm::vec2 s = r.point("a width", "a height");
        if (!r.failed() && (s.x <= 0.f || s.y <= 0.f)) {
            r.fail("a screen size must be positive");
        }
        e = InputEvent::screenSize(s);
    } else {
        r.fail("unknown event '" + std::string(kind) + "'");
    }
    // Catches leftovers after a complete event: "5 key down W X" fails at "X".
    r.done();
    return e;
}

// Names are written bare, so a blank inside one would split it into two words on reading, and a
// line break would start a new line.
bool oneWord(const std::string& name) {
    return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
        return isBlank(c) || c == '\n' || c == '\r';
    });
}

} // namespace

bool parseReplay(std::string_view text, Replay& out, std::string& error) {
    out.clear();
    // Events collect here and move to out only once the whole text has parsed, so a failure leaves
    // out empty instead of half filled.
    Replay parsed;
    long long lastFrame = 0;
    int lineNumber = 0;
    std::size_t pos = 0;
    // The last line needs no line break. With "a\n" the second pass starts at pos 2, equal to the
    // size, sees an empty line and skips it; pos then becomes 3 and the loop ends.
    while (pos <= text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) {
            eol = text.size();
        }
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNumber;
        // Accepts files with Windows line endings, where the carriage return would otherwise stick
        // to the last word.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Checked before splitting, so an overlong line is never broken into words or quoted in a
        // message.
        if (line.size() > kMaxReplayLineBytes) {
            error = "line " + std::to_string(lineNumber) + ": longer than " +
                    std::to_string(kMaxReplayLineBytes) + " characters";
            return false;
        }
        std::vector<std::string_view> w = words(line);
        // Blank and comment lines still count in lineNumber, so errors match what an editor shows.
        // front() can be taken twice because words() returns no empty word.
        if (w.empty() || w.front().front() == '#') {
            continue;
        }
        LineReader r(std::move(w));
        const long long frame = r.integer("a frame number (0 or more)", 0);
        InputEvent e = r.failed() ? InputEvent{} : readEvent(r);
        // Equal frames are fine, as one frame can hold several events: 3, 3, 5 passes, 5 then 4
        // fails. ReplayInput::poll stops at the first later frame and depends on this order.
        if (!r.failed() && frame < lastFrame) {
            r.fail("frame " + std::to_string(frame) + " comes after frame " +
                   std::to_string(lastFrame));
        }
        if (r.failed()) {
            error = "line " + std::to_string(lineNumber) + ": " + r.error();
            return false;
        }
        lastFrame = frame;
        parsed.push_back({frame, std::move(e)});
    }
    out = std::move(parsed);
    return true;
}

bool loadReplay(const std::filesystem::path& file, Replay& out, std::string& error) {
    out.clear();
    const std::string name = file.string();
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(st)) {
        error = name + ": cannot be read" + (ec ? " (" + ec.message() + ")" : std::string());
        return false;
    }
    // A device or a pipe may never end; a folder holds no events.
    if (!std::filesystem::is_regular_file(st)) {
        error = name + ": not a regular file";
        return false;
    }
    // A failed size query is not fatal: the read below has its own limit, and ec then only means
    // no space is reserved up front.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size > kMaxReplayBytes) {
        error = name + ": larger than " + std::to_string(kMaxReplayBytes >> 20) + " MB";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = name + ": cannot be read";
        return false;
    }
    // The size can change after it was asked: never read past the limit.
    std::string text;
    text.reserve(ec ? 0 : static_cast<std::size_t>(size));
    char chunk[1 << 16];
    // The last, short read marks the stream as failed but gcount still gives its bytes; the next
    // read gets 0 and ends the loop. The text can pass the limit by at most one 64 KiB chunk,
    // which is enough for the check below to notice.
    while (text.size() <= kMaxReplayBytes && in.read(chunk, sizeof chunk).gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end of the file sets eof and fail but not bad, so this tells a real read error
    // from a normal finish.
    if (in.bad()) {
        error = name + ": cannot be read";
        return false;
    }
    if (text.size() > kMaxReplayBytes) {
        error = name + ": larger than " + std::to_string(kMaxReplayBytes >> 20) + " MB";
        return false;
    }
    if (!parseReplay(text, out, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

// Tells whether the event's line could be read back. The cases mirror what readEvent refuses: a
// key without a usable name, or a name that is not exactly one word.
bool replayable(const InputEvent& e) {
    switch (e.type) {
    case InputEventType::KeyDown:
    case InputEventType::KeyUp:
        return e.key != Key::None && e.key != Key::Count;
    case InputEventType::Axis:
    case InputEventType::ButtonDown:
    case InputEventType::ButtonUp:
        return oneWord(e.name);
    default:
        return true;
    }
}

// Must stay in step with readEvent, which parses these lines. Key W pressed in frame 12 gives "12
// key down W". The caller checks replayable first and adds the line break.
std::string formatReplayLine(long long frame, const InputEvent& e) {
    std::string s = std::to_string(frame) + " ";
    auto downUp = [](bool down) { return down ? std::string("down ") : std::string("up "); };
    switch (e.type) {
    case InputEventType::KeyDown:
    case InputEventType::KeyUp:
        s += "key " + downUp(e.type == InputEventType::KeyDown) + std::string(keyName(e.key));
        break;
    case InputEventType::MouseMove:
        s += "mouse move " + number(e.position.x) + " " + number(e.position.y);
        break;
    case InputEventType::MouseDown:
    case InputEventType::MouseUp:
        s += "mouse " + downUp(e.type == InputEventType::MouseDown) +
             std::string(mouseButtonName(e.button));
        break;
    case InputEventType::Scroll:
        s += "scroll " + number(e.delta.x) + " " + number(e.delta.y);
        break;
    case InputEventType::TouchDown:
    case InputEventType::TouchMove:
        s += std::string(e.type == InputEventType::TouchDown ? "touch down " : "touch move ") +
             std::to_string(e.touchId) + " " + number(e.position.x) + " " + number(e.position.y);
        break;
    case InputEventType::TouchUp:
        s += "touch up " + std::to_string(e.touchId);
        break;
    case InputEventType::Axis:
        s += "axis " + e.name + " " + number(e.value);
        break;
    case InputEventType::ButtonDown:
    case InputEventType::ButtonUp:
        s += "button " + downUp(e.type == InputEventType::ButtonDown) + e.name;
        break;
    case InputEventType::ScreenSize:
        s += "screen " + number(e.size.x) + " " + number(e.size.y);
        break;
    }
    return s;
}

ReplayRecorder::ReplayRecorder(std::ostream& out, std::string name)
    : m_out(out), m_name(std::move(name)) {
    // The leading '#' makes the parser skip this line. Flushing it at once reports an unwritable
    // target when recording starts, not at the first event.
    m_out << "# input replay: <frame> <event>, one a line (docs/replay.md)\n";
    flush();
}

void ReplayRecorder::flush() {
    // Cleared so that an old error from elsewhere is not given as the reason; if it is still 0
    // after a failure, the message leaves the reason out.
    errno = 0;
    m_out.flush();
    // The stream keeps its failed state, so this also catches errors from the writes made before
    // the flush.
    if (!m_out) {
        const int why = errno;
        m_failed = true;
        logError("replay: cannot write " + m_name +
                 (why ? " (" + std::string(std::strerror(why)) + ")" : std::string()) +
                 "; recording stopped, the game goes on");
    }
}

void ReplayRecorder::record(long long frame, const InputEvents& events) {
    // m_failed is never reset here, so a write error is logged once and later frames are dropped.
    // Frames without events leave no line and cause no flush.
    if (events.empty() || m_failed) {
        return;
    }
    for (const InputEvent& e : events) {
        if (!replayable(e)) {
            // Logged for the first such event only; otherwise a device that keeps sending one
            // would fill the log.
            if (!m_warnedUnwritable) {
                m_warnedUnwritable = true;
                logError("replay: an event with no key or a name of more than one word was not "
                         "recorded");
            }
            continue;
        }
        m_out << formatReplayLine(frame, e) << '\n';
    }
    // One flush for each frame with events, so what was recorded so far has left the stream's
    // buffer if the game stops abruptly.
    flush();
}

void ReplayInput::poll(InputEvents& out, long long frame) {
    // Comparing with <= delivers events of frames that were never polled instead of getting stuck
    // on them: with events at 2, 2 and 7, polling 5 gives both of frame 2 and leaves 7.
    while (m_next < m_replay.size() && m_replay[m_next].frame <= frame) {
        out.push_back(m_replay[m_next].event);
        ++m_next;
    }
}

} // namespace engine
