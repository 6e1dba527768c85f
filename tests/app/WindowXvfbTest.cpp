// The game in a real window on a virtual X server: scripted runs that end in
// a screenshot whose pixels are checked.
#include "app/GameSession.h"
#include "app/Screenshot.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/text/records.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "support/DriverLeaks.h"
#include "support/Process.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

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
        test::ignoreDriverLeaksInChildren();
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

std::map<std::string, std::string> readStore(const fs::path& db) {
    std::map<std::string, std::string> rows;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT key, kind, value FROM store", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + ":" +
                reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return rows;
}

// The object of that name anywhere in a scene file's tree, and a component of it.
const nlohmann::json* findObject(const nlohmann::json& objects, const std::string& name) {
    for (const auto& o : objects) {
        if (o.value("name", "") == name) {
            return &o;
        }
        if (o.contains("children")) {
            if (const nlohmann::json* c = findObject(o["children"], name)) {
                return c;
            }
        }
    }
    return nullptr;
}
nlohmann::json component(const nlohmann::json& object, const std::string& type) {
    for (const auto& c : object.value("components", nlohmann::json::array())) {
        if (c.value("type", "") == type) {
            return c;
        }
    }
    return nlohmann::json::object();
}

bool near(glm::ivec3 a, glm::ivec3 b, int tolerance) {
    const glm::ivec3 d = glm::abs(a - b);
    return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

// A colour of the sky's gradient, from its horizon colour up to its zenith.
bool onGradient(glm::ivec3 c, glm::ivec3 horizon, glm::ivec3 zenith, int tolerance) {
    const glm::vec3 span(zenith - horizon);
    const float lengthSquared = glm::dot(span, span);
    const float t =
        lengthSquared > 0.f
            ? std::clamp(glm::dot(glm::vec3(c - horizon), span) / lengthSquared, 0.f, 1.f)
            : 0.f;
    return near(c, glm::ivec3(glm::round(glm::vec3(horizon) + t * span)), tolerance);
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

TEST_F(WindowXvfb, SkyAboveAndGroundBelowTheHorizonInEveryKindOfContext) {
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
    struct Way {
        const char* gl;
        bool offscreen; // SDL's display-less driver instead of the X server
    };
    for (const Way way : {Way{"core", false}, Way{"es", false}, Way{"core", true}}) {
        const std::string name = std::string(way.gl) + (way.offscreen ? "-offscreen" : "");
        SCOPED_TRACE(name);
        const fs::path shot = dir / (name + ".png");
        setenv("FORMICARY_GL", way.gl, 1);
        const std::vector<std::string> args{
            "--data-dir", data.string(), "--save-dir", (dir / "save").string(), "--fixed-dt",
            "0.02",       "--frames",    "4",          "--screenshot",          shot.string()};
        if (way.offscreen) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        }
        const ProcessResult r = way.offscreen ? runProcess(FORMICARY_EXE, args) : runWindowed(args);
        unsetenv("SDL_VIDEODRIVER");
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

TEST_F(WindowXvfb, TheShippedGameRunsItsFramesLeavesAPictureAndRecordsTheWindowSize) {
    const fs::path shot = dir / "game.png";
    const fs::path recording = dir / "input.replay";
    const ProcessResult r =
        runWindowed({"--save-dir", (dir / "save").string(), "--fixed-dt", "0.02", "--frames", "30",
                     "--screenshot", shot.string(), "--record", recording.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("30 frames"), std::string::npos) << r.out;
    RgbImage img;
    ASSERT_TRUE(loadPng(shot.string(), img));
    EXPECT_EQ(img.width, 1280);
    EXPECT_EQ(img.height, 720);
    EXPECT_TRUE(fs::exists(dir / "save" / "save.db"));
    // The window told the game its size first. Nobody pressed anything (the
    // X server may report where its pointer rests).
    std::ifstream in(recording);
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            events.push_back(line);
        }
    }
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "0 screen 1280 720");
    for (const std::string& e : events) {
        EXPECT_TRUE(e.find(" down ") == std::string::npos) << e;
    }
}

TEST_F(WindowXvfb, TheBenchmarkReportsFrameTimesDrawCallsStartAndMemory) {
    const ProcessResult r =
        runWindowed({"--save-dir", (dir / "save").string(), "--bench-frames", "60"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(r.out, m,
                          std::regex(R"(median frame ([0-9.]+) ms \(simulation ([0-9.]+) ms, )"
                                     R"(drawing ([0-9.]+) ms\))")))
        << r.out;
    const double frame = std::stod(m[1]), simulation = std::stod(m[2]), drawing = std::stod(m[3]);
    EXPECT_GT(frame, 0.0);
    EXPECT_LE(simulation + drawing, frame * 1.5 + 0.05) << "the parts are parts of the frame";
    ASSERT_TRUE(std::regex_search(r.out, m,
                                  std::regex(R"(draw calls per frame: median (\d+), most (\d+))")))
        << r.out;
    EXPECT_GT(std::stoi(m[1]), 0);
    EXPECT_LE(std::stoi(m[2]), 150);
    ASSERT_TRUE(std::regex_search(r.out, m,
                                  std::regex(R"(cold start to the first drawn frame ([0-9.]+) s)")))
        << r.out;
    EXPECT_GT(std::stod(m[1]), 0.0);
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(resident memory ([0-9.]+) MB)")))
        << r.out;
    EXPECT_GT(std::stod(m[1]), 1.0);
#if !defined(__SANITIZE_ADDRESS__) // the sanitizer's shadow memory counts as resident
    EXPECT_LT(std::stod(m[1]), 200.0);
#endif
    EXPECT_NE(r.out.find("60 frames"), std::string::npos) << r.out;
}

TEST_F(WindowXvfb, AReplayedWalkLookAndJumpEndsWhereItShouldAndShowsTheWorldAndTheHud) {
    // What the game's data says about the walker and its eye.
    const nlohmann::json player = nlohmann::json::parse(
        std::ifstream(fs::path(FORMICARY_DATA_DIR) / "scenes" / "player.json"))["objects"];
    const nlohmann::json* body = findObject(player, "Player");
    const nlohmann::json* eye = findObject(player, "Camera");
    ASSERT_TRUE(body && eye);
    const glm::vec3 start(body->at("position")[0], body->at("position")[1],
                          body->at("position")[2]);
    const nlohmann::json movement = component(*body, "PelloMovement");
    const float walkSpeed = movement.at("walkSpeed");
    const float sensitivity = movement.at("sensivity");
    const nlohmann::json camera = component(*eye, "Camera");
    const float fov = camera.value("fieldOfView", 60.f);
    const auto sky = glm::ivec3(glm::round(
        glm::vec3(camera.value("clearColor", std::vector<float>{0.55f, 0.75f, 0.95f})[0],
                  camera.value("clearColor", std::vector<float>{0.55f, 0.75f, 0.95f})[1],
                  camera.value("clearColor", std::vector<float>{0.55f, 0.75f, 0.95f})[2]) *
        255.f));
    // The sky runs from the clear colour at the horizon up to the light's sky
    // colour, when the scene's light gives one.
    glm::ivec3 zenith = sky;
    {
        const nlohmann::json world = nlohmann::json::parse(
            std::ifstream(fs::path(FORMICARY_DATA_DIR) / "scenes" / "world.json"))["objects"];
        const nlohmann::json* sun = findObject(world, "Sun");
        ASSERT_TRUE(sun);
        const nlohmann::json light = component(*sun, "DirectionalLight");
        const std::vector<float> top = light.value("skyColor", std::vector<float>{});
        if (top.size() == 4 && top[3] > 0.f) {
            zenith = glm::ivec3(glm::round(glm::vec3(top[0], top[1], top[2]) * 255.f));
        }
    }

    // Walk forward 2 s, drag the look field 150 px right and 50 px down, jump.
    const fs::path replay = dir / "walk.replay";
    {
        std::ofstream r(replay);
        r << "0 screen 1280 720\n10 key down W\n110 key up W\n120 mouse move 1000 360\n"
             "121 mouse down left\n";
        for (int i = 1; i <= 5; ++i) {
            r << 121 + i << " mouse move " << 1000 + 30 * i << " " << 360 - 10 * i << "\n";
        }
        r << "127 mouse up left\n140 key down Space\n141 key up Space\n";
    }
    auto play = [&](const fs::path& save, const fs::path& shot) {
        return runWindowed({"--save-dir", save.string(), "--fixed-dt", "0.02", "--frames", "170",
                            "--replay", replay.string(), "--screenshot", shot.string()});
    };
    const ProcessResult r = play(dir / "first", dir / "first.png");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rows = readStore(dir / "first" / "save.db");

    // Two seconds of walking at walk speed, give or take one frame's step.
    ASSERT_TRUE(rows.count("PlayerPosition"));
    const auto p = engine::records::parseFloats(rows.at("PlayerPosition").substr(5), '/', 3);
    ASSERT_TRUE(p) << rows.at("PlayerPosition");
    EXPECT_NEAR((*p)[2] - start.z, walkSpeed * 2.f, walkSpeed * 0.02f * 1.5f);
    EXPECT_NEAR((*p)[0], start.x, 1e-3f);
    // The drag turned the body right and tipped the eye down by pixels times
    // sensitivity times the step.
    const float yaw = 150.f * sensitivity * 0.02f, pitch = 50.f * sensitivity * 0.02f;
    const auto turn = engine::records::parseFloats(rows.at("CameraRotate").substr(5), '/', 4);
    const auto tilt = engine::records::parseFloats(rows.at("CameraMove").substr(5), '/', 4);
    ASSERT_TRUE(turn && tilt);
    EXPECT_NEAR((*turn)[1], std::sin(glm::radians(yaw / 2.f)), 1e-4f);
    EXPECT_NEAR((*tilt)[0], std::sin(glm::radians(pitch / 2.f)), 1e-4f);

    RgbImage img;
    ASSERT_TRUE(loadPng((dir / "first.png").string(), img));
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);
    // Not blank: a world of many colours, not one flat fill.
    std::map<int, int> colours;
    for (int y = 0; y < img.height; y += 4) {
        for (int x = 0; x < img.width; x += 4) {
            const glm::ivec3 c = img.at(x, y) / 8;
            ++colours[c.x * 1024 + c.y * 32 + c.z];
        }
    }
    EXPECT_GT(colours.size(), 20u);
    // Looking down moves the horizon up from the middle of the picture.
    const double half = img.height / 2.0;
    const int horizon = static_cast<int>(half - std::tan(glm::radians(pitch)) /
                                                    std::tan(glm::radians(fov / 2.f)) * half);
    ASSERT_LT(horizon, img.height / 2 - 50);
    // The ground ends some way off, so sky shows down to a little below the
    // horizon, and none further down.
    const int margin = 24;
    auto isSky = [&](glm::ivec3 c) { return onGradient(c, sky, zenith, 4); };
    int lowestSky = -1;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            if (isSky(img.at(x, y))) {
                lowestSky = y;
                break;
            }
        }
    }
    EXPECT_GT(share(img, 0, horizon - margin, isSky), 0.1);
    EXPECT_NEAR(lowestSky, horizon, margin);
    EXPECT_LT(share(img, horizon + margin, img.height, isSky), 0.001);

    // The HUD's stage number is drawn in its label's rectangle: lay the HUD
    // out the way the window did and look there for the text's colour.
    Options o;
    o.headless = true;
    o.saveDir = (dir / "layout").string();
    std::ostringstream err;
    int code = 0;
    std::unique_ptr<GameSession> layout = GameSession::open(o, err, code);
    ASSERT_TRUE(layout) << err.str();
    layout->runtime().input.setScreenSize({1280.f, 720.f});
    layout->boot();
    layout->frame(0.02f);
    layout->frame(0.02f);
    engine::GameObject* label = layout->runtime().scene.find("LevelInfo");
    ASSERT_TRUE(label);
    const engine::Rect box = label->getComponent<engine::RectTransform>()->screenRect();
    const auto ink =
        glm::ivec3(glm::round(glm::vec3(label->getComponent<engine::Text>()->color) * 255.f));
    int inked = 0, all = 0;
    for (int y = static_cast<int>(box.min.y); y < static_cast<int>(box.max.y); ++y) {
        for (int x = static_cast<int>(box.min.x); x < static_cast<int>(box.max.x); ++x) {
            inked += near(img.at(x, img.height - 1 - y), ink, 40);
            ++all;
        }
    }
    EXPECT_GT(inked, 30) << "the label's glyph";
    EXPECT_LT(inked, all / 2) << "a glyph, not a filled box";
    layout.reset();

    // The same input from the same empty save ends in the same store, in the
    // window again and without one: drawing never changes the game's course.
    ASSERT_EQ(play(dir / "second", dir / "second.png").exitCode, 0);
    EXPECT_EQ(readStore(dir / "second" / "save.db"), rows);
    const ProcessResult headless = runProcess(
        FORMICARY_EXE, {"--headless", "--save-dir", (dir / "headless").string(), "--fixed-dt",
                        "0.02", "--frames", "170", "--replay", replay.string()});
    ASSERT_EQ(headless.exitCode, 0) << headless.err;
    EXPECT_EQ(readStore(dir / "headless" / "save.db"), rows);
}

// The death panel is drawn over the whole HUD and holds the screen: the
// community button under its backdrop and the inventory key do nothing.
TEST_F(WindowXvfb, TheDeathPanelIsOnTopAndNothingBehindItReacts) {
    const fs::path save = dir / "save";
    ASSERT_EQ(
        runProcess(FORMICARY_EXE, {"--headless", "--frames", "1", "--save-dir", save.string()})
            .exitCode,
        0);
    {
        // Dead, with the tutorial over so that the community buttons show.
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open((save / "save.db").c_str(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h,
                               "INSERT OR REPLACE INTO store VALUES('player_hp','float',0.0);"
                               "INSERT OR REPLACE INTO store VALUES('TutorialID','int',16);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    // The layout in canvas units (1920x1080) is two thirds of a pixel here.
    const nlohmann::json hud =
        nlohmann::json::parse(std::ifstream(fs::path(FORMICARY_DATA_DIR) / "scenes" / "hud.json"));
    const nlohmann::json* community = findObject(hud["objects"], "Community");
    const nlohmann::json* chat = findObject(hud["objects"], "CommunityChat");
    ASSERT_TRUE(community && chat);
    const nlohmann::json place = component(*community, "RectTransform");
    const nlohmann::json button = component(*chat, "RectTransform");
    const float left =
        place["anchoredPosition"][0].get<float>() - place["sizeDelta"][0].get<float>() / 2.f;
    const glm::vec2 chatAt = glm::vec2(left + button["anchoredPosition"][0].get<float>(),
                                       place["anchoredPosition"][1].get<float>()) *
                             (2.f / 3.f);
    const fs::path replay = dir / "dead.replay";
    std::ofstream(replay) << "0 screen 1280 720\n5 mouse move " << chatAt.x << " " << chatAt.y
                          << "\n6 mouse down left\n7 mouse up left\n"
                             "10 touch down 0 "
                          << chatAt.x << " " << chatAt.y
                          << "\n11 touch up 0\n15 key down Tab\n16 key up Tab\n";
    const fs::path shot = dir / "dead.png";
    const ProcessResult r =
        runWindowed({"--save-dir", save.string(), "--fixed-dt", "0.02", "--frames", "30",
                     "--replay", replay.string(), "--screenshot", shot.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rows = readStore(save / "save.db");
    EXPECT_FALSE(rows.count("event_first_discord")) << "the community button behind never fired";
    EXPECT_EQ(rows.at("player_hp"), "float:0.0") << "the panel is still up";

    RgbImage img;
    ASSERT_TRUE(loadPng(shot.string(), img));
    auto text = [](glm::ivec3 c) {
        return std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z);
    };
    auto pixel = [&](glm::vec2 canvas) {
        const glm::vec2 p = canvas * (2.f / 3.f);
        return img.at(static_cast<int>(p.x), img.height - 1 - static_cast<int>(p.y));
    };
    const nlohmann::json* panel = findObject(hud["objects"], "DiePanel");
    ASSERT_TRUE(panel);
    const auto panelColour = glm::ivec3(glm::round(
        glm::vec3(component(*panel, "Image")["color"][0], component(*panel, "Image")["color"][1],
                  component(*panel, "Image")["color"][2]) *
        255.f));
    // Where the action button stands, inside the panel: the panel is drawn.
    EXPECT_TRUE(near(pixel({1400.f, 430.f}), panelColour, 6)) << text(pixel({1400, 430}));
    // The community button shows dimmed by the panel's backdrop (probed by
    // its corner, away from its label).
    const glm::vec2 chatCorner = chatAt * 1.5f + glm::vec2(-50.f, 35.f);
    const nlohmann::json chatImage = component(*chat, "Image");
    const glm::vec3 chatColour(chatImage["color"][0], chatImage["color"][1], chatImage["color"][2]);
    const float backdrop = component(*panel, "Canvas")["backdrop"][3];
    EXPECT_TRUE(
        near(pixel(chatCorner), glm::ivec3(glm::round(chatColour * (1.f - backdrop) * 255.f)), 8))
        << text(pixel(chatCorner));
    // Tab did not open the inventory: its colour shows nowhere beside the panel.
    const nlohmann::json gameplay = nlohmann::json::parse(
        std::ifstream(fs::path(FORMICARY_DATA_DIR) / "scenes" / "hud_gameplay.json"));
    const nlohmann::json* screen = findObject(gameplay["objects"], "InventoryScreen");
    ASSERT_TRUE(screen);
    const nlohmann::json bag = component(*screen, "Image")["color"];
    const auto bagColour = glm::ivec3(glm::round(glm::vec3(bag[0], bag[1], bag[2]) * 255.f));
    for (glm::vec2 p : {glm::vec2(300, 900), glm::vec2(1600, 900), glm::vec2(300, 240)}) {
        EXPECT_FALSE(near(pixel(p), bagColour, 4)) << p.x << "," << p.y;
    }
}

// A quit request (closing the window, or a SIGTERM, which SDL turns into
// one) ends the loop normally: the store is committed and the run exits 0.
TEST(WindowOffscreen, AQuitRequestEndsTheRunWithCodeZeroAndASavedStore) {
    const fs::path dir =
        fs::temp_directory_path() / ("formicary-quit-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const fs::path out = dir / "out", err = dir / "err";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    test::ignoreDriverLeaksInChildren();
    std::vector<std::string> args{FORMICARY_EXE, "--save-dir", (dir / "save").string(),
                                  "--verbose"};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("SDL_VIDEODRIVER");

    auto read = [](const fs::path& f) {
        std::ifstream in(f);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // Playing once the window has said what it draws with and the game scene
    // has stored its first frame (slow under the sanitizers); then some frames.
    for (int i = 0; i < 400 && read(err).find("window:") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (int i = 0; i < 400 && !fs::exists(dir / "save" / "save.db"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (int i = 0; i < 400 && readStore(dir / "save" / "save.db").count("TutorialID") == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << read(err);
    EXPECT_EQ(WEXITSTATUS(status), 0) << read(err);
    EXPECT_NE(read(out).find("frames"), std::string::npos) << read(out);
    EXPECT_EQ(readStore(dir / "save" / "save.db").count("TutorialID"), 1u);
    fs::remove_all(dir);
}

} // namespace
