// The body's shipped replays played by the game itself, headless, each on a
// save that starts the player where the replay needs it; the store tells
// where the player ended and which way it faces.
#include "engine/mathf.h"
#include "engine/text/records.h"
#include "support/Process.h"
#include "support/SaveFile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the game as a separate process and communicates with it only through the save database. A
// test calls prepare to write the starting state, play to run a replay on that save, then position
// or yaw to read what the game stored last. What is read is therefore the last saved state, which
// need not be the state at the final frame.
class MovementReplay : public ::testing::Test {
protected:
    void SetUp() override {
        // The random suffix keeps test processes that run at the same time out of each other's
        // saves.
        dir = fs::temp_directory_path() /
              ("formicary-body-replay-" + std::to_string(std::random_device{}()));
    }
    void TearDown() override { fs::remove_all(dir); }

    // A new save with the player stored at p facing yaw degrees, the
    // tutorial done.
    void prepare(glm::vec3 p, float yaw) {
        // Wiping first lets a test call prepare repeatedly, with nothing left from the previous
        // case. The one-frame run then has the game create its own database, whose rows are
        // overwritten below.
        fs::remove_all(dir);
        ProcessResult r = runProcess(FORMICARY_EXE, {"--headless", "--frames", "1", "--save-dir",
                                                     save(), "--culture", "en-US"});
        // A failed ASSERT in a helper returns from that helper only; the calling test goes on.
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const glm::quat q = engine::angleAxis(yaw, {0.f, 1.f, 0.f});
        write("PlayerPosition", engine::records::joinFloats({p.x, p.y, p.z}, '/'));
        // The record holds w last, while the glm::quat constructor takes it first.
        write("CameraRotate", engine::records::joinFloats({q.x, q.y, q.z, q.w}, '/'));
        write("TutorialID", "3", "int");
        write("InitialToturial", "1", "int");
    }
    // Plays a shipped replay for a number of frames of dt seconds.
    void play(const std::string& replay, double dt, int frames) {
        // std::to_string keeps six decimals, so 1/144 is passed as 0.006944.
        ProcessResult r = runProcess(
            FORMICARY_EXE, {"--headless", "--save-dir", save(), "--culture", "en-US", "--fixed-dt",
                            std::to_string(dt), "--frames", std::to_string(frames), "--replay",
                            std::string(FORMICARY_DATA_DIR) + "/replays/" + replay});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    glm::vec3 position() {
        const auto p = engine::records::parseFloats(read("PlayerPosition"), '/', 3);
        // A record that does not parse becomes NaN, which makes the near and less-than checks fail
        // instead of passing on a default position.
        return p ? glm::vec3((*p)[0], (*p)[1], (*p)[2]) : glm::vec3(NAN);
    }
    float yaw() {
        const auto q = engine::records::parseRotation(read("CameraRotate"), '/');
        return q ? engine::yawDegrees(*q) : NAN;
    }

    std::string save() const { return (dir / "save").string(); }
    // Stores one row of key, kind and value, replacing a row with the same key. The kind also
    // decides how the value is bound: "int" goes in as an integer, anything else as text.
    void write(const std::string& key, const std::string& value, const std::string& kind = "text") {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "save" / "save.db").c_str(), &h), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "INSERT OR REPLACE INTO store VALUES (?, ?, ?)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, kind.c_str(), -1, SQLITE_TRANSIENT);
        if (kind == "int") {
            sqlite3_bind_int(st, 3, std::stoi(value));
        } else {
            sqlite3_bind_text(st, 3, value.c_str(), -1, SQLITE_TRANSIENT);
        }
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        // The statement has to be finalized before the close, because sqlite3_close refuses a
        // connection that still has one.
        sqlite3_finalize(st);
        sqlite3_close(h);
    }
    std::string read(const std::string& key) {
        // A missing key reads as empty text, which position and yaw turn into NaN.
        return committedText(dir / "save" / "save.db", key).value_or("");
    }

    fs::path dir;
};

constexpr float kStanding = 0.52f; // the body's centre on level ground

TEST_F(MovementReplay, EachPoolIsLeftFromItsDeepestPoint) {
    struct Pool {
        const char* name;
        glm::vec3 deepest;
        glm::vec2 middle;
    };
    // Each start is 2 units off the middle on both axes, and 0.52 above a bottom at -5 for the
    // pond and -1.2 for the puddle.
    for (const Pool& pool : {Pool{"pond", {-16.f, -4.48f, -4.f}, {-18.f, -6.f}},
                             Pool{"puddle", {16.f, -0.68f, -4.f}, {18.f, -6.f}}}) {
        SCOPED_TRACE(pool.name);
        prepare(pool.deepest, 0.f);
        play("pool_exit.replay", 0.02, 420);
        const glm::vec3 p = position();
        EXPECT_NEAR(p.y, kStanding, 0.01f) << "walking on the bank";
        // The larger of the two offsets is measured against 6, so the area is treated as a square:
        // passing 6 on either axis counts as outside.
        const glm::vec2 off = glm::abs(glm::vec2(p.x, p.z) - pool.middle);
        EXPECT_GT(std::max(off.x, off.y), 6.f) << "outside the pool";
    }
}

TEST_F(MovementReplay, TheLadderFootIsLeftAtEveryFrameRate) {
    for (const int fps : {30, 60, 144, 240}) {
        SCOPED_TRACE(fps);
        prepare({10.f, kStanding, 7.f}, 0.f);
        // Each rate has its own replay file, and 5 * fps frames make every run last 5 seconds.
        play("ladder_foot_" + std::to_string(fps) + "fps.replay", 1.0 / fps, 5 * fps);
        const glm::vec3 p = position();
        EXPECT_NEAR(p.y, kStanding, 0.01f);
        EXPECT_LT(p.z, 6.5f) << "walked back off the foot: the ladder let go";
    }
}

TEST_F(MovementReplay, TheLadderIsClimbedDownFromTheTop) {
    const glm::vec3 top(10.f, 6.52f, 8.6f);
    prepare(top, 180.f);
    play("ladder_top.replay", 0.02, 100); // 1.9 s of holding W: on the ladder
    EXPECT_NEAR(position().y, top.y, 1e-3f)
        << "last stored on the top: on the ladder since, not fallen and walking";
    // The second run starts again from a fresh save at the top, since the replay is played from
    // its beginning. Its 270 frames last 5.4 s, against 2 s before.
    prepare(top, 180.f);
    play("ladder_top.replay", 0.02, 270);
    const glm::vec3 p = position();
    EXPECT_NEAR(p.y, kStanding, 0.01f) << "down at the foot";
    // Staying within 0.1 on x shows the way down followed the ladder and did not slip off its
    // side.
    EXPECT_NEAR(p.x, 10.f, 0.1f);
    EXPECT_LT(p.z, 7.8f);
}

TEST_F(MovementReplay, TheStoredFacingIsTheOneShownAfterALookOnTheLadder) {
    prepare({10.f, kStanding, 7.2f}, 0.f);
    play("ladder_look.replay", 0.02, 70);
    EXPECT_NEAR(yaw(), 60.f, 1e-3f) << "a climber turns 60 degrees at most, and that is stored";
}

TEST_F(MovementReplay, TwoThumbsLookTheSameWhenOneLiftsMidDrag) {
    for (const double dt : {0.02, 1.0 / 60.0}) {
        SCOPED_TRACE(dt);
        prepare({0.f, kStanding, 5.f}, 0.f);
        play("two_thumb_look.replay", dt, 60);
        // The expected turn is 60 degrees at both frame times: the 0.02 is a fixed factor here,
        // not the dt of the run.
        EXPECT_NEAR(yaw(), 300.f * 10.f * 0.02f, 1e-3f) << "300 px, no jump and no pause";
    }
}

TEST_F(MovementReplay, WalkingIsTheSameAtHalfAMillisecondAndAQuarterSecondFrames) {
    for (const double dt : {0.0005, 0.25}) {
        SCOPED_TRACE(dt);
        prepare({6.f, kStanding, -11.f}, 0.f);
        char name[32];
        // %g drops trailing zeros, so the names become walk_0.5ms.replay and walk_250ms.replay.
        std::snprintf(name, sizeof name, "walk_%gms.replay", dt * 1000);
        play(name, dt, static_cast<int>(2.5 / dt));
        // Stored before the last walking frame's move.
        // Give or take one frame's step: the first frame on the save may
        // still be settling.
        const float step = 3.f * static_cast<float>(dt);
        // Two seconds at speed 3 lead from -11 to -5. One step is 0.0015 at the short frame and
        // 0.75 at the long one, so -5.0015 and -5.75 are expected.
        EXPECT_NEAR(position().z, -11.f + 3.f * 2.f - step, step + 0.05f);
        EXPECT_NEAR(position().y, kStanding, 0.01f);
    }
}

} // namespace
