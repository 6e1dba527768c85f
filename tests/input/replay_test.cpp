/*
 * Follows recorded input from event to text and back. A ReplayRecorder writes events to a stream,
 * parseReplay or loadReplay turns the text into a Replay, and ReplayInput hands its events out
 * again when polled by frame number. The tests take this path in parts and as a whole: a scripted
 * session is run through Runtime and InputSystem while being recorded, and the recording must give
 * the same readable input in each frame. The rest covers what must be refused or reported:
 * malformed lines, unsuitable files and a stream that cannot be written.
 */
#include "engine/input/input_system.h"
#include "engine/input/replay.h"
#include "engine/log.h"
#include "engine/scene/runtime.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using engine::InputEvent;
using engine::Key;
using engine::MouseButton;

TEST(Replay, ABadLineIsAnErrorThatNamesIt) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"12 key press W", "line 1: expected 'down' or 'up' after 'key', got 'press'"},
        {"# header\n\n5 key down Foo", "line 3: unknown key 'Foo'"},
        {"x key down W", "line 1: expected a frame number (0 or more), got 'x'"},
        {"-1 key down W", "line 1: expected a frame number"},
        {"3 key down", "line 1: missing a key name"},
        {"5 touch move 0 10", "line 1: missing y"},
        {"5 touch down -1 3 4", "line 1: expected a touch id"},
        {"5 touch down 2147483648 3 4", "line 1: expected a touch id"},
        {"38 touch up 400333333333328", "line 1: expected a touch id"},
        {"5 touch up 0 3", "line 1: unexpected '3' at the end of the line"},
        {"5 mouse down left twice", "line 1: unexpected 'twice'"},
        {"5 mouse down thumb", "line 1: unknown mouse button 'thumb'"},
        {"5 mouse jump", "line 1: expected 'move', 'down' or 'up' after 'mouse', got 'jump'"},
        {"5 mouse move 1 nan", "line 1: expected y (a number), got 'nan'"},
        {"5 mouse move 1 2x", "line 1: expected y (a number), got '2x'"},
        {"5 axis Horizontal 2", "line 1: axis value 2 is outside -1..1"},
        {"5 axis Horizontal", "line 1: missing a value"},
        {"5 screen 0 100", "line 1: a screen size must be positive"},
        {"5 teleport 1 2", "line 1: unknown event 'teleport'"},
        {"7", "line 1: missing an event after the frame number"},
        {"7 key down W\r\n6 key up W", "line 2: frame 6 comes after frame 7"},
    };
    for (const Case& c : cases) {
        // Starts with an event already in it, so the later check for empty proves that a failed
        // parse clears the output instead of leaving old content there.
        engine::Replay out{{1, InputEvent::keyDown(Key::A)}};
        std::string error;
        EXPECT_FALSE(engine::parseReplay(c.text, out, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
        EXPECT_TRUE(out.empty()) << c.text;
    }
}

TEST(Replay, HandWrittenFilesReadAsTheyLook) {
    // Covers what a person's editor may produce: leading spaces, a tab as separator, spaces and a
    // carriage return at the end of a line, a lower-case key name and a last line with no newline.
    const char* text = "# a short walk\n"
                       "\n"
                       "   12\tkey down w\n"
                       "60 key up W   \r\n"
                       "61 mouse move 640 360\n"
                       "  # an indented comment\n"
                       "61 mouse down left\n"
                       "70 touch down 0 400 300\n"
                       "80 touch up 0\n"
                       "90 axis Horizontal -0.5\n"
                       "95 button down Jump\n"
                       "96 scroll 0 -1\n"
                       "97 screen 1280 720";
    engine::Replay r;
    std::string error;
    ASSERT_TRUE(engine::parseReplay(text, r, error)) << error;
    const engine::Replay expected = {
        {12, InputEvent::keyDown(Key::W)},           {60, InputEvent::keyUp(Key::W)},
        {61, InputEvent::mouseMove({640, 360})},     {61, InputEvent::mouseDown(MouseButton::Left)},
        {70, InputEvent::touchDown(0, {400, 300})},  {80, InputEvent::touchUp(0)},
        {90, InputEvent::axis("Horizontal", -0.5f)}, {95, InputEvent::buttonDown("Jump")},
        {96, InputEvent::scroll({0, -1})},           {97, InputEvent::screenSize({1280, 720})},
    };
    EXPECT_EQ(r, expected);
}

TEST(Replay, WhatIsRecordedParsesBackExactly) {
    // Every kind of event, with values that have no short decimal form.
    const std::vector<std::pair<long long, engine::InputEvents>> frames = {
        {0, {InputEvent::screenSize({1280, 720}), InputEvent::mouseMove({1.f / 3.f, 719.99f})}},
        {3,
         {InputEvent::keyDown(Key::F11), InputEvent::keyDown(Key::Digit7),
          InputEvent::keyUp(Key::LeftShift), InputEvent::mouseDown(MouseButton::Middle),
          InputEvent::mouseUp(MouseButton::Right)}},
        {4, {}},
        {9,
         {InputEvent::touchDown(0, {0.1f, -0.f}), InputEvent::touchMove(3, {1e-7f, 12345.678f}),
          InputEvent::touchUp(2), InputEvent::scroll({-2.5f, 1e9f}),
          InputEvent::axis("Vertical", -1.f / 7.f), InputEvent::axis("Horizontal", 1.f),
          InputEvent::buttonDown("Jump"), InputEvent::buttonUp("Fire2")}},
        {1000000000000LL, {InputEvent::keyUp(Key::Backquote)}},
    };
    // A float such as 1/3 comes back equal only if enough digits are written; nine significant
    // ones are sufficient for a 32-bit float.
    std::ostringstream file;
    engine::ReplayRecorder recorder(file);
    engine::Replay expected;
    for (const auto& [frame, events] : frames) {
        // The empty frame 4 adds nothing to the expected list, so the recorder must not write
        // anything that parses as an event for it. Frame 1000000000000 does not fit in 32 bits,
        // which keeps frame numbers wide on both the writing and the reading side.
        recorder.record(frame, events);
        for (const InputEvent& e : events) {
            expected.push_back({frame, e});
        }
    }
    engine::Replay parsed;
    std::string error;
    ASSERT_TRUE(engine::parseReplay(file.str(), parsed, error)) << error << "\n" << file.str();
    EXPECT_EQ(parsed, expected) << file.str();
}

// Everything a script can read of the input, as text, for comparing frames.
std::string snapshot(const engine::Input& in) {
    // Idle keys are left out; a key in use is written as its name followed by held, pressed and
    // released as 0 or 1. A W held since an earlier frame thus gives its name and 100.
    std::ostringstream s;
    for (int k = 1; k < engine::kKeyCount; ++k) {
        const auto key = static_cast<Key>(k);
        if (in.keyHeld(key) || in.keyPressed(key) || in.keyReleased(key)) {
            s << engine::keyName(key) << in.keyHeld(key) << in.keyPressed(key)
              << in.keyReleased(key) << ' ';
        }
    }
    for (MouseButton b : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
        s << in.mouseHeld(b) << in.mousePressed(b) << in.mouseReleased(b);
    }
    s << " mouse " << in.mousePosition().x << ',' << in.mousePosition().y << " scroll "
      << in.scrollDelta().y << " axes " << in.getAxis("Horizontal") << ',' << in.getAxis("Vertical")
      << " jump " << in.getButton("Jump") << in.getButtonDown("Jump") << in.getButtonUp("Jump")
      << " screen " << in.screenSize().x << " touches";
    for (const engine::Touch& t : in.touches()) {
        s << ' ' << t.id << ':' << static_cast<int>(t.phase) << '@' << t.position.x << ','
          << t.position.y << '+' << t.delta.x << ',' << t.delta.y;
    }
    return s.str();
}

std::vector<std::string> run(engine::InputSource& source, int frames,
                             engine::ReplayRecorder* recorder = nullptr) {
    // A new Runtime and InputSystem for each call mean that the live run and the replayed run
    // start from the same state and share nothing but the events. The snapshot is taken after
    // frame() returns, when that frame's events have been applied.
    engine::Runtime rt;
    engine::InputSystem system(&source);
    system.setRecorder(recorder);
    rt.addSystem(&system);
    std::vector<std::string> seen;
    for (int i = 0; i < frames; ++i) {
        rt.frame(1.f / 60.f);
        seen.push_back(snapshot(rt.input));
    }
    return seen;
}

TEST(Replay, ARecordedSessionDrivesInputIdenticallyFrameByFrame) {
    engine::ScriptedInput script;
    script.at(0, InputEvent::screenSize({1280, 720}));
    script.at(1, InputEvent::keyDown(Key::W));
    script.at(1, InputEvent::keyDown(Key::Space));
    script.at(2, InputEvent::keyUp(Key::Space));
    script.at(2, InputEvent::mouseMove({640.25f, 360.5f}));
    script.at(3, InputEvent::mouseDown(MouseButton::Left));
    script.at(3, InputEvent::touchDown(1, {400, 300}));
    // A tap inside one frame: its lift is carried to the next frame.
    script.at(4, InputEvent::touchDown(0, {10, 20}));
    script.at(4, InputEvent::touchUp(0));
    script.at(4, InputEvent::touchMove(1, {420.75f, 290}));
    script.at(5, InputEvent::axis("Horizontal", -0.3f));
    script.at(5, InputEvent::scroll({0, 2}));
    script.at(6, InputEvent::keyUp(Key::W));
    script.at(6, InputEvent::mouseUp(MouseButton::Left));
    script.at(7, InputEvent::touchUp(1));
    script.at(7, InputEvent::buttonDown("Jump"));
    script.at(8, InputEvent::buttonUp("Jump"));

    std::ostringstream file;
    engine::ReplayRecorder recorder(file);
    // Ten frames reach one past the last scripted event, in frame 8, so the frame after it, where
    // one-frame flags drop again, is compared too.
    const std::vector<std::string> live = run(script, 10, &recorder);

    engine::Replay replay;
    std::string error;
    ASSERT_TRUE(engine::parseReplay(file.str(), replay, error)) << error;
    engine::ReplayInput player(replay);
    EXPECT_EQ(player.lastFrame(), 8);
    const std::vector<std::string> replayed = run(player, 10);
    EXPECT_TRUE(player.finished());
    EXPECT_EQ(replayed, live);
    // The session did something in most frames, so the comparison means something.
    for (std::size_t f = 1; f < 9; ++f) {
        EXPECT_NE(live[f], live[f - 1]) << "frame " << f;
    }
}

TEST(Replay, EventsOfFramesNotPolledComeLateRatherThanNever) {
    engine::ReplayInput player({{2, InputEvent::keyDown(Key::A)}, {5, InputEvent::keyUp(Key::A)}});
    engine::InputEvents out;
    player.poll(out, 1);
    EXPECT_TRUE(out.empty());
    // Frame 2 was skipped over, so polling frame 4 delivers its key down. The next poll adds to
    // the same list without clearing it, which is why the size then is 2.
    player.poll(out, 4);
    EXPECT_EQ(out, (engine::InputEvents{InputEvent::keyDown(Key::A)}));
    player.poll(out, 9);
    EXPECT_EQ(out.size(), 2u);
    EXPECT_TRUE(player.finished());
}

TEST(Replay, OnlyARegularFileOfBoundedSizeAndLinesIsRead) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("formicary-replay-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "folder");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file, so its content is there for the later steps.
    std::ofstream(dir / "good.replay") << "0 screen 1280 720\n3 key down W\n";
    fs::create_symlink(dir / "good.replay", dir / "link.replay");
    // Nothing ever writes to this pipe. An ordinary blocking open for reading would wait forever,
    // so the file type has to be checked before that.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    // Sparse: the size is what is refused, not the reading.
    std::ofstream(dir / "huge.replay") << "0 screen 1280 720\n";
    fs::resize_file(dir / "huge.replay", engine::kMaxReplayBytes + 1);
    // A comment is a line like any other: one line past the limit, one at it.
    std::ofstream(dir / "long.replay")
        << "0 screen 1280 720\n#" << std::string(engine::kMaxReplayLineBytes, 'x') << "\n";
    // The hash sign and 4095 characters make exactly 4096, the number in the expected message, and
    // the carriage return is not counted against the limit. In the file above, the sign comes on
    // top of a full 4096, giving 4097.
    std::ofstream(dir / "edge.replay")
        << "#" << std::string(engine::kMaxReplayLineBytes - 1, 'x') << "\r\n2 key up W\n";

    const struct {
        fs::path file;
        const char* error; // empty: read
        std::size_t events;
    } cases[] = {
        {dir / "good.replay", "", 2},
        {dir / "link.replay", "", 2},
        {dir / "edge.replay", "", 1},
        {dir / "folder", "not a regular file", 0},
        {"/dev/zero", "not a regular file", 0},
        {dir / "pipe", "not a regular file", 0},
        {dir / "missing.replay", "cannot be read", 0},
        {dir / "huge.replay", "larger than 64 MB", 0},
        {dir / "long.replay", "line 2: longer than 4096 characters", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        // Preloaded, so a count of 0 shows that a refused file clears the output, and a count of 2
        // that a good one replaces it rather than adding to it.
        engine::Replay r{{1, InputEvent::keyDown(Key::A)}};
        std::string error;
        EXPECT_EQ(engine::loadReplay(c.file, r, error), !*c.error) << error;
        EXPECT_EQ(r.size(), c.events);
        if (*c.error) {
            EXPECT_EQ(error.rfind(c.file.string() + ": ", 0), 0u) << error;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    fs::remove_all(dir);
}

TEST(Replay, ARecordingThatCannotBeWrittenIsReportedOnceAndStops) {
    engine::MemoryLogSink log;
    engine::ScopedLogSink guard(log);
    // On Linux this device opens normally and fails each write with the no-space error. The stream
    // buffers such small writes, so the failure only shows once the data is flushed, and the test
    // needs that to happen within these five records.
    std::ofstream full("/dev/full");
    ASSERT_TRUE(full) << "no /dev/full here";
    engine::ReplayRecorder recorder(full, "input.replay");
    for (long long frame = 0; frame < 5; ++frame) {
        recorder.record(frame, {InputEvent::keyDown(Key::W), InputEvent::keyUp(Key::W)});
    }
    EXPECT_TRUE(recorder.failed());
    // Has to be an ASSERT: the checks below use front(), which needs at least one entry.
    ASSERT_EQ(log.count("cannot write input.replay"), 1) << "once, naming the file";
    EXPECT_TRUE(log.contains("No space left on device")) << log.lines.front().text;
    EXPECT_EQ(log.lines.front().level, engine::LogLevel::Error);

    // A stream that works is never reported.
    log.clear();
    std::ostringstream fine;
    engine::ReplayRecorder ok(fine, "fine.replay");
    ok.record(0, {InputEvent::keyDown(Key::W)});
    EXPECT_FALSE(ok.failed());
    EXPECT_TRUE(log.lines.empty());
}

} // namespace
