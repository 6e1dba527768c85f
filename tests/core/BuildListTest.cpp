// The world save's build list: the records written, the restore with its
// renumbering, the saves when the list changes, and hostile records.
#include "core/GameplayFixture.h"
#include "engine/store/save_store.h"
#include "engine/text/text.h"
#include "inventory/BuildElement.h"

#include <glm/gtc/epsilon.hpp>

namespace {

class BuildListTest : public GameplayFixture {
protected:
    // Only the builder is set here. The tests call load() themselves, so they can write records to
    // the store before the first restore and can load again later. The template list is cleared
    // because each load builds the templates anew and the old pointers must not be used.
    BuildListTest() {
        extraBuild = [this](engine::Scene& s) {
            prefabs.clear();
            for (int t = 0; t < 2; ++t) {
                engine::GameObject* p = s.createTemplate("Building" + std::to_string(t));
                auto* e = p->addComponent<BuildElement>();
                e->type_elements = t;
                // The templates differ in hit points, 40 and 41, so a restored building shows
                // which one it came from.
                e->hp = e->max_hp = 40.f + t;
                save->buildPrefabs.push_back(p);
                prefabs.push_back(p);
            }
        };
    }
    // The culture is set globally and outlives the fixture, so a test that switched it would
    // change how later ones read and write numbers.
    void TearDown() override { ASSERT_TRUE(engine::text::setCulture("en-US")); }

    engine::GameObject* place(int type, glm::vec3 at, float hp) {
        engine::GameObject* o = scene.instantiate(*prefabs[static_cast<std::size_t>(type)]);
        o->transform().localPosition = at;
        o->transform().localRotation = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0));
        o->transform().localScale = {2.f, 1.f, 0.5f};
        o->getComponent<BuildElement>()->hp = hp;
        save->buildElements.emplace_back(o);
        return o;
    }
    // An entry whose object has been destroyed reads as "none" instead of being followed.
    std::string typeOf(std::size_t i) const {
        const engine::GameObject* o = save->buildElements[i].get();
        return o ? std::to_string(o->getComponent<BuildElement>()->type_elements) : "none";
    }

    std::vector<engine::GameObject*> prefabs;
};

TEST_F(BuildListTest, AListWithAGapIsStoredWholeAndRestoredWithoutIt) {
    load();
    place(0, {1.f, 2.f, 3.f}, 12.5f);
    engine::GameObject* gone = place(1, {0.f, 0.f, 0.f}, 1.f);
    place(1, {-4.f, 0.5f, 8.f}, 30.f);
    scene.destroy(gone);
    step();
    // The step above already stores the changed list and logs it, so the log is emptied to count
    // only the explicit save.
    log.clear();
    save->Save_obj();
    EXPECT_EQ(store.getInt("map0_build_objects"), 3);
    // The fields are type, position, rotation as x, y, z, w, scale, hit points and maximum. A 90
    // degree turn about y gives 0.7071068 for both y and w.
    EXPECT_EQ(store.getText("map0_objects_0"), "0/1/2/3/0/0.7071068/0/0.7071068/2/1/0.5/12.5/40");
    EXPECT_EQ(store.getText("map0_objects_1"), "null");
    EXPECT_EQ(log.count("SAVE OBJ"), 3);

    log.clear();
    load();
    ASSERT_EQ(save->buildElements.size(), 2u);
    EXPECT_EQ(typeOf(0), "0");
    EXPECT_EQ(typeOf(1), "1");
    const engine::Transform& b = save->buildElements[1]->transform();
    EXPECT_TRUE(glm::all(glm::epsilonEqual(b.position(), glm::vec3(-4.f, 0.5f, 8.f), 1e-5f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(b.localScale, glm::vec3(2.f, 1.f, 0.5f), 1e-5f)));
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(
        std::abs(glm::dot(b.rotation(), glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)))),
        1.f, 1e-5f);
    EXPECT_EQ(save->buildElements[1]->getComponent<BuildElement>()->hp, 41.f)
        << "hit points start from the template";
    EXPECT_EQ(log.count("LOAD OBJ"), 1);
    EXPECT_EQ(store.getInt("map0_build_objects"), 2) << "renumbered without the gap";
    EXPECT_EQ(store.getText("map0_objects_1").substr(0, 3), "1/-");
}

// Adding or losing an entry is stored by the next frame. Moving a building leaves the list as it
// is, so the new position is checked after pause and after quit. No frame is stepped in that part,
// which leaves the two callbacks as the only writers.
TEST_F(BuildListTest, TheListIsStoredWhenItChangesAndAtPauseAndQuit) {
    load();
    place(0, {1.f, 0.f, 0.f}, 5.f);
    step();
    EXPECT_EQ(store.getInt("map0_build_objects"), 1) << "a new entry";
    scene.destroy(save->buildElements[0].get());
    step();
    EXPECT_EQ(store.getText("map0_objects_0"), "null") << "an entry gone";

    save->buildElements.clear();
    place(1, {2.f, 0.f, 0.f}, 5.f);
    save->Save_obj();
    save->buildElements[0]->transform().localPosition = {7.f, 0.f, 0.f};
    save->onApplicationPause(true);
    EXPECT_EQ(store.getText("map0_objects_0").substr(0, 4), "1/7/");
    save->buildElements[0]->transform().localPosition = {9.f, 0.f, 0.f};
    save->onApplicationQuit();
    EXPECT_EQ(store.getText("map0_objects_0").substr(0, 4), "1/9/");
}

TEST_F(BuildListTest, HostileRecordsAreSkippedWithALogLine) {
    const std::string good = "1/1/2/3/0/0/0/1/1/1/1/5/5";
    struct Case {
        const char* what;
        const char* culture;
        std::function<void(engine::SaveStore&)> write;
    };
    auto text = [](const char* record) {
        return [record](engine::SaveStore& s) { s.setText("map0_objects_0", record); };
    };
    // A full record has 13 fields. The broken one goes in place 0 and names type 0 unless the type
    // is what is wrong, while the good one in place 1 has type 1. A single restored entry of type
    // 1 therefore proves that the right record was dropped and that reading went on after it.
    const Case cases[] = {
        {"short", "en-US", text("0/1/2/3")},
        {"extra field", "en-US", text("0/1/2/3/0/0/0/1/1/1/1/5/5/9")},
        {"empty", "en-US", text("")},
        {"unparseable", "en-US", text("zero/1/2/3/0/0/0/1/1/1/1/5/5")},
        {"written under a decimal comma", "en-US", text("0/1,5/2/3/0/0/0/1/1/1/1/5/5")},
        {"written under a decimal point", "de-DE", text("0/1.5/2/3/0/0/0/1/1/1/1/5/5")},
        {"template past the list", "en-US", text("2/1/2/3/0/0/0/1/1/1/1/5/5")},
        {"negative template", "en-US", text("-1/1/2/3/0/0/0/1/1/1/1/5/5")},
        {"no rotation", "en-US", text("0/1/2/3/0/0/0/0/1/1/1/5/5")},
        {"infinite position", "en-US", text("0/1e999/2/3/0/0/0/1/1/1/1/5/5")},
        {"missing record", "en-US", [](engine::SaveStore& s) { s.deleteKey("map0_objects_0"); }},
        {"stored as an int", "en-US", [](engine::SaveStore& s) { s.setInt("map0_objects_0", 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(engine::text::setCulture(c.culture));
        log.clear();
        store.setInt("map0_build_objects", 2);
        c.write(store);
        std::string second = good;
        if (std::string(c.culture) == "de-DE") {
            second = "1/1/2/3/0/0/0/1/1/1/1/5/5"; // no decimals: reads in both
        }
        store.setText("map0_objects_1", second);
        load();
        ASSERT_EQ(save->buildElements.size(), 1u) << "the good record beside it loads";
        EXPECT_EQ(typeOf(0), "1");
        EXPECT_TRUE(log.contains("map0_objects_0")) << "a log line says why";
        EXPECT_EQ(store.getInt("map0_build_objects"), 1);
    }
}

// With a count of 0 or -5 even a sound record is ignored. The huge count then finds that same
// record still in place 0 and restores it alone, and the log names the key with the value it held.
TEST_F(BuildListTest, CountsOutsideTheirRangeRestoreNothingOrTheFirstThousand) {
    for (int count : {0, -5}) {
        store.setInt("map0_build_objects", count);
        store.setText("map0_objects_0", "1/1/2/3/0/0/0/1/1/1/1/5/5");
        load();
        EXPECT_TRUE(save->buildElements.empty()) << count;
    }
    store.setInt("map0_build_objects", 2000000000);
    load();
    EXPECT_EQ(save->buildElements.size(), 1u);
    EXPECT_TRUE(log.contains("map0_build_objects 2000000000"));
}

} // namespace
