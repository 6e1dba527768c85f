// The game in a real window on a virtual X server: scripted runs that end in
// a screenshot whose pixels are checked.
#include "app/Screenshot.h"
#include "support/Process.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>

namespace fs = std::filesystem;

namespace {

constexpr const char* kXvfbRun = "/usr/bin/xvfb-run";

class WindowXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kXvfbRun)) {
            GTEST_SKIP() << "xvfb-run is not installed";
        }
        dir = fs::temp_directory_path() /
              ("formicary-window-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
#if defined(__SANITIZE_ADDRESS__)
        // The window's child keeps every address check but not the leak
        // check: Mesa's driver is unloaded before it runs, so its one-time
        // allocations cannot be told from ours, and a full unwind through the
        // shader compiler takes minutes. The drawing code's own leaks are
        // checked in-process by the interface, mesh and draw-list tests.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
#endif
    }
    void TearDown() override {
        if (!dir.empty()) {
            fs::remove_all(dir);
        }
    }

    ProcessResult runWindowed(std::vector<std::string> args) {
        std::vector<std::string> all{"-a", FORMICARY_EXE};
        all.insert(all.end(), args.begin(), args.end());
        return runProcess(kXvfbRun, all);
    }

    // A copy of the game's data whose scene 1 holds only these objects.
    fs::path dataWith(const nlohmann::json& objects) {
        const fs::path data = dir / "data";
        fs::copy(FORMICARY_DATA_DIR, data, fs::copy_options::recursive);
        std::ofstream(data / "scenes" / "scene1.json")
            << nlohmann::json{{"objects", objects}}.dump(1);
        return data;
    }

    fs::path dir;
};

bool near(glm::ivec3 a, glm::ivec3 b, int tolerance) {
    const glm::ivec3 d = glm::abs(a - b);
    return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

// Share of the pixels in rows [top, bottom) that pass.
template <class Pred> double share(const RgbImage& img, int top, int bottom, Pred pass) {
    long hits = 0, all = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < img.width; ++x) {
            hits += pass(img.at(x, y));
            ++all;
        }
    }
    return all ? static_cast<double>(hits) / static_cast<double>(all) : 0.0;
}

TEST_F(WindowXvfb, SkyAboveAndGroundBelowTheHorizonInCoreAndEsContexts) {
    // Eye half a unit up, pitched 15 degrees down, over a lit plane that
    // reaches past the far clip (500), so its edge meets the horizon; no fog.
    const float pitch = 15.f;
    const nlohmann::json objects = nlohmann::json::array({
        {{"name", "TestEye"},
         {"position", {0, 0.5, 0}},
         {"euler", {pitch, 0, 0}},
         {"components",
          {{{"type", "Camera"}, {"fieldOfView", 60}, {"clearColor", {0.2, 0.4, 0.8, 1}}}}}},
        {{"name", "TestSun"},
         {"euler", {90, 0, 0}},
         {"components", {{{"type", "DirectionalLight"}, {"fogStart", 5000}, {"fogEnd", 6000}}}}},
        {{"name", "TestGround"},
         {"components",
          {{{"type", "MeshRenderer"},
            {"mesh", "plane"},
            {"size", {2000, 1, 2000}},
            {"color", {0.2, 0.6, 0.1, 1}}}}}},
    });
    const fs::path data = dataWith(objects);
    const glm::ivec3 sky(51, 102, 204);
    for (const char* gl : {"core", "es"}) {
        SCOPED_TRACE(gl);
        const fs::path shot = dir / (std::string(gl) + ".png");
        setenv("FORMICARY_GL", gl, 1);
        const ProcessResult r =
            runWindowed({"--data-dir", data.string(), "--save-dir", (dir / "save").string(),
                         "--fixed-dt", "0.02", "--frames", "4", "--screenshot", shot.string()});
        unsetenv("FORMICARY_GL");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        RgbImage img;
        ASSERT_TRUE(loadPng(shot.string(), img));
        ASSERT_EQ(img.width, 1280);
        ASSERT_EQ(img.height, 720);
        // Rows from the top to the horizon: half the height less the pitch's
        // share of the half field of view.
        const double half = img.height / 2.0;
        const int horizon = static_cast<int>(half - std::tan(pitch * M_PI / 180.0) /
                                                        std::tan(30.0 * M_PI / 180.0) * half);
        auto isSky = [&](glm::ivec3 c) { return near(c, sky, 3); };
        auto isGround = [](glm::ivec3 c) { return c.y > c.x + 40 && c.y > c.z + 40; };
        EXPECT_GT(share(img, 0, horizon - 4, isSky), 0.99);
        EXPECT_GT(share(img, horizon + 4, img.height, isGround), 0.99);
        EXPECT_LT(share(img, horizon + 4, img.height, isSky), 0.001);
        // Lit from straight above: the ground is brighter than its ambient part.
        const glm::ivec3 ground = img.at(img.width / 2, img.height - 1);
        EXPECT_GT(ground.y, static_cast<int>(0.6 * 255 * 0.45) + 20);
    }
}

TEST_F(WindowXvfb, TheShippedGameRunsAFixedNumberOfFramesAndLeavesAPicture) {
    const fs::path shot = dir / "game.png";
    const ProcessResult r = runWindowed({"--save-dir", (dir / "save").string(), "--fixed-dt",
                                         "0.02", "--frames", "30", "--screenshot", shot.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("30 frames"), std::string::npos) << r.out;
    RgbImage img;
    ASSERT_TRUE(loadPng(shot.string(), img));
    EXPECT_EQ(img.width, 1280);
    EXPECT_EQ(img.height, 720);
    EXPECT_TRUE(fs::exists(dir / "save" / "save.db"));
}

} // namespace
