// Replays and recordings played by the executable itself, headless: where a
// replayed run ends, what it refuses to read, a recording the disk cannot
// take, and a replayed session that leaves the very same store.
#include "support/Process.h"
#include "support/concat.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Long enough for the sanitizer build; a run that has not ended by then never will.
constexpr auto kRunLimit = 120s;

// Starts the built game as a child process with replay files and judges it by its exit code, its
// output and the store it leaves. Where a run might not end by itself, runWithin kills it at the
// limit and reports the outcome in an Ended; the other runs go through runProcess. The fixture
// gives each test a temporary folder, and its headless() pins culture, seed and time step so that
// runs can be repeated. dumpStore turns a finished run's save.db into one text, so that two
// sessions are compared as two strings.
struct Ended {
    bool ended = false; // by itself, before the limit
    int exitCode = -1;
    std::string output; // of the captured stream
};

// Runs the game until it ends or the limit passes (then it is killed).
Ended runWithin(const std::vector<std::string>& args, ChildProcess::Capture capture) {
    ChildProcess game(FORMICARY_EXE, args, capture);
    const auto start = std::chrono::steady_clock::now();
    game.waitUntil([](const std::string&) { return false; }, kRunLimit); // to the stream's end
    Ended r;
    // Measured before the reaping, so the time that takes does not count. The predicate above
    // never holds, which leaves the stream's end or the limit as the ways out of the wait.
    r.ended = std::chrono::steady_clock::now() - start < kRunLimit;
    const int status = game.killAndReap();
    // A game ended by a signal, as by the kill at the limit, has no exit code of its own and keeps
    // -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.output = game.output();
    return r;
}

// Every row of the store in key order, each value exactly as stored (the
// bits of a float, the bytes of a text), as one text.
std::string dumpStore(const fs::path& db) {
    std::string dump;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must be closed too.
        // The returned text holds the path, so two failed opens in different save folders never
        // compare equal.
        sqlite3_close(h);
        return "cannot open " + db.string();
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT * FROM store ORDER BY key", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            switch (sqlite3_column_type(st, c)) {
            // The letter in front keeps types apart: the integer 1 gives "i1" and the text "1"
            // gives "t1".
            case SQLITE_INTEGER:
                dump += test::concat("i", std::to_string(sqlite3_column_int64(st, c)));
                break;
            case SQLITE_FLOAT: {
                const double v = sqlite3_column_double(st, c);
                // The bits rather than the decimal form: std::to_string stops at six decimals and
                // would hide a small difference.
                std::uint64_t bits = 0;
                std::memcpy(&bits, &v, sizeof bits);
                dump += test::concat("f", std::to_string(bits));
                break;
            }
            case SQLITE_NULL:
                dump += "null";
                break;
            default: {
                const auto* p = static_cast<const char*>(sqlite3_column_blob(st, c));
                // SQLite gives a null pointer for a value of no length, from which no std::string
                // may be built. The length comes from SQLite, so zero bytes inside a value are
                // kept.
                dump += test::concat("t", std::string(p ? p : "", sqlite3_column_bytes(st, c)));
            }
            }
            dump += c + 1 < sqlite3_column_count(st) ? '\t' : '\n';
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return dump;
}

class ReplayRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("formicary-replay-run-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the game is given the path.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    std::vector<std::string> headless(const std::string& save) {
        return {"--headless", "--save-dir", (dir / save).string(), "--culture", "en-US",
                "--seed",     "7",          "--fixed-dt",          "0.02"};
    }

    fs::path dir;
};

// Frames count from 0, so a last event in frame 40 makes 41 frames. A given --frames wins both
// ways: 90 runs on past the last event, 10 stops before it.
TEST_F(ReplayRun, AHeadlessReplayEndsAfterItsLastEventUnlessFramesAreGiven) {
    const struct {
        const char* text;
        std::vector<std::string> extra;
        int frames;
    } cases[] = {
        {"0 screen 1280 720\n40 key down W\n# a comment after the last event\n", {}, 41},
        // A tap in the last frame: its lift reaches the input a frame later.
        {"0 screen 1280 720\n40 touch down 0 10 10\n40 touch up 0\n", {}, 42},
        {"# no events\n", {}, 0},
        {"0 screen 1280 720\n40 key down W\n", {"--frames", "90"}, 90},
        {"0 screen 1280 720\n40 key down W\n", {"--frames", "10"}, 10},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A save folder for each case, so none starts from the store of the one before; n moves on
        // further down, where the replay file is named.
        std::vector<std::string> args = headless(test::concat("save", std::to_string(n)));
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.insert(args.end(),
                    {"--replay", file(test::concat("r", std::to_string(n++), ".replay"), c.text)});
        const Ended r = runWithin(args, ChildProcess::Capture::Stdout);
        ASSERT_TRUE(r.ended) << "still running after " << kRunLimit.count() << " s";
        EXPECT_EQ(r.exitCode, 0);
        // rfind with position 0 looks at the start of the output alone, so this is a prefix test;
        // what follows the bracket is left open.
        EXPECT_EQ(r.output.rfind("formicary: " + std::to_string(c.frames) + " frames (", 0), 0u)
            << r.output;
    }
}

TEST_F(ReplayRun, WhatIsNotAReplayFileIsRefusedAtOnce) {
    fs::create_directories(dir / "folder");
    // /dev/zero never reaches an end, so a game that tried to read it whole would hang until the
    // limit.
    for (const std::string& replay : {std::string("/dev/zero"), (dir / "folder").string()}) {
        SCOPED_TRACE(replay);
        std::vector<std::string> args = headless("save");
        args.insert(args.end(), {"--frames", "5", "--replay", replay});
        const Ended r = runWithin(args, ChildProcess::Capture::Stderr);
        ASSERT_TRUE(r.ended) << "still reading after " << kRunLimit.count() << " s";
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.output.find("bad replay: " + replay + ": not a regular file"),
                  std::string::npos)
            << r.output;
    }
}

TEST_F(ReplayRun, ARecordingTheDiskCannotTakeIsReportedOnceAndTheGamePlaysOn) {
    std::string text = "0 screen 1280 720\n";
    // Fifteen key events on the odd frames 1 to 29: down on 1, 5, 9, up on 3, 7, 11 and so on.
    // With so many, a report for each failed write would show up in the count below.
    for (int f = 1; f < 30; f += 2) {
        text += std::to_string(f) + " key " + (f % 4 == 1 ? "down" : "up") + " W\n";
    }
    std::vector<std::string> args = headless("save");
    // /dev/full opens like a file but fails writes with "no space left".
    args.insert(args.end(),
                {"--frames", "40", "--replay", file("walk.replay", text), "--record", "/dev/full"});
    const ProcessResult r = runProcess(FORMICARY_EXE, args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("formicary: 40 frames (", 0), 0u) << r.out;
    std::size_t reports = 0;
    for (std::size_t at = 0; (at = r.err.find("cannot write /dev/full", at)) != std::string::npos;
         ++at) {
        ++reports;
    }
    EXPECT_EQ(reports, 1u) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
}

TEST_F(ReplayRun, ARecordedSessionReplayedLeavesAByteIdenticalStore) {
    // Far from midnight, so that the runs see the same local date.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Seconds from the present local time to noon, negative in the afternoon: at 23:50:00 it is
    // 43200 - 85800 = -42600.
    const std::string offset =
        std::to_string(12 * 3600 - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec));

    for (const char* shipped : {"holdings.replay", "building.replay", "rewards.replay"}) {
        SCOPED_TRACE(shipped);
        // Clears the stores and the recording of the previous session; dir itself goes too and is
        // not made again here.
        fs::remove_all(dir);
        const std::string recording = (dir / "recorded.replay").string();
        auto play = [&](const std::string& save, const std::string& replay, bool record) {
            std::vector<std::string> args = headless(save);
            args.insert(args.end(), {"--clock-offset", offset, "--replay", replay});
            // Only the live run records. A replaying run reads that same file and must not write
            // to it.
            if (record) {
                args.insert(args.end(), {"--record", recording});
            }
            const ProcessResult r = runProcess(FORMICARY_EXE, args);
            EXPECT_EQ(r.exitCode, 0) << r.err;
            return dumpStore(dir / save / "save.db");
        };
        const std::string live =
            play("live", test::concat(FORMICARY_DATA_DIR, "/replays/", shipped), true);
        const std::string first = play("first", recording, false);
        const std::string second = play("second", recording, false);
        // Equal to live means the recording lost nothing that matters to the store; second equal
        // to first means that playing it again changes nothing.
        EXPECT_EQ(first, live);
        EXPECT_EQ(second, first);
        // The session changed more than the keys any run starts with.
        EXPECT_GT(std::count(live.begin(), live.end(), '\n'), 12) << live;
    }
}

} // namespace
