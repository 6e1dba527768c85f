// Crash safety for real: a child commits frames to a save and is killed with
// SIGKILL at random moments; after each kill the file must be whole and hold
// every frame the child reported, each frame complete. The same file carries
// on from kill to kill, so damage would pile up.
#include "store_test_support.h"
#include "support/Process.h"
#include "support/concat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The last complete line the child wrote: the last frame it reported.
int lastReportedFrame(const std::string& out) {
    const std::size_t end = out.rfind('\n');
    if (end == std::string::npos) {
        return 0;
    }
    const std::size_t start = out.rfind('\n', end - 1);
    return std::stoi(out.substr(start == std::string::npos ? 0 : start + 1));
}

// The whole table as the child leaves it after frame f: nothing missing,
// nothing extra, nothing from another frame.
std::vector<std::vector<std::string>> frameRows(int f) {
    const std::string n = std::to_string(f);
    const std::string half = test::concat(std::to_string(f / 2), f % 2 == 0 ? ".0" : ".5");
    std::vector<std::vector<std::string>> rows = {
        {f % 2 == 0 ? "even" : "odd", "int", "integer", n},
        {"frame", "int", "integer", n},
        {"half", "float", "real", half}};
    for (int k = 0; k < 5; ++k) {
        rows.push_back({test::concat("k", std::to_string(k)), "int", "integer", n});
    }
    rows.push_back({"text", "text", "text", n});
    std::sort(rows.begin(), rows.end()); // as the query orders them
    return rows;
}

// The child's arguments after the save; kills; seed.
void killAtRandomMoments(const std::vector<std::string>& extra, int kKills, unsigned kSeed) {
    const std::string program = std::string(FORMICARY_TOOLS_DIR) + "/store_kill_child";
    ASSERT_TRUE(fs::exists(program)) << program;
    store_test::TempDir dir;
    const fs::path save = dir.path() / "save.db";
    std::vector<std::string> args = {save.string()};
    args.insert(args.end(), extra.begin(), extra.end());

    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> waitMicros(1000, 30000);
    int stored = 0;
    int killsAfterProgress = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(kSeed));
        ChildProcess child(program, args, ChildProcess::Capture::Stdout);
        ASSERT_TRUE(child.started());
        // Every eighth kill lands at once, while the child is still opening;
        // the others at a random moment after it started committing.
        const bool atOnce = kill % 8 == 0;
        if (!atOnce) {
            // So that a slow start (a loaded machine, a sanitizer build) does
            // not turn every kill into a kill at start-up.
            child.waitUntil([](const std::string& out) { return !out.empty(); },
                            std::chrono::seconds(10));
        }
        const int wait = atOnce ? 0 : waitMicros(random);
        std::this_thread::sleep_for(std::chrono::microseconds(wait));
        const int status = child.killAndReap();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended on its own, status " << status;
        const int reported = lastReportedFrame(child.output());

        if (!fs::exists(save)) {
            ASSERT_EQ(stored, 0) << "the save vanished";
            ASSERT_EQ(reported, 0);
            continue;
        }
        store_test::Db db(save);
        ASSERT_EQ(db.value("PRAGMA integrity_check"), "ok");
        if (db.value("SELECT count(*) FROM sqlite_schema WHERE name = 'store'") == "0") {
            // Killed while the first child was creating the file: the next
            // open must finish the job.
            ASSERT_EQ(stored, 0) << "the table vanished";
            ASSERT_EQ(reported, 0);
            continue;
        }
        const auto rows = db.rows("SELECT key, kind, typeof(value), value FROM store ORDER BY key");
        const int frame =
            std::stoi(db.value("SELECT value FROM store WHERE key = 'frame'").value_or("0"));
        EXPECT_GE(frame, reported) << "a frame reported as saved is gone";
        EXPECT_GE(frame, stored) << "the save went back in time";
        if (frame > 0) {
            EXPECT_EQ(rows, frameRows(frame)) << "frame " << frame << " is not whole";
        } else {
            EXPECT_TRUE(rows.empty());
        }
        killsAfterProgress += frame > stored ? 1 : 0;
        stored = frame;
    }
    // Not a test of speed, only that the kills hit a child at work.
    EXPECT_GT(killsAfterProgress, kKills / 4);
    EXPECT_GT(stored, 0);
}

TEST(StoreKill, SaveKilledAtRandomMomentsStaysWholeAndKeepsEveryReportedFrame) {
    killAtRandomMoments({}, 60, 20240611);
}

// The child reports every frame as soon as commit() returns, whatever it
// returned, while the log starts over every few pages: a frame that returned
// from its commit is on the disk, so a kill takes at most the frame in
// progress.
TEST(StoreKill, KillLosesAtMostTheFrameInProgressAlsoWhileTheLogStartsOver) {
    killAtRandomMoments({"every"}, 60, 20261224);
}

} // namespace
