// The scene's index of components by type, and the frame's lists of steps:
// both must answer as a walk over every object and component would.
#include "engine/render/camera.h"
#include "engine/scene/runtime.h"

#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::Ref;

class Eye : public engine::Component {
public:
    std::unique_ptr<engine::Component> clone() const override {
        return std::make_unique<Eye>(*this);
    }
};
class FarEye : public Eye {
public:
    std::unique_ptr<engine::Component> clone() const override {
        return std::make_unique<FarEye>(*this);
    }
};

struct Objects {
    GameObject* early; // created first, holds nothing at the start
    GameObject* a;     // an Eye
    GameObject* b;     // a FarEye
    GameObject* tmpl;  // a template holding a FarEye
};

std::string nameOf(const engine::Component* c) {
    return c ? c->gameObject().name() : "none";
}

template <class T> int liveCount(engine::Scene& scene) {
    int n = 0;
    scene.forEachLive<T>([&](T&) { ++n; });
    return n;
}

struct IndexCase {
    const char* what;
    std::function<void(engine::Runtime&, Objects&)> change;
    const char* eye;    // findComponent<Eye>() after the change
    const char* farEye; // findComponent<FarEye>()
    int liveEyes;       // forEachLive<Eye>() after one more frame
};

class SceneIndex : public ::testing::TestWithParam<IndexCase> {};

void step(engine::Runtime& rt) {
    rt.frame(0.02f);
}

const IndexCase kCases[] = {
    {"nothing changed", [](engine::Runtime&, Objects&) {}, "a", "b", 2},
    {"the first holder hidden", [](engine::Runtime&, Objects& o) { o.a->setActive(false); }, "b",
     "b", 1},
    {"a holder's parent hidden",
     [](engine::Runtime& rt, Objects& o) {
         GameObject* p = rt.scene.createObject("p");
         o.a->setParent(p);
         p->setActive(false);
     },
     "b", "b", 1},
    {"hidden, then shown again",
     [](engine::Runtime& rt, Objects& o) {
         o.a->setActive(false);
         step(rt);
         o.a->setActive(true);
     },
     "a", "b", 2},
    // Switched off is still found, as getComponent finds it; it gets no steps.
    {"the component switched off",
     [](engine::Runtime&, Objects& o) { o.a->getComponent<Eye>()->setEnabled(false); }, "a", "b",
     1},
    {"the component destroyed",
     [](engine::Runtime& rt, Objects& o) { rt.scene.destroy(o.a->getComponent<Eye>()); }, "b", "b",
     1},
    // Until the end of the frame the object is still there.
    {"the object destroyed, still in its frame",
     [](engine::Runtime& rt, Objects& o) { rt.scene.destroy(o.a); }, "a", "b", 1},
    {"the object destroyed, a frame later",
     [](engine::Runtime& rt, Objects& o) {
         rt.scene.destroy(o.a);
         step(rt);
     },
     "b", "b", 1},
    // Object order decides, not the order the components came in.
    {"a component added later to an earlier object",
     [](engine::Runtime&, Objects& o) { o.early->addComponent<Eye>(); }, "early", "b", 3},
    {"a derived one added to an earlier object",
     [](engine::Runtime&, Objects& o) { o.early->addComponent<FarEye>(); }, "early", "early", 3},
    {"re-parented under a shown object keeps its place",
     [](engine::Runtime&, Objects& o) { o.b->setParent(o.early); }, "a", "b", 2},
    {"copies of a template, the originals gone",
     [](engine::Runtime& rt, Objects& o) {
         rt.scene.destroy(o.a);
         rt.scene.destroy(o.b);
         step(rt);
         rt.scene.instantiate(*o.tmpl)->setName("copy");
     },
     "copy", "copy", 1},
    {"many destroyed one by one, then one more made",
     [](engine::Runtime& rt, Objects& o) {
         for (int i = 0; i < 50; ++i) {
             rt.scene.createObject("x")->addComponent<Eye>();
         }
         step(rt);
         for (int i = 0; i < 50; ++i) {
             rt.scene.destroy(rt.scene.find("x"));
             step(rt);
         }
         rt.scene.destroy(o.a);
         rt.scene.destroy(o.b);
         step(rt);
         rt.scene.createObject("late")->addComponent<Eye>();
     },
     "late", "none", 1},
    {"a scene load",
     [](engine::Runtime& rt, Objects&) {
         rt.scene.registerScene(
             1, [](engine::Scene& s) { s.createObject("fresh")->addComponent<FarEye>(); });
         rt.scene.loadNow(1);
     },
     "fresh", "fresh", 1},
    {"a scene load with a survivor",
     [](engine::Runtime& rt, Objects& o) {
         rt.scene.markSurvivesLoads(o.a);
         rt.scene.registerScene(
             1, [](engine::Scene& s) { s.createObject("fresh")->addComponent<FarEye>(); });
         rt.scene.loadNow(1);
     },
     "a", "fresh", 2},
};

TEST_P(SceneIndex, FindsWhatAWalkOfTheObjectsWould) {
    const IndexCase& c = GetParam();
    engine::Runtime rt;
    Objects o{};
    o.early = rt.scene.createObject("early");
    o.a = rt.scene.createObject("a");
    o.b = rt.scene.createObject("b");
    o.tmpl = rt.scene.createTemplate("tmpl");
    // The queries exist before the components, as a script's first look
    // makes them; later types must join them.
    EXPECT_EQ(nameOf(rt.scene.findComponent<Eye>()), "none");
    EXPECT_EQ(nameOf(rt.scene.findComponent<FarEye>()), "none");
    o.a->addComponent<Eye>();
    o.b->addComponent<FarEye>();
    o.tmpl->addComponent<FarEye>();
    EXPECT_EQ(nameOf(rt.scene.findComponent<FarEye>()), "b");
    step(rt);

    c.change(rt, o);
    EXPECT_EQ(nameOf(rt.scene.findComponent<Eye>()), c.eye);
    EXPECT_EQ(nameOf(rt.scene.findComponent<FarEye>()), c.farEye);
    // A query first made now sees the same.
    EXPECT_EQ(nameOf(rt.scene.findComponent<engine::Component>()), c.eye);
    step(rt);
    EXPECT_EQ(liveCount<Eye>(rt.scene), c.liveEyes);
}

INSTANTIATE_TEST_SUITE_P(Changes, SceneIndex, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<IndexCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

// A camera looked up every frame follows the camera that is there: gone
// when destroyed, the new scene's after a load, a later one once it exists.
TEST(SceneIndexCamera, LookupFollowsDestroyLoadAndLateCreation) {
    engine::Runtime rt;
    rt.scene.registerScene(
        1, [](engine::Scene& s) { s.createObject("Camera 1")->addComponent<engine::Camera>(); });
    rt.scene.registerScene(2, [](engine::Scene& s) { s.createObject("Empty"); });
    rt.boot(1);
    rt.frame(0.02f);
    Ref<engine::Camera> seen = rt.scene.findComponent<engine::Camera>();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->gameObject().name(), "Camera 1");

    rt.scene.destroy(&seen->gameObject());
    rt.frame(0.02f);
    EXPECT_FALSE(seen);
    EXPECT_EQ(rt.scene.findComponent<engine::Camera>(), nullptr);

    rt.scene.requestLoad(1);
    rt.frame(0.02f);
    EXPECT_EQ(nameOf(rt.scene.findComponent<engine::Camera>()), "Camera 1");
    rt.scene.requestLoad(2);
    rt.frame(0.02f);
    EXPECT_EQ(rt.scene.findComponent<engine::Camera>(), nullptr);
    rt.scene.createObject("Camera 2")->addComponent<engine::Camera>();
    EXPECT_EQ(nameOf(rt.scene.findComponent<engine::Camera>()), "Camera 2");
}

// The frame visits only the scripts that have a step, in creation order,
// and a script with no frame step keeps its other steps.
std::vector<std::string> g_calls;

class Both : public engine::Component {
public:
    explicit Both(std::string n = "") : name(std::move(n)) {}
    std::string name;
    void update() override { g_calls.push_back(name + ":update"); }
    void lateUpdate() override { g_calls.push_back(name + ":late"); }
    std::unique_ptr<engine::Component> clone() const override {
        return std::make_unique<Both>(*this);
    }
};
class LateOnly : public engine::Component {
public:
    explicit LateOnly(std::string n = "") : name(std::move(n)) {}
    std::string name;
    void lateUpdate() override { g_calls.push_back(name + ":late"); }
    std::unique_ptr<engine::Component> clone() const override {
        return std::make_unique<LateOnly>(*this);
    }
};

TEST(SceneSteps, OnlyScriptsWithAStepRunItInCreationOrder) {
    engine::Runtime rt;
    rt.time.fixedDeltaTime = 0.f; // frame and late steps only
    auto* first = rt.scene.createObject("1")->addComponent<Both>("1");
    rt.scene.createObject("2")->addComponent<LateOnly>("2");
    auto* third = rt.scene.createObject("3")->addComponent<Both>("3");
    g_calls.clear();
    rt.frame(0.02f);
    rt.frame(0.02f);
    const std::vector<std::string> frame = {"1:update", "3:update", "1:late", "2:late", "3:late"};
    std::vector<std::string> twice = frame;
    twice.insert(twice.end(), frame.begin(), frame.end());
    EXPECT_EQ(g_calls, twice);

    // Off and on again, one destroyed, two added: the order stays that of
    // creation.
    first->setEnabled(false);
    rt.frame(0.02f);
    first->setEnabled(true);
    rt.scene.destroy(third);
    rt.frame(0.02f);
    rt.scene.createObject("4")->addComponent<LateOnly>("4");
    rt.scene.createObject("5")->addComponent<Both>("5");
    g_calls.clear();
    rt.frame(0.02f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"1:update", "5:update", "1:late", "2:late",
                                                 "4:late", "5:late"}));
}

} // namespace
