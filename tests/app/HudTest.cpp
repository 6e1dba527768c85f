// The shipped HUD, put together from the game's data by a real session and
// run headless: what shows, what is in front, and what the bars say.
#include "app/GameSession.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/services/ad_overlay.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir =
            fs::temp_directory_path() / ("formicary-hud-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        session.reset();
        fs::remove_all(dir);
    }

    // A session of the shipped game on a 1920x1080 screen, a few frames in.
    engine::Runtime& open(bool dev = false) {
        Options o;
        o.headless = true;
        o.dev = dev;
        o.saveDir = (dir / "save").string();
        std::ostringstream err;
        int code = 0;
        session = GameSession::open(o, err, code);
        EXPECT_TRUE(session) << err.str();
        engine::Runtime& rt = session->runtime();
        rt.input.setScreenSize({1920.f, 1080.f});
        session->boot();
        frames(3);
        return rt;
    }
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) {
            session->frame(dt);
        }
    }
    // An interface object by name, shown or hidden.
    engine::GameObject* find(const std::string& name) {
        engine::GameObject* o = nullptr;
        for (const char* root : {"Canvas", "TutorialLayer", "WorldLabels"}) {
            if (engine::GameObject* r = session->runtime().scene.find(root); r && !o) {
                o = r->name() == name ? r : descendant(*r, name);
            }
        }
        EXPECT_TRUE(o) << name;
        return o;
    }
    static engine::GameObject* descendant(engine::GameObject& from, const std::string& name) {
        for (int i = 0; i < from.childCount(); ++i) {
            engine::GameObject* c = from.child(i);
            if (c->name() == name) {
                return c;
            }
            if (engine::GameObject* d = descendant(*c, name)) {
                return d;
            }
        }
        return nullptr;
    }

    fs::path dir;
    std::unique_ptr<GameSession> session;
};

TEST_F(HudTest, TheAdminButtonShowsOnlyInTheDevelopmentRun) {
    for (bool dev : {false, true}) {
        SCOPED_TRACE(dev ? "--dev" : "a player's run");
        engine::Runtime& rt = open(dev);
        EXPECT_EQ(rt.setting("dev"), dev ? "true" : "false");
        engine::GameObject* button = find("AdminButton");
        ASSERT_TRUE(button);
        EXPECT_EQ(button->activeInHierarchy(), dev);
        EXPECT_FALSE(find("AdminPanel")->activeSelf());
        session.reset();
        fs::remove_all(dir / "save");
    }
}

// Relative luminance and contrast ratio of sRGB colours (0..1).
float luminance(glm::vec3 c) {
    auto lin = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float contrast(glm::vec3 a, glm::vec3 b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Every label of the HUD, its panels and the tutorial, shown or not, against
// what is drawn right behind it: the plain images of its own object and its
// ancestors laid over the brightest and the darkest world, or its outline.
// A picture's pixels are not known here, so a label on a picture alone
// counts as standing on the world.
TEST_F(HudTest, EveryLabelReachesAContrastOfFourAndAHalfToOneWhateverLiesBehind) {
    open(true);
    std::vector<std::string> failing;
    std::function<void(engine::GameObject&, std::vector<const engine::Image*>)> walk =
        [&](engine::GameObject& o, std::vector<const engine::Image*> behind) {
            for (const engine::Image* i : o.getComponents<engine::Image>()) {
                if (i->sprite.empty()) {
                    behind.push_back(i);
                }
            }
            for (const engine::Text* t : o.getComponents<engine::Text>()) {
                EXPECT_GE(t->color.a, 0.99f) << o.name();
                const engine::Outline* outline = o.getComponent<engine::Outline>();
                float worst = 1e9f;
                for (glm::vec3 world : {glm::vec3(1.f), glm::vec3(0.f)}) {
                    glm::vec3 back = world;
                    for (const engine::Image* i : behind) {
                        back = glm::mix(back, glm::vec3(i->color), i->color.a);
                    }
                    if (outline && outline->enabled()) {
                        back = glm::mix(back, glm::vec3(outline->color), outline->color.a);
                    }
                    worst = std::min(worst, contrast(glm::vec3(t->color), back));
                }
                if (worst < 4.5f) {
                    failing.push_back(o.name() + " (" + std::to_string(worst) + ")");
                }
            }
            for (int k = 0; k < o.childCount(); ++k) {
                walk(*o.child(k), behind);
            }
        };
    int labels = 0;
    for (const char* root : {"Canvas", "TutorialLayer", "WorldLabels"}) {
        engine::GameObject* r = find(root);
        ASSERT_TRUE(r);
        walk(*r, {});
        std::function<void(engine::GameObject&)> count = [&](engine::GameObject& o) {
            labels += static_cast<int>(o.getComponents<engine::Text>().size());
            for (int k = 0; k < o.childCount(); ++k) {
                count(*o.child(k));
            }
        };
        count(*r);
    }
    EXPECT_GT(labels, 60) << "the walk reached the panels";
    EXPECT_TRUE(failing.empty()) << testing::PrintToString(failing);
}

// What the player reads, presses or reads a value from: text, buttons,
// sliders, pictures and fill bars. Plain colour rectangles (backings, panel
// faces, touch areas, screen tints) are not: what matters stands on them.
bool playerNeeds(const engine::GameObject& o) {
    if (o.getComponent<engine::Text>() || o.getComponent<engine::Button>() ||
        o.getComponent<engine::Slider>()) {
        return true;
    }
    for (const engine::Image* i : o.getComponents<engine::Image>()) {
        if (!i->sprite.empty() || i->fillMethod != engine::Image::Simple) {
            return true;
        }
    }
    return false;
}

// The offline service draws its banner strip over the top centre of the
// screen (728 x 90 canvas units against the top edge), in front of the
// interface. Nothing the player needs may lie under it, shown or hidden for
// now (panels and messages come up later), on any screen from 4:3 to 21:9.
TEST_F(HudTest, NothingThePlayerNeedsLiesUnderTheBannerOnAnyScreenShape) {
    engine::Runtime& rt = open();
    const glm::vec2 screens[] = {{1440, 1080}, {1024, 768},  {1920, 1200}, {1920, 1080},
                                 {1280, 720},  {2340, 1080}, {2400, 1080}, {2520, 1080}};
    int checked = 0;
    for (glm::vec2 screen : screens) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        rt.input.setScreenSize(screen);
        frames(1);
        std::vector<std::string> under;
        std::function<void(engine::GameObject&, const engine::Rect&)> walk =
            [&](engine::GameObject& o, const engine::Rect& banner) {
                const auto* place = o.getComponent<engine::RectTransform>();
                if (place && playerNeeds(o)) {
                    ++checked;
                    const engine::Rect r = place->screenRect().intersect(banner);
                    if (r.width() > 0.5f && r.height() > 0.5f) {
                        under.push_back(o.name());
                    }
                }
                for (int k = 0; k < o.childCount(); ++k) {
                    walk(*o.child(k), banner);
                }
            };
        for (const char* root : {"Canvas", "TutorialLayer"}) {
            engine::GameObject* r = find(root);
            ASSERT_TRUE(r);
            const engine::Canvas* canvas = r->getComponent<engine::Canvas>();
            ASSERT_TRUE(canvas);
            walk(*r, engine::AdOverlay::bannerRect(canvas->size()).scaled(canvas->scaleFactor()));
        }
        EXPECT_TRUE(under.empty()) << testing::PrintToString(under);
    }
    EXPECT_GT(checked, 8 * 100) << "the walk reached the HUD, its panels and the tutorial";
}

} // namespace
