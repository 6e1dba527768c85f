// What a script writes while it is destroyed at the end of a frame belongs to
// that frame: the frame's commit comes after the destruction, so another
// reader of the save (or the game after a kill) sees it at once.
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "store/store_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes its last word into the save as it goes.
class Farewell : public engine::Script<Farewell> {
public:
    std::string key;
    int value = 0;
    void onDestroy() override { engine::runtime().store()->setInt(key, value); }
};

TEST(RuntimeCommit, WritesOfTheEndOfFrameDestructionAreInThatFramesCommit) {
    store_test::TempDir dir;
    const auto file = dir.path() / "save.db";
    auto store = store_test::openStore(file);
    engine::Runtime rt;
    rt.setStore(store.get());

    struct Case {
        const char* key;
        bool wholeObject; // destroy the object, or only the script
    };
    const Case cases[] = {{"FarewellObject", true}, {"FarewellScript", false}};
    int value = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        engine::GameObject* o = rt.scene.createObject(c.key);
        auto* f = o->addComponent<Farewell>();
        f->key = c.key;
        f->value = ++value;
        rt.frame(0.02f);

        if (c.wholeObject) {
            rt.scene.destroy(o);
        } else {
            rt.scene.destroy(f);
        }
        rt.frame(0.02f);

        EXPECT_FALSE(store->hasPendingChanges());
        store_test::Db outside(file);
        EXPECT_EQ(outside.value("select value from store where key = '" + std::string(c.key) + "'"),
                  std::to_string(value));
    }
}

} // namespace
