// The player is told once when saving stops and once when it works again,
// by a banner that goes by itself, in real time, also under the pause.
#include "core/SaveNotice.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/ui/text.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class SaveNoticeTest : public ::testing::Test {
protected:
    SaveNoticeTest() : logGuard(log) {
        rt.setStore(&store);
        engine::Scene::Batch batch(rt.scene);
        banner = rt.scene.createObject("Banner");
        label = rt.scene.createObject("Label", banner)->addComponent<engine::Text>();
        notice = rt.scene.createObject("Notice")->addComponent<SaveNotice>();
        notice->banner = banner;
        notice->label = label;
    }
    void run(float seconds, float dt = 0.25f) {
        for (float t = 0.f; t < seconds - 1e-4f; t += dt) {
            rt.frame(dt);
        }
    }

    engine::MemoryLogSink log;
    engine::ScopedLogSink logGuard;
    std::unique_ptr<engine::MemoryStoreBackend> own =
        std::make_unique<engine::MemoryStoreBackend>();
    engine::MemoryStoreBackend* disk = own.get();
    engine::SaveStore store{std::move(own)};
    engine::Runtime rt;
    engine::GameObject* banner = nullptr;
    engine::Text* label = nullptr;
    SaveNotice* notice = nullptr;
};

TEST_F(SaveNoticeTest, SavingStoppedAndBackAreEachShownOnceForAWhile) {
    run(1.f);
    EXPECT_FALSE(notice->shown()) << "nothing to tell while saving works";

    disk->setFailCommits(true);
    store.setInt("coins", 5);
    run(0.5f);
    ASSERT_TRUE(notice->shown());
    EXPECT_NE(label->text.find("cannot be saved"), std::string::npos) << label->text;
    store.setInt("coins", 6); // failing again says nothing new
    rt.time.timeScale = 0.f;  // and the pause does not hold the banner up
    run(notice->stoppedTime - 1.f);
    EXPECT_TRUE(notice->shown());
    run(1.5f);
    EXPECT_FALSE(notice->shown());
    run(3.f);
    EXPECT_FALSE(notice->shown()) << "told once, not at every failed commit";

    disk->setFailCommits(false);
    run(0.5f);
    ASSERT_TRUE(notice->shown());
    EXPECT_NE(label->text.find("works again"), std::string::npos) << label->text;
    run(notice->workingTime + 0.5f);
    EXPECT_FALSE(notice->shown());
}

} // namespace
