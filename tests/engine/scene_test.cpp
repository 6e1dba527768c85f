/*
 * Runs a scene through whole frames and checks which calls its scripts got, in what order, and
 * what the objects looked like in between. Probe scripts append their lifecycle calls to one
 * global list, which the fixture empties before each test. A test makes objects, calls step() to
 * run frames, and then compares the list or counts entries in it. Entries begin with the probe's
 * label, so the label must be set before the calls a test wants to tell apart. Loads, component
 * memory and scenes built from JSON are checked on the same runtime.
 */
#include "engine/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_loader.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::Ref;

std::vector<std::string> g_calls;

// Records every lifecycle call as "name:call".
class Probe : public engine::Script<Probe> {
public:
    std::string label = "probe";
    Ref<GameObject> other;
    Ref<Probe> otherProbe;
    // Both hooks run after their call has been noted, so the probe's own entry stands before any
    // that the hook causes.
    std::function<void(Probe&)> onUpdate;
    std::function<void(Probe&)> onStart;

    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override {
        note("start");
        if (onStart) {
            onStart(*this);
        }
    }
    void update() override {
        note("update");
        if (onUpdate) {
            onUpdate(*this);
        }
    }
    void fixedUpdate() override { note("fixed"); }
    void lateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }

    // Only what is named here can be set from scene data; the two hooks are not, and tests assign
    // them by hand.
    void fields(engine::FieldVisitor& v) override {
        v.field("label", label);
        v.field("other", other);
        v.field("otherProbe", otherProbe);
    }

private:
    void note(const char* what) { g_calls.push_back(label + ":" + what); }
};

// Compares whole entries, so "c:update" does not count the updates of another label.
int count(const std::string& call) {
    return static_cast<int>(std::count(g_calls.begin(), g_calls.end(), call));
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    // The default of 0.02 seconds gives exactly one fixed step per frame, which the expected lists
    // below rely on.
    void step(int frames = 1, float dt = 0.02f) {
        for (int i = 0; i < frames; ++i) {
            rt.frame(dt);
        }
    }
    Probe* probe(GameObject* o, const std::string& label) {
        auto* p = o->addComponent<Probe>();
        p->label = label;
        return p;
    }

    // Must be declared before scene, which is a reference into it and is bound while the fixture
    // is being built.
    engine::Runtime rt;
    engine::Scene& scene = rt.scene;
};

TEST_F(SceneTest, LifecycleRunsInFrameOrderAndStartsOnce) {
    GameObject* o = scene.createObject("a");
    probe(o, "a");
    // The label is set after awake, so the first two calls carry the default.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"probe:awake", "probe:enable"}));
    g_calls.clear();
    step(2, 0.02f);
    // The first frame gives start, fixed, update, late; the second gives the same without start. A
    // start is due before the script's first fixed step, not merely before its first update.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:start", "a:fixed", "a:update", "a:late",
                                                 "a:fixed", "a:update", "a:late"}));
}

TEST_F(SceneTest, HiddenObjectsAndDisabledComponentsGetNoSteps) {
    GameObject* parent = scene.createObject("parent");
    GameObject* child = scene.createObject("child", parent);
    Probe* p = probe(child, "c");
    step();
    g_calls.clear();

    parent->setActive(false);
    // The disable call comes from within setActive, before any frame runs, and reaches the child
    // although only its parent was switched.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:disable"}));
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    step(3);
    EXPECT_EQ(count("c:update"), 0);
    EXPECT_EQ(count("c:fixed"), 0);

    parent->setActive(true);
    // The parent is shown again but the component itself is now off. Either switch alone is enough
    // to stop the steps.
    p->setEnabled(false);
    step();
    EXPECT_EQ(count("c:update"), 0);
    p->setEnabled(true);
    step();
    EXPECT_EQ(count("c:update"), 1);
    // The list was cleared after the first frame, so a second start caused by showing or enabling
    // would be counted here.
    EXPECT_EQ(count("c:start"), 0); // started once, long ago
}

TEST_F(SceneTest, AwakeRunsForHiddenObjectsButStartWaitsUntilShown) {
    GameObject* o = scene.createObject("hidden");
    o->setActive(false);
    probe(o, "h");
    step(2);
    // No enable call either: that one waits for the object to be shown, as start does.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"probe:awake"}));
    o->setActive(true);
    step();
    EXPECT_EQ(count("h:start"), 1);
    EXPECT_EQ(count("h:update"), 1);
}

// Scripts of hidden objects wait for their start however long they stay
// hidden; shown, they start in creation order, not in the order shown, and
// one shown by another's start starts in that same frame.
TEST_F(SceneTest, WaitingStartsKeepCreationOrder) {
    GameObject* a = scene.createObject("a");
    GameObject* b = scene.createObject("b");
    GameObject* c = scene.createObject("c");
    GameObject* gone = scene.createObject("gone");
    // Hidden before the probes are added, so these three wait from the outset, while b starts in
    // the first of the frames below and is missing from the expected list.
    for (GameObject* o : {a, c, gone}) {
        o->setActive(false);
    }
    probe(a, "a");
    probe(b, "b");
    probe(c, "c");
    probe(gone, "gone");
    step(3);
    scene.destroy(gone); // removed while it waits
    step();
    c->setActive(true);
    a->setActive(true);
    GameObject* late = scene.createObject("late");
    probe(late, "late");
    GameObject* shownByStart = scene.createObject("shownByStart");
    shownByStart->setActive(false);
    probe(shownByStart, "shownByStart");
    // shownByStart was created before shower but is still hidden when the frame's starts begin. It
    // therefore comes after shower in the expected list, the one place where creation order gives
    // way.
    probe(scene.createObject("shower"), "shower")->onStart = [shownByStart](Probe&) {
        shownByStart->setActive(true);
    };
    g_calls.clear();
    step();
    std::vector<std::string> starts;
    for (const std::string& call : g_calls) {
        if (call.ends_with(":start")) {
            starts.push_back(call);
        }
    }
    EXPECT_EQ(starts, (std::vector<std::string>{"a:start", "c:start", "late:start", "shower:start",
                                                "shownByStart:start"}));
    // The late start does not cost it the frame: its update still follows in the same one.
    EXPECT_EQ(count("shownByStart:update"), 1);
    EXPECT_EQ(count("gone:start"), 0);
}

TEST_F(SceneTest, DestructionWaitsForTheEndOfTheFrame) {
    GameObject* parent = scene.createObject("parent");
    GameObject* victim = scene.createObject("victim", parent);
    probe(victim, "v");
    Probe* killer = probe(scene.createObject("killer"), "k");
    Ref<GameObject> handle = victim;
    // Both values begin as the opposite of, or outside, what is expected, so the test also fails
    // if the hook never runs.
    int childCountDuringFrame = -1;
    bool handleDuringFrame = false;
    killer->onUpdate = [&](Probe&) {
        scene.destroy(victim);
        childCountDuringFrame = parent->childCount();
        handleDuringFrame = static_cast<bool>(handle);
        killer->onUpdate = nullptr;
    };
    step();
    EXPECT_EQ(childCountDuringFrame, 1);
    EXPECT_TRUE(handleDuringFrame);
    EXPECT_FALSE(handle);
    EXPECT_EQ(parent->childCount(), 0);
    EXPECT_EQ(count("v:destroy"), 1);
    step();
    // The victim was created before the killer, so its update had already run when it was
    // destroyed, and the second frame adds none.
    EXPECT_EQ(count("v:update"), 1); // the frame in which it was destroyed, if it came first
}

TEST_F(SceneTest, FixedStepsFollowTheScaledFrameTime) {
    Probe* p = probe(scene.createObject("p"), "p");
    (void)p;
    // Uses up the start and exactly one fixed step, so no time is left over when the cases begin.
    step(); // start
    struct Case {
        float scale;
        float dt;
        int frames;
        int steps;
    };
    // The fixed step is 0.02 seconds. Four frames of 0.05 make 0.2 seconds and 10 steps, though
    // one frame alone is worth 2.5: the rest must carry over to the next frame. At half scale,
    // four frames of 0.02 make 0.04 seconds and 2 steps. The cases share one runtime, so each
    // total must be a whole number of steps or its rest would spill into the next case.
    const Case cases[] = {
        {1.f, 0.05f, 4, 10}, {0.f, 0.05f, 10, 0}, {2.f, 0.02f, 5, 10}, {0.5f, 0.02f, 4, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        rt.time.timeScale = c.scale;
        g_calls.clear();
        step(c.frames, c.dt);
        EXPECT_EQ(count("p:fixed"), c.steps);
        // Updates follow the frames, not the scaled time: even at scale 0 there is one for each.
        EXPECT_EQ(count("p:update"), c.frames);
    }
}

TEST_F(SceneTest, TemplateCopiesRemapInnerReferencesAndKeepOuterOnes) {
    GameObject* outside = scene.createObject("outside");
    GameObject* tmpl = scene.createTemplate("crate");
    GameObject* lid = scene.createObject("lid", tmpl);
    Probe* rootProbe = probe(tmpl, "t");
    Probe* lidProbe = probe(lid, "t-lid");
    // Two references point inside the template, one to an object and one to a component, and the
    // lid's points outside. The copy must treat the two groups differently.
    rootProbe->other = lid;
    rootProbe->otherProbe = lidProbe;
    lidProbe->other = outside;
    step(2);
    // The list was not cleared since the probes were added, so this covers awake and enable as
    // well as the steps.
    EXPECT_TRUE(g_calls.empty()) << "a template never runs";

    GameObject* copy = scene.instantiate(*tmpl, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
    auto* copyProbe = copy->getComponent<Probe>();
    ASSERT_NE(copyProbe, nullptr);
    GameObject* copyLid = copy->child(0);
    ASSERT_NE(copyLid, nullptr);
    EXPECT_EQ(copyProbe->other.get(), copyLid);
    EXPECT_EQ(copyProbe->otherProbe.get(), copyLid->getComponent<Probe>());
    EXPECT_EQ(copyLid->getComponent<Probe>()->other.get(), outside);
    EXPECT_EQ(rootProbe->other.get(), lid) << "the template keeps its own references";
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_FALSE(copy->isTemplate());
    EXPECT_EQ(copy->transform().position(), glm::vec3(1, 2, 3));
    // The label came over before the copy woke, so the entry reads "t:awake"; a probe made by the
    // helper wakes as "probe".
    EXPECT_EQ(count("t:awake"), 1);
    step();
    EXPECT_EQ(count("t:start"), 1);
    EXPECT_EQ(count("t-lid:start"), 1);
    EXPECT_EQ(count("t:update"), 1);
}

TEST_F(SceneTest, ReparentingKeepsTheWorldPlacement) {
    GameObject* a = scene.createObject("a");
    a->transform().localPosition = {10, 0, 0};
    a->transform().setLocalEulerAngles({0, 90, 0});
    a->transform().localScale = {2, 2, 2};
    GameObject* b = scene.createObject("b");
    b->transform().localPosition = {1, 2, 3};
    b->setParent(a);
    // The parent is moved, turned and scaled by 2, so b's local values had to change for its world
    // position to stay (1, 2, 3) and its world scale 1.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(b->transform().position(), glm::vec3(1, 2, 3), 1e-4f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(b->transform().lossyScale(), glm::vec3(1), 1e-5f)));
    // With false the local values stay and the world placement may jump. Without a parent the two
    // are the same, which is what is compared.
    b->setParent(nullptr, false);
    EXPECT_TRUE(glm::all(
        glm::epsilonEqual(b->transform().position(), b->transform().localPosition, 1e-6f)));
    a->setParent(b);
    engine::MemoryLogSink sink;
    engine::ScopedLogSink guard(sink);
    // Since a is now under b, this call is refused: b stays a root, and the log tells why.
    b->setParent(a); // would make a cycle
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_TRUE(sink.contains("descendant"));
}

TEST_F(SceneTest, LoadingReplacesEverythingButSurvivors) {
    int builds = 0;
    scene.registerScene(1, [&](engine::Scene& s) {
        ++builds;
        GameObject* o = s.createObject("fresh");
        auto* p = o->addComponent<Probe>();
        p->label = "fresh";
        // A second copy of a survivor removes itself during creation.
        GameObject* dup = s.createObject("dup");
        auto* d = dup->addComponent<Probe>();
        d->label = "dup";
        // Survivors are already in the scene while the builder runs, so it can find keeper and
        // drop its own duplicate.
        if (s.find("keeper")) {
            s.destroy(dup);
        }
    });
    GameObject* keeper = scene.createObject("keeper");
    probe(keeper, "keeper");
    scene.markSurvivesLoads(keeper);
    Ref<GameObject> doomed = scene.createObject("doomed");
    step();
    scene.requestLoad(1);
    // requestLoad only notes the load. The old objects live on until the next frame carries it
    // out, unlike with loadNow.
    EXPECT_TRUE(doomed);
    step();
    EXPECT_FALSE(doomed);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(scene.find("keeper"), keeper);
    EXPECT_EQ(scene.currentSceneIndex(), 1);
    step();
    // Counted over the whole test: the load must neither start the survivor again nor forget that
    // it has started.
    EXPECT_EQ(count("keeper:start"), 1);
    EXPECT_EQ(count("fresh:start"), 1);
    EXPECT_EQ(count("dup:start"), 0) << "removed before its first frame";
    EXPECT_EQ(scene.find("dup"), nullptr);
}

// What a script may do in its calls while a load tears the old scene down:
// each tree goes as a whole, root by root, so that handles into a tree that
// went before read as none and finds miss it, while its own tree is still
// there; what the calls create or move into the survivors stays.
TEST_F(SceneTest, LoadTeardownCallsSeeEarlierTreesGoneAndKeepWhatTheyMake) {
    scene.registerScene(1, [this](engine::Scene& s) { probe(s.createObject("fresh"), "fresh"); });
    GameObject* keeper = scene.createObject("keeper");
    probe(keeper, "keeper");
    scene.markSurvivesLoads(keeper);
    GameObject* first = scene.createObject("first");
    probe(first, "first");
    GameObject* second = scene.createObject("second");
    GameObject* inner = scene.createObject("inner", second);
    GameObject* moved = scene.createObject("moved", second);
    probe(moved, "moved");
    GameObject* third = scene.createObject("third");
    probe(third, "third");
    Probe* watcher = probe(second, "watcher");
    // first is created before second and so is torn down before it; by the time second's calls
    // run, this reference should read as none.
    watcher->other = first;
    Ref<GameObject> innerRef = inner;
    Ref<GameObject> thirdRef = third;
    // These begin as the opposite of what is expected, so a hook that never ran would fail the
    // test.
    bool firstGone = false;
    bool firstFound = true;
    bool innerThere = false;
    GameObject* made = nullptr;
    GameObject* strayed = nullptr;
    struct OnGo : engine::Script<OnGo> {
        std::function<void()> go;
        void onDestroy() override { go(); }
    };
    // Captures locals by reference, which holds because the load, and with it this call, happens
    // inside a step() of this same test.
    second->addComponent<OnGo>()->go = [&] {
        firstGone = !watcher->other;
        firstFound = scene.find("first") != nullptr;
        innerThere = static_cast<bool>(innerRef) && scene.find("second/inner") == inner;
        // A new root stays; a new child of a tree being torn down goes with it.
        made = scene.createObject("made");
        probe(made, "made");
        strayed = scene.createObject("strayed", inner);
        // A later tree's object destroyed, a child handed to a survivor.
        scene.destroy(thirdRef.get());
        moved->setParent(keeper);
    };
    step();
    scene.requestLoad(1);
    g_calls.clear();
    step();
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(firstFound);
    EXPECT_TRUE(innerThere);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(scene.find("made"), made);
    EXPECT_EQ(scene.find("strayed"), nullptr);
    EXPECT_FALSE(thirdRef);
    // Destroyed from the hook before its own turn in the teardown came, third must still get the
    // call once, not twice.
    EXPECT_EQ(count("third:destroy"), 1);
    EXPECT_EQ(count("first:destroy"), 1);
    ASSERT_EQ(keeper->childCount(), 1);
    EXPECT_EQ(keeper->child(0)->name(), "moved");
    EXPECT_EQ(count("moved:destroy"), 0);
    // keeper, moved, made, fresh
    EXPECT_EQ(scene.objectCount(), 4u);
    g_calls.clear();
    step();
    EXPECT_EQ(count("made:start"), 1);
    EXPECT_EQ(count("fresh:start"), 1);
    // The survivors' steps run on, in creation order, before the new scene's.
    std::vector<std::string> updates;
    for (const std::string& call : g_calls) {
        // moved lives on under keeper and gets its updates too, but they are left out of this
        // comparison.
        if (call.ends_with(":update") && !call.starts_with("moved:")) {
            updates.push_back(call);
        }
    }
    EXPECT_EQ(updates, (std::vector<std::string>{"keeper:update", "made:update", "fresh:update"}));
}

// Survivors keep their place in the start list across a load: one not yet
// started starts once, one waiting on a hidden object starts when shown.
TEST_F(SceneTest, SurvivorsWaitingToStartStillStartAfterALoad) {
    scene.registerScene(1, [](engine::Scene& s) { s.createObject("fresh"); });
    GameObject* hidden = scene.createObject("hidden");
    hidden->setActive(false);
    probe(hidden, "hidden");
    scene.markSurvivesLoads(hidden);
    probe(scene.createObject("doomed"), "doomed");
    step();
    // Created after the last frame, so its start is still due when loadNow replaces the scene.
    GameObject* late = scene.createObject("late");
    probe(late, "late");
    scene.markSurvivesLoads(late);
    scene.loadNow(1);
    step();
    EXPECT_EQ(count("late:start"), 1);
    EXPECT_EQ(count("hidden:start"), 0);
    hidden->setActive(true);
    step(2);
    EXPECT_EQ(count("hidden:start"), 1);
    // Two frames, two updates: the start comes in the first frame after it is shown and does not
    // delay the update.
    EXPECT_EQ(count("hidden:update"), 2);
    EXPECT_EQ(count("late:start"), 1);
}

// Components of any size and alignment get memory of their own.
TEST_F(SceneTest, ComponentsOfEverySizeAndAlignmentKeepTheirOwnMemory) {
    struct alignas(64) Wide : engine::Script<Wide> {
        float lanes[16] = {};
    };
    struct Big : engine::Script<Big> {
        char bytes[3000] = {};
    };
    // The size stored beside each pointer also tells its type in the loop below, so Wide, Big and
    // Probe must differ in size or a cast would go to the wrong class.
    std::vector<std::pair<engine::Component*, std::size_t>> made;
    for (int round = 0; round < 2; ++round) {
        GameObject* o = scene.createObject("o");
        for (int i = 0; i < 300; ++i) {
            made.emplace_back(o->addComponent<Wide>(), sizeof(Wide));
            made.emplace_back(o->addComponent<Big>(), sizeof(Big));
            made.emplace_back(probe(o, "p"), sizeof(Probe));
        }
        for (auto& [c, size] : made) {
            if (size == sizeof(Wide)) {
                ASSERT_EQ(reinterpret_cast<std::uintptr_t>(c) % 64, 0u);
                // Writes to the last lane, and for Big to all its bytes, so that memory shared
                // with a neighbour would be spoilt as well as found by the comparison of spans.
                static_cast<Wide*>(c)->lanes[15] = 1.f;
            } else if (size == sizeof(Big)) {
                std::fill(std::begin(static_cast<Big*>(c)->bytes),
                          std::end(static_cast<Big*>(c)->bytes), 'x');
            }
        }
        // No two overlap.
        std::vector<std::pair<std::uintptr_t, std::uintptr_t>> spans;
        for (auto& [c, size] : made) {
            const auto at = reinterpret_cast<std::uintptr_t>(c);
            spans.emplace_back(at, at + size);
        }
        // Once sorted by address, an overlap must show between two neighbours. An end equal to the
        // next start is allowed, since the end is one past the last byte.
        std::sort(spans.begin(), spans.end());
        for (std::size_t i = 1; i < spans.size(); ++i) {
            ASSERT_LE(spans[i - 1].second, spans[i].first);
        }
        // Freed and made again: the second round reuses the places.
        scene.destroy(o);
        // Destruction waits for the end of the frame, so the memory comes back only here. The
        // pointers in made are dead afterwards and must be dropped before the next round walks the
        // list.
        step();
        made.clear();
    }
}

class Holder : public engine::Script<Holder> {
public:
    int count = 3;
    float speed = 1.5f;
    std::vector<Ref<GameObject>> slots;
    // Scene data names an object here, and the reference ends up at that object's Probe component.
    Ref<Probe> target;
    struct Step {
        std::vector<Ref<GameObject>> show;
        std::string note;
        void fields(engine::FieldVisitor& v) {
            v.field("show", show);
            v.field("note", note);
        }
    };
    std::vector<Step> steps;
    void fields(engine::FieldVisitor& v) override {
        v.field("count", count);
        v.field("speed", speed);
        v.field("slots", slots);
        v.field("target", target);
        v.field("steps", steps);
    }
};

TEST_F(SceneTest, SceneDataBuildsObjectsFieldsAndCopies) {
    engine::ComponentRegistry::global().add<Probe>("Probe");
    engine::ComponentRegistry::global().add<Holder>("Holder");
    // References can be given by id or by name: "root" is an id, while the target "Probe" is the
    // name of an object without one. Both slots are called "Slot", so only their ids tell them
    // apart.
    const char* json = R"({
      "templates": [ { "id": "blade", "name": "Blade", "tag": "Resources",
                       "components": [ { "type": "Probe", "label": "blade" } ] } ],
      "objects": [
        { "id": "root", "name": "Root", "position": [1, 0, 0], "children": [
            { "id": "s0", "name": "Slot" }, { "id": "s1", "name": "Slot" } ] },
        { "name": "Probe", "components": [ { "type": "Probe", "label": "p", "other": "root" } ] },
        { "name": "Holder", "components": [ { "type": "Holder", "count": "many", "speed": 4,
            "slots": ["s0", "s1", null], "target": "Probe", "typo": 1,
            "steps": [ { "show": ["s1"], "note": "first" }, { "show": [], "note": "second" } ] } ] },
        { "copyOf": "blade", "name": "Blade 2", "position": [0, 0, 5],
          "components": [ { "type": "Probe", "label": "blade2" } ] }
      ] })";
    std::string error;
    auto doc = engine::SceneDocument::parse(json, error);
    ASSERT_TRUE(doc) << error;
    engine::MemoryLogSink sink;
    engine::ScopedLogSink guard(sink);
    scene.registerScene(3, engine::sceneBuilder(doc));
    scene.loadNow(3);

    GameObject* holderObj = scene.find("Holder");
    ASSERT_NE(holderObj, nullptr);
    auto* h = holderObj->getComponent<Holder>();
    EXPECT_EQ(h->count, 3) << "a wrong kind keeps the default";
    EXPECT_EQ(h->speed, 4.f);
    ASSERT_EQ(h->slots.size(), 3u);
    // The id "s1" belongs to the second child of Root, at index 1; the same object is expected
    // inside the first step's list below.
    EXPECT_EQ(h->slots[1].get(), scene.find("Root")->child(1));
    EXPECT_FALSE(h->slots[2]);
    EXPECT_EQ(h->target.get(), scene.find("Probe")->getComponent<Probe>());
    ASSERT_EQ(h->steps.size(), 2u);
    EXPECT_EQ(h->steps[0].note, "first");
    EXPECT_EQ(h->steps[0].show[0].get(), scene.find("Root")->child(1));
    EXPECT_TRUE(sink.contains("count should be an integer"));
    EXPECT_TRUE(sink.contains("no field 'typo'"));

    GameObject* blade = scene.find("Blade 2");
    ASSERT_NE(blade, nullptr);
    EXPECT_EQ(blade->tag(), "Resources");
    // The copy already has a Probe from its template. The entry of the same type sets that one's
    // label and must not add a second.
    EXPECT_EQ(blade->getComponents<Probe>().size(), 1u);
    EXPECT_EQ(blade->getComponent<Probe>()->label, "blade2");
    EXPECT_EQ(blade->transform().position(), glm::vec3(0, 0, 5));
    // Every script woke after all fields were set.
    EXPECT_EQ(count("p:awake"), 1);
    // The template's label is "blade", so this entry also shows that the copy's own label was in
    // place before it woke.
    EXPECT_EQ(count("blade2:awake"), 1);
}

// The same error string is used for each text, so a message must be checked before the next parse.
// The included file does not exist, and its name has to appear in the error.
TEST(SceneDocument, ReportsMalformedFiles) {
    std::string error;
    EXPECT_FALSE(engine::SceneDocument::parse("{ \"objects\": [ }", error));
    EXPECT_NE(error.find("parse error"), std::string::npos);
    EXPECT_FALSE(engine::SceneDocument::parse("[]", error));
    EXPECT_FALSE(
        engine::SceneDocument::parse(R"({"objects": [{"include": "missing.json"}]})", error));
    EXPECT_NE(error.find("missing.json"), std::string::npos);
}

} // namespace
