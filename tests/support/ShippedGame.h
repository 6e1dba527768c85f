#pragma once
// The shipped game put together from its data by a real headless session in
// a fresh save folder, and the checks that its interface stays legible and
// out of the banner's way.
#include "app/GameSession.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/actions.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

class ShippedGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("formicary-shipped-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        session.reset();
        std::filesystem::remove_all(dir);
    }

    // A session on a 1920x1080 screen, a few frames in.
    engine::Runtime& open(bool dev = false, const char* culture = nullptr) {
        Options o;
        o.headless = true;
        o.dev = dev;
        if (culture) {
            o.culture = culture;
        }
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
    // Closes the session and forgets its save.
    void close() {
        session.reset();
        std::filesystem::remove_all(dir / "save");
    }
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) {
            session->frame(dt);
        }
    }
    engine::Runtime& rt() { return session->runtime(); }

    // An object by name, shown or hidden, under the first of the roots that
    // holds it.
    engine::GameObject* find(const std::string& name, std::initializer_list<const char*> roots) {
        engine::GameObject* o = nullptr;
        for (const char* root : roots) {
            if (engine::GameObject* r = rt().scene.find(root); r && !o) {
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

    std::filesystem::path dir;
    std::unique_ptr<GameSession> session;
};

// The screens the interface must serve, from 4:3 to 21:9.
inline const std::vector<glm::vec2>& screenShapes() {
    static const std::vector<glm::vec2> shapes = {{1440, 1080}, {1024, 768}, {1920, 1200},
                                                  {1920, 1080}, {1280, 720}, {2340, 1080},
                                                  {2400, 1080}, {2520, 1080}};
    return shapes;
}

// What the player reads, presses or reads a value from: text, buttons,
// sliders, pictures and fill bars. Plain colour rectangles (backings, panel
// faces, touch areas, screen tints) are not: what matters stands on them.
inline bool playerNeeds(const engine::GameObject& o) {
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

inline bool overlaps(const engine::Rect& a, const engine::Rect& b) {
    const engine::Rect r = a.intersect(b);
    return r.width() > 0.5f && r.height() > 0.5f;
}

// Relative luminance and contrast ratio of sRGB colours (0..1).
inline float luminance(glm::vec3 c) {
    auto lin = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
inline float contrast(glm::vec3 a, glm::vec3 b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Every label under a root, shown or not, against what is drawn right behind
// it: the plain images of its own object and its ancestors (and those given)
// laid over the brightest and the darkest world, or its outline. A picture's
// pixels are not known here, so a label on a picture alone counts as standing
// on the world. Adds the labels below 4.5:1 (or not opaque) to failing and
// returns how many labels it saw.
inline int checkLabelContrast(engine::GameObject& root, std::vector<std::string>& failing,
                              std::vector<const engine::Image*> behindRoot = {}) {
    int labels = 0;
    std::function<void(engine::GameObject&, std::vector<const engine::Image*>)> walk =
        [&](engine::GameObject& o, std::vector<const engine::Image*> behind) {
            for (const engine::Image* i : o.getComponents<engine::Image>()) {
                if (i->sprite.empty()) {
                    behind.push_back(i);
                }
            }
            for (const engine::Text* t : o.getComponents<engine::Text>()) {
                ++labels;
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
                if (worst < 4.5f || t->color.a < 0.99f) {
                    failing.push_back(o.name() + " (" + std::to_string(worst) + ")");
                }
            }
            for (int k = 0; k < o.childCount(); ++k) {
                walk(*o.child(k), behind);
            }
        };
    walk(root, std::move(behindRoot));
    return labels;
}

// Every button under a root is bound to actions that run on their targets;
// returns how many bindings it checked.
inline int checkButtonBindings(engine::GameObject& root) {
    int bindings = 0;
    std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
        if (const auto* b = o.getComponent<engine::Button>()) {
            for (const engine::ActionBinding& a : b->onClick) {
                ++bindings;
                EXPECT_TRUE(a.target && engine::ActionRegistry::global().resolve(a.call, *a.target))
                    << o.name() << " -> " << a.call;
            }
        }
        for (int k = 0; k < o.childCount(); ++k) {
            walk(*o.child(k));
        }
    };
    walk(root);
    return bindings;
}
