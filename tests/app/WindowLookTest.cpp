// The look of the drawn world, checked by statistics of screenshot regions
// rather than a reference picture: the sky darkens and blues towards the top,
// a textured ground varies where a plain one does not, and an object's shadow
// is darker than the same ground in the light. In a core and an ES context.
#include "app/DrawList.h"
#include "app/Renderer.h"
#include "app/Screenshot.h"
#include "app/Window.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "support/DriverLeaks.h"
#include "support/GameFixture.h"
#include "support/Process.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>

namespace fs = std::filesystem;

namespace {

constexpr const char* kXvfbRun = "/usr/bin/xvfb-run";

struct Stats {
    glm::dvec3 mean{0.0};
    double variance = 0.0; // of the brightness
};

// Mean colour and brightness variance of the pixels in a square around p.
Stats statsAround(const RgbImage& img, glm::ivec2 p, int half) {
    glm::dvec3 sum(0.0);
    double sum2 = 0.0, lsum = 0.0;
    int n = 0;
    for (int y = p.y - half; y <= p.y + half; ++y) {
        for (int x = p.x - half; x <= p.x + half; ++x) {
            if (x < 0 || y < 0 || x >= img.width || y >= img.height) {
                continue;
            }
            const glm::dvec3 c(img.at(x, y));
            const double l = (c.r + c.g + c.b) / 3.0;
            sum += c;
            lsum += l;
            sum2 += l * l;
            ++n;
        }
    }
    if (n == 0) {
        return {};
    }
    const double ml = lsum / n;
    return {sum / double(n), sum2 / n - ml * ml};
}

double brightness(const glm::dvec3& c) {
    return (c.r + c.g + c.b) / 3.0;
}

class WindowLook : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kXvfbRun)) {
            GTEST_SKIP() << "xvfb-run is not installed";
        }
        dir = fs::temp_directory_path() /
              ("formicary-look-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        test::ignoreDriverLeaksInChildren();
    }
    void TearDown() override {
        if (!dir.empty()) {
            fs::remove_all(dir);
        }
    }
    fs::path dir;
};

TEST_F(WindowLook, SkyGradientTexturedGroundAndAShadow) {
    // Eye 2 up, looking along +Z and 5 degrees up; the light comes from -X
    // (it travels +X), 50 degrees above the horizon, so the box's shadow falls
    // to its right on the ground the eye sees. The ground left of x = 0 is
    // soil, right of it plain.
    const glm::vec3 eye(0.f, 2.f, 0.f);
    const float pitch = -5.f, fov = 60.f;
    const glm::vec3 box(2.f, 1.f, 8.f), boxSize(1.5f, 2.f, 1.5f);
    const nlohmann::json objects = nlohmann::json::array({
        {{"name", "TestEye"},
         {"position", {eye.x, eye.y, eye.z}},
         {"euler", {pitch, 0, 0}},
         {"components",
          {{{"type", "Camera"}, {"fieldOfView", fov}, {"clearColor", {0.78, 0.86, 0.94, 1}}}}}},
        {{"name", "TestSun"},
         {"euler", {50, 90, 0}},
         {"components",
          {{{"type", "DirectionalLight"},
            {"skyColor", {0.2, 0.4, 0.85, 1}},
            {"fogStart", 60},
            {"fogEnd", 200}}}}},
        {{"name", "Soil"},
         {"position", {-100, 0, 0}},
         {"components",
          {{{"type", "MeshRenderer"},
            {"mesh", "plane"},
            {"size", {200, 1, 200}},
            {"color", {0.6, 0.45, 0.3, 1}},
            {"texture", "soil"},
            {"tiling", {40, 40}}}}}},
        {{"name", "Plain"},
         {"position", {100, 0, 0}},
         {"components",
          {{{"type", "MeshRenderer"},
            {"mesh", "plane"},
            {"size", {200, 1, 200}},
            {"color", {0.6, 0.45, 0.3, 1}}}}}},
        {{"name", "Block"},
         {"position", {box.x, box.y, box.z}},
         {"components",
          {{{"type", "MeshRenderer"},
            {"mesh", "box"},
            {"size", {boxSize.x, boxSize.y, boxSize.z}},
            {"color", {0.5, 0.5, 0.5, 1}}}}}},
    });
    const fs::path data = dir / "data";
    fs::copy(FORMICARY_DATA_DIR, data, fs::copy_options::recursive);
    std::ofstream(data / "scenes" / "scene1.json") << nlohmann::json{{"objects", objects}}.dump(1);

    // Where a ground point lands in the 1280x720 picture (rows top-down).
    const glm::mat4 view = glm::lookAtLH(
        eye, eye + glm::vec3(0.f, std::sin(glm::radians(-pitch)), std::cos(glm::radians(pitch))),
        glm::vec3(0.f, 1.f, 0.f));
    const glm::mat4 projection =
        glm::perspectiveLH_NO(glm::radians(fov), 1280.f / 720.f, 0.05f, 500.f);
    auto pixel = [&](glm::vec3 world) {
        const glm::vec4 c = projection * view * glm::vec4(world, 1.f);
        const glm::vec2 ndc = glm::vec2(c) / c.w;
        return glm::ivec2(static_cast<int>((ndc.x * 0.5f + 0.5f) * 1280.f),
                          static_cast<int>((0.5f - ndc.y * 0.5f) * 720.f));
    };
    // The shadow's middle: the light drops 2 units over 2 / tan(50) to the side.
    const float reach = boxSize.y / std::tan(glm::radians(50.f));
    const glm::vec3 inShadow(box.x + boxSize.x * 0.5f + reach * 0.5f, 0.f, box.z);
    const glm::vec3 inLight(box.x + boxSize.x * 0.5f + reach + 2.f, 0.f, box.z);
    const glm::vec3 soil(-3.f, 0.f, box.z);
    const int horizon = pixel(eye + glm::vec3(0.f, 0.f, 400.f)).y;

    for (const char* gl : {"core", "es"}) {
        SCOPED_TRACE(gl);
        const fs::path shot = dir / (std::string(gl) + ".png");
        setenv("FORMICARY_GL", gl, 1);
        // A server number of its own, away from the one the other window tests
        // start looking at, so that two runs never pick the same display.
        const std::string server = std::to_string(400 + std::random_device{}() % 400);
        const ProcessResult r =
            runProcess(kXvfbRun, {"-a", "-n", server, FORMICARY_EXE, "--data-dir", data.string(),
                                  "--save-dir", (dir / "save").string(), "--fixed-dt", "0.02",
                                  "--frames", "4", "--screenshot", shot.string()});
        unsetenv("FORMICARY_GL");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        RgbImage img;
        ASSERT_TRUE(loadPng(shot.string(), img));
        ASSERT_EQ(img.width, 1280);
        ASSERT_EQ(img.height, 720);

        // The sky: darker and bluer at the top than just above the horizon.
        ASSERT_GT(horizon, 100);
        const Stats top = statsAround(img, {320, 12}, 10);
        const Stats low = statsAround(img, {320, horizon - 20}, 10);
        EXPECT_LT(brightness(top.mean), brightness(low.mean) - 20.0);
        EXPECT_GT(top.mean.b - top.mean.r, low.mean.b - low.mean.r + 20.0);

        // The ground: soil shows grain and pebbles, the plain ground is smooth.
        const Stats grain = statsAround(img, pixel(soil), 24);
        const Stats plain = statsAround(img, pixel(inLight + glm::vec3(1.f, 0.f, 0.f)), 24);
        EXPECT_GT(grain.variance, plain.variance + 20.0)
            << "soil " << grain.variance << ", plain " << plain.variance;

        // The shadow: the same plain ground, much darker beside the box.
        const Stats shade = statsAround(img, pixel(inShadow), 4);
        const Stats lit = statsAround(img, pixel(inLight), 4);
        EXPECT_LT(brightness(shade.mean), 0.75 * brightness(lit.mean))
            << "shadow " << brightness(shade.mean) << ", light " << brightness(lit.mean);
        EXPECT_GT(brightness(shade.mean), 10.0) << "ambient light still reaches the shadow";
    }
}

// Where the window has no samples, the world's edges are smoothed after it is
// drawn: pixels change only where the picture has an edge, a slanted edge gets
// in-between shades, and flat regions keep their colour.
TEST_F(WindowLook, EdgeSmoothingBlendsEdgesAndLeavesRegionsAlone) {
    const nlohmann::json objects = nlohmann::json::array({
        {{"name", "TestEye"},
         {"position", {0, 2, 0}},
         {"components", {{{"type", "Camera"}, {"clearColor", {0.78, 0.86, 0.94, 1}}}}}},
        {{"name", "TestSun"},
         {"euler", {50, 30, 0}},
         {"components", {{{"type", "DirectionalLight"}, {"shadows", false}}}}},
        {{"name", "Ground"},
         {"components",
          {{{"type", "MeshRenderer"},
            {"mesh", "plane"},
            {"size", {400, 1, 400}},
            {"color", {0.45, 0.35, 0.25, 1}}}}}},
        {{"name", "Tilted"},
         {"position", {0, 2.5, 8}},
         {"euler", {0, 0, 25}},
         {"components",
          {{{"type", "MeshRenderer"},
            {"mesh", "box"},
            {"size", {2.5, 2.5, 0.5}},
            {"color", {0.15, 0.2, 0.6, 1}}}}}},
    });
    const fs::path data = dir / "data";
    fs::copy(FORMICARY_DATA_DIR, data, fs::copy_options::recursive);
    std::ofstream(data / "scenes" / "scene1.json") << nlohmann::json{{"objects", objects}}.dump(1);

    auto shoot = [&](const char* gl, bool smoothing, RgbImage& img) {
        const fs::path shot = dir / (std::string(gl) + (smoothing ? "-on.png" : "-off.png"));
        setenv("FORMICARY_GL", gl, 1);
        setenv("FORMICARY_EDGE_AA", smoothing ? "1" : "0", 1);
        const std::string server = std::to_string(400 + std::random_device{}() % 400);
        const ProcessResult r =
            runProcess(kXvfbRun, {"-a", "-n", server, FORMICARY_EXE, "--data-dir", data.string(),
                                  "--save-dir", (dir / "save").string(), "--fixed-dt", "0.02",
                                  "--frames", "4", "--screenshot", shot.string()});
        unsetenv("FORMICARY_GL");
        unsetenv("FORMICARY_EDGE_AA");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_TRUE(loadPng(shot.string(), img));
        ASSERT_EQ(img.width, 1280);
    };
    auto luma = [](const RgbImage& img, int x, int y) {
        return brightness(glm::dvec3(img.at(x, y)));
    };
    for (const char* gl : {"core", "es"}) {
        SCOPED_TRACE(gl);
        RgbImage off, on;
        ASSERT_NO_FATAL_FAILURE(shoot(gl, false, off));
        ASSERT_NO_FATAL_FAILURE(shoot(gl, true, on));
        ASSERT_EQ(on.height, off.height);

        int changed = 0, onEdges = 0;
        for (int y = 1; y + 1 < off.height; ++y) {
            for (int x = 1; x + 1 < off.width; ++x) {
                const glm::ivec3 d = glm::abs(glm::ivec3(on.at(x, y)) - glm::ivec3(off.at(x, y)));
                if (std::max(d.r, std::max(d.g, d.b)) <= 6) {
                    continue;
                }
                ++changed;
                double lo = 1e9, hi = -1e9;
                for (int j = -1; j <= 1; ++j) {
                    for (int i = -1; i <= 1; ++i) {
                        lo = std::min(lo, luma(off, x + i, y + j));
                        hi = std::max(hi, luma(off, x + i, y + j));
                    }
                }
                onEdges += hi - lo >= 12.0;
            }
        }
        EXPECT_GT(changed, 150) << "the tilted box's edges are smoothed";
        EXPECT_LT(changed, off.width * off.height / 50) << "only edges change";
        EXPECT_GE(onEdges, changed * 97 / 100) << "a change away from an edge";

        // Sky, ground and the box's face keep their colour.
        for (const glm::ivec2 p :
             {glm::ivec2(640, 40), glm::ivec2(200, 650), glm::ivec2(640, 300)}) {
            const Stats a = statsAround(off, p, 6), b = statsAround(on, p, 6);
            EXPECT_LT(glm::length(a.mean - b.mean), 2.0) << p.x << "," << p.y;
        }
    }
}

// Pictures split draws, water comes after the opaque meshes and before the
// glass, casters out of view are kept only while their shadow can reach it,
// and each particle system is one batch of its live particles.
class LookList : public GameFixture {
protected:
    engine::MeshRenderer* mesh(glm::vec3 at, const char* texture, float alpha = 1.f) {
        engine::GameObject* o = scene.createObject("mesh");
        o->transform().localPosition = at;
        auto* r = o->addComponent<engine::MeshRenderer>();
        r->texture = texture;
        r->color.a = alpha;
        return r;
    }
};

TEST_F(LookList, GroupsShadowCastersAndParticles) {
    scene.createObject("Eye")->addComponent<engine::Camera>();
    engine::GameObject* sun = scene.createObject("Sun");
    sun->transform().setLocalEulerAngles({90, 0, 0}); // straight down
    sun->addComponent<engine::DirectionalLight>();
    mesh({0, 0, 10}, "");
    mesh({1, 0, 10}, "soil");
    mesh({2, 0, 10}, "soil");
    mesh({0, -1, 8}, "water");
    mesh({0, -1, 6}, "", 0.5f);
    mesh({0, 0, -6}, ""); // behind the eye, its shadow falls behind it too
    mesh({0, 15, 8}, ""); // above the view, its shadow falls into it
    engine::GameObject* sparks = scene.createObject("Sparks");
    sparks->transform().localPosition = {0, 0, 5};
    auto* burst = sparks->addComponent<engine::ParticleSystem>();
    burst->life = 1.f;
    scene.createObject("Idle")->addComponent<engine::ParticleSystem>();
    step();
    burst->Emit(12);
    step(40); // two thirds of their life: fading

    DrawList list;
    list.build(scene, 16.f / 9.f);
    ASSERT_EQ(list.groups.size(), 4u) << "plain, soil, water, glass";
    EXPECT_EQ(list.groups[0].texture, "");
    EXPECT_EQ(list.groups[1].texture, "soil");
    EXPECT_EQ(list.groups[1].instances.size(), 2u);
    EXPECT_TRUE(list.groups[2].water && list.groups[2].transparent);
    EXPECT_TRUE(list.groups[3].transparent && !list.groups[3].water);

    ASSERT_TRUE(list.shadow.enabled);
    std::vector<float> casterZ, casterY;
    for (const DrawGroup& g : list.shadow.casters) {
        for (const DrawInstance& i : g.instances) {
            casterZ.push_back(i.model[3].z);
            casterY.push_back(i.model[3].y);
        }
    }
    EXPECT_EQ(casterZ.size(), 4u) << "three opaque in view and the one above it";
    EXPECT_EQ(std::count(casterZ.begin(), casterZ.end(), -6.f), 0);
    EXPECT_EQ(std::count(casterY.begin(), casterY.end(), 15.f), 1);

    ASSERT_EQ(list.particleBatches.size(), 1u) << "the idle system draws nothing";
    EXPECT_EQ(list.particleBatches[0].count, 12u);
    for (const ParticleInstance& p : list.particles) {
        EXPECT_LT(p.color.a, 0.999f);
        EXPECT_GT(p.color.a, 0.f);
    }
}

// A burst of particles in view shows on the screen, in the test's own window:
// the test runs itself again under xvfb-run, once for each kind of context.
class ParticlesOnScreen : public GameFixture {};

TEST_F(ParticlesOnScreen, ABurstInViewChangesThePixelsAroundIt) {
    const char* kind = std::getenv("FORMICARY_TEST_DISPLAY");
    if (!kind) {
        if (!fs::exists(kXvfbRun)) {
            GTEST_SKIP() << "xvfb-run is not installed";
        }
        test::ignoreDriverLeaksInChildren();
        for (const char* gl : {"core", "es"}) {
            setenv("FORMICARY_TEST_DISPLAY", gl, 1);
            const std::string server = std::to_string(400 + std::random_device{}() % 400);
            const ProcessResult r = runProcess(
                kXvfbRun,
                {"-a", "-n", server, fs::read_symlink("/proc/self/exe").string(),
                 "--gtest_filter=ParticlesOnScreen.ABurstInViewChangesThePixelsAroundIt"});
            unsetenv("FORMICARY_TEST_DISPLAY");
            EXPECT_EQ(r.exitCode, 0) << gl << "\n" << r.out << r.err;
        }
        return;
    }
    WindowSettings settings;
    settings.gles = std::string(kind) == "es";
    settings.vsync = false;
    std::string error;
    std::unique_ptr<Window> window = Window::open(settings, error);
    ASSERT_TRUE(window) << error;
    std::unique_ptr<Renderer> renderer = Renderer::create(*window, FORMICARY_DATA_DIR, error);
    ASSERT_TRUE(renderer) << error;
    rt.addSystem(renderer.get());

    engine::GameObject* eye = scene.createObject("Eye");
    eye->transform().localPosition = {0, 2, 0};
    eye->addComponent<engine::Camera>();
    engine::GameObject* sparks = scene.createObject("Sparks");
    sparks->transform().localPosition = {0, 2, 4};
    auto* burst = sparks->addComponent<engine::ParticleSystem>();
    burst->color = {1, 0.1f, 0.1f, 1};
    burst->size = 0.25f;
    burst->life = 10.f;
    burst->speed = 0.5f;
    burst->gravity = 0.f;
    step(2);
    const fs::path dir = fs::temp_directory_path() /
                         ("formicary-particles-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const glm::ivec2 size = window->drawableSize();
    const std::string a = (dir / "before.png").string(), b = (dir / "after.png").string();
    const bool shotBefore = writeScreenshot(a, size, error);
    burst->Emit(40);
    step(2);
    const bool shotAfter = writeScreenshot(b, size, error);
    RgbImage before, after;
    const bool loaded = loadPng(a, before) && loadPng(b, after);
    fs::remove_all(dir);
    renderer->releaseGpu();
    ASSERT_TRUE(shotBefore && shotAfter && loaded) << error;

    const glm::ivec2 centre(size.x / 2, size.y / 2);
    const Stats near0 = statsAround(before, centre, 40), near1 = statsAround(after, centre, 40);
    EXPECT_GT(near1.mean.r - near1.mean.g, near0.mean.r - near0.mean.g + 10.0)
        << "red specks around the burst";
    const Stats far0 = statsAround(before, {60, 60}, 20), far1 = statsAround(after, {60, 60}, 20);
    EXPECT_LT(glm::length(far1.mean - far0.mean), 1.0) << "nothing changes far from it";
}

// A drawn frame is flushed and left in the back buffer, and the next draw
// shows it before drawing its own: the picture on screen is never more than
// one frame behind, and the back buffer read after a draw is that frame's.
class QueuedPicture : public GameFixture {};

TEST_F(QueuedPicture, EachDrawShowsThePreviousFrameAndLeavesItsOwnInTheBackBuffer) {
    if (!std::getenv("FORMICARY_TEST_DISPLAY")) {
        if (!fs::exists(kXvfbRun)) {
            GTEST_SKIP() << "xvfb-run is not installed";
        }
        test::ignoreDriverLeaksInChildren();
        setenv("FORMICARY_TEST_DISPLAY", "core", 1);
        const std::string server = std::to_string(400 + std::random_device{}() % 400);
        const ProcessResult r =
            runProcess(kXvfbRun, {"-a", "-n", server, fs::read_symlink("/proc/self/exe").string(),
                                  "--gtest_filter=QueuedPicture.*"});
        unsetenv("FORMICARY_TEST_DISPLAY");
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return;
    }
    WindowSettings settings;
    settings.vsync = false;
    std::string error;
    std::unique_ptr<Window> window = Window::open(settings, error);
    ASSERT_TRUE(window) << error;
    std::unique_ptr<Renderer> renderer = Renderer::create(*window, FORMICARY_DATA_DIR, error);
    ASSERT_TRUE(renderer) << error;
    rt.addSystem(renderer.get());

    scene.createObject("Eye")->addComponent<engine::Camera>();
    engine::GameObject* box = scene.createObject("Box");
    box->transform().localPosition = {0, 0, 3};
    auto* look = box->addComponent<engine::MeshRenderer>();
    const fs::path dir =
        fs::temp_directory_path() / ("formicary-queued-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const glm::ivec2 size = window->drawableSize();
    const glm::ivec2 centre(size.x / 2, size.y / 2);
    struct Frame {
        glm::vec4 color;
        bool red; // which channel leads at the centre of the back buffer
    };
    const Frame frames[] = {{{1, 0, 0, 1}, true}, {{0, 0, 1, 1}, false}, {{1, 0, 0, 1}, true}};
    long long drawn = 0;
    for (const Frame& f : frames) {
        look->color = f.color;
        step();
        ++drawn;
        EXPECT_EQ(renderer->framesDrawn(), drawn);
        EXPECT_TRUE(window->swapQueued()) << "frame " << drawn;
        EXPECT_EQ(window->presents(), drawn - 1) << "the frame before is shown, not this one";
        const std::string shot = (dir / ("frame" + std::to_string(drawn) + ".png")).string();
        RgbImage img;
        ASSERT_TRUE(writeScreenshot(shot, size, error) && loadPng(shot, img)) << error;
        const Stats at = statsAround(img, centre, 4);
        EXPECT_EQ(at.mean.r > at.mean.b, f.red) << "frame " << drawn << " is in the back buffer";
    }
    EXPECT_TRUE(window->presentQueued());
    EXPECT_FALSE(window->presentQueued()) << "one picture, shown once";
    EXPECT_EQ(window->presents(), drawn);
    // A frame that ends in a scene load is shown before the load runs.
    bool loaded = false;
    scene.registerScene(1, [&](engine::Scene& fresh) {
        loaded = true;
        EXPECT_FALSE(window->swapQueued()) << "shown before the load";
        fresh.createObject("Eye")->addComponent<engine::Camera>();
    });
    scene.requestLoad(1);
    step();
    ++drawn;
    EXPECT_TRUE(loaded);
    EXPECT_EQ(window->presents(), drawn);
    EXPECT_FALSE(window->presentQueued()) << "one picture, shown once";
    fs::remove_all(dir);
    renderer->releaseGpu();
}

} // namespace
