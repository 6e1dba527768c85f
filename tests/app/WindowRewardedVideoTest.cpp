// The x2 XP button in a real window with the offline advertising service:
// the press shows a video, and the boost runs from the video's end on. The
// game runs as a child process on SDL's display-less driver, so it needs no X
// server and races no other window test for one.
#include "app/GameSession.h"
#include "app/Screenshot.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/rect_transform.h"
#include "support/Process.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>
#include <sqlite3.h>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

class WindowRewardedVideo : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("formicary-video-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        // Short ads through the settings the game reads: a video loads in
        // 0.1 s and plays for 1 s; it closes itself 0.2 s after its end.
        data = dir / "data";
        fs::copy(FORMICARY_DATA_DIR, data, fs::copy_options::recursive);
        nlohmann::json settings = nlohmann::json::parse(std::ifstream(data / "settings.json"));
        settings["ads_load_delay"] = 0.1;
        settings["ads_video_seconds"] = 1;
        settings["ads_auto_close_seconds"] = 0.2;
        settings["vitals_drain"] = false;
        std::ofstream(data / "settings.json") << settings.dump(1);

        // A player past the tutorial, so that nothing of it stands in the way.
        const ProcessResult first =
            runProcess(FORMICARY_EXE, {"--headless", "--frames", "1", "--data-dir", data.string(),
                                       "--save-dir", (dir / "save").string()});
        ASSERT_EQ(first.exitCode, 0) << first.err;
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "save" / "save.db").c_str(), &h), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(h, "INSERT OR REPLACE INTO store VALUES('InitialToturial','int',1);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);

        // Where the button and its caption are on a 1280x720 screen.
        Options o;
        o.headless = true;
        o.dataDir = data.string();
        o.saveDir = (dir / "layout").string();
        std::ostringstream err;
        int code = 0;
        std::unique_ptr<GameSession> layout = GameSession::open(o, err, code);
        ASSERT_TRUE(layout) << err.str();
        layout->runtime().input.setScreenSize({1280.f, 720.f});
        layout->boot();
        layout->frame(0.02f);
        for (auto [name, rect] :
             {std::pair{"X2ExpButton", &button}, {"X2ExpButtonLabel", &label}}) {
            engine::GameObject* o = layout->runtime().scene.find(name);
            ASSERT_TRUE(o) << name;
            *rect = o->getComponent<engine::RectTransform>()->screenRect();
        }
    }
    void TearDown() override { fs::remove_all(dir); }

    // The game in a window for this many frames of 0.02 s, the x2 XP button
    // pressed at frame 20 (the first video is ready from frame 5 on) or not.
    ProcessResult play(const std::string& name, int frames, bool press = true) {
        const fs::path save = dir / name;
        fs::copy(dir / "save", save, fs::copy_options::recursive);
        const glm::vec2 at = button.center();
        std::ofstream replay(dir / (name + ".replay"));
        replay << "0 screen 1280 720\n19 mouse move " << at.x << " " << at.y << "\n";
        if (press) {
            replay << "20 mouse down left\n21 mouse up left\n";
        }
        replay.close();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
#if defined(__SANITIZE_ADDRESS__)
        // Mesa's one-time allocations cannot be told from leaks (see the
        // other window tests); every address check stays on.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string keep = asan ? asan : "";
        setenv("ASAN_OPTIONS", (keep + ":detect_leaks=0").c_str(), 1);
#endif
        ProcessResult r = runProcess(
            FORMICARY_EXE,
            {"--data-dir", data.string(), "--save-dir", save.string(), "--fixed-dt", "0.02",
             "--frames", std::to_string(frames), "--replay", (dir / (name + ".replay")).string(),
             "--screenshot", (dir / (name + ".png")).string(), "--verbose"});
#if defined(__SANITIZE_ADDRESS__)
        setenv("ASAN_OPTIONS", keep.c_str(), 1);
#endif
        unsetenv("SDL_VIDEODRIVER");
        return r;
    }

    RgbImage shot(const std::string& name) {
        RgbImage img;
        EXPECT_TRUE(loadPng((dir / (name + ".png")).string(), img)) << name;
        return img;
    }
    // Share of the pixels that differ clearly between two pictures.
    double changed(const std::string& a, const std::string& b) {
        const RgbImage x = shot(a), y = shot(b);
        if (x.width != y.width || x.height != y.height) {
            return 1.0;
        }
        long n = 0;
        for (int j = 0; j < x.height; ++j) {
            for (int i = 0; i < x.width; ++i) {
                const glm::ivec3 d = glm::abs(x.at(i, j) - y.at(i, j));
                n += std::max({d.x, d.y, d.z}) > 40;
            }
        }
        return static_cast<double>(n) / (static_cast<double>(x.width) * x.height);
    }
    // Share of the caption's pixels that are its white glyphs.
    double captionInk(const std::string& name) {
        const RgbImage img = shot(name);
        long ink = 0, all = 0;
        for (int y = static_cast<int>(label.min.y); y < static_cast<int>(label.max.y); ++y) {
            for (int x = static_cast<int>(label.min.x); x < static_cast<int>(label.max.x); ++x) {
                const glm::ivec3 c = img.at(x, img.height - 1 - y);
                ink += c.r > 200 && c.g > 200 && c.b > 200;
                ++all;
            }
        }
        return all ? static_cast<double>(ink) / static_cast<double>(all) : 0.0;
    }

    fs::path dir, data;
    engine::Rect button, label;
};

TEST_F(WindowRewardedVideo, PressingTheX2ButtonShowsAVideoAndItsEndStartsTheBoost) {
    // Half a second into the video: it is up, nothing granted yet.
    const ProcessResult watching = play("watching", 45);
    ASSERT_EQ(watching.exitCode, 0) << watching.err;
    EXPECT_EQ(occurrences(watching.err, "ads: rewarded video opened"), 1) << watching.err;
    EXPECT_EQ(occurrences(watching.err, "ads: rewarded video ended"), 0);
    EXPECT_EQ(occurrences(watching.err, "reward \"rewardX2\""), 0);

    // Past its end and its close: granted once, and the boost runs, so the
    // button has made way for the boost's fill.
    const ProcessResult watched = play("watched", 110);
    ASSERT_EQ(watched.exitCode, 0) << watched.err;
    EXPECT_EQ(occurrences(watched.err, "ads: rewarded video ended"), 1) << watched.err;
    EXPECT_EQ(occurrences(watched.err, "reward \"rewardX2\""), 1);
    EXPECT_EQ(occurrences(watched.err, "ads: rewarded video closed"), 1);

    // Without the press the caption stands there: its glyphs are what goes.
    const ProcessResult idle = play("idle", 110, false);
    ASSERT_EQ(idle.exitCode, 0) << idle.err;
    EXPECT_GT(captionInk("idle"), 0.04);
    EXPECT_LT(captionInk("watched"), 0.005);
    // The video is drawn over the whole game, and gone once it has closed.
    EXPECT_GT(changed("watching", "idle"), 0.6);
    EXPECT_LT(changed("watched", "idle"), 0.3);
}

} // namespace
