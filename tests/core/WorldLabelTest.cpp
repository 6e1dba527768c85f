// A label over a thing in the world follows it on the screen and shows only
// while the thing is in front of the eye and near enough.
#include "core/WorldLabel.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "support/GameFixture.h"

namespace {

class WorldLabelTest : public GameFixture {
protected:
    void SetUp() override {
        engine::Scene::Batch batch(scene);
        scene.createObject("Eye")->addComponent<engine::Camera>(); // at the origin, looking +Z
        thing = scene.createObject("Thing");
        engine::GameObject* canvas = scene.createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        auto* cr = canvas->addComponent<engine::RectTransform>();
        cr->anchorMin = {0.f, 0.f};
        cr->anchorMax = {1.f, 1.f};
        cr->sizeDelta = {0.f, 0.f};
        engine::GameObject* holder = scene.createObject("Label", canvas);
        label = scene.createObject("Plate", holder);
        auto* r = label->addComponent<engine::RectTransform>();
        r->anchorMin = r->anchorMax = glm::vec2(0.f);
        r->sizeDelta = {200.f, 50.f};
        world = holder->addComponent<WorldLabel>();
        world->target = thing;
        world->offset = {0.f, 0.f, 0.f};
        world->maxDistance = 20.f;
        world->label = label;
    }
    glm::vec2 onScreen() const { return label->getComponent<engine::RectTransform>()->position(); }

    engine::GameObject* thing = nullptr;
    engine::GameObject* label = nullptr;
    WorldLabel* world = nullptr;
};

TEST_F(WorldLabelTest, FollowsItsTargetAndHidesBehindTheEyeOrFarAway) {
    struct Case {
        glm::vec3 at;
        bool shown;
        glm::vec2 screen; // where, when shown
    };
    const glm::vec2 centre = engine::input().screenSize() * 0.5f;
    const Case cases[] = {
        {{0.f, 0.f, 10.f}, true, centre},
        {{0.f, 0.f, -10.f}, false, {}},  // behind: the projection would mirror it
        {{0.f, 0.f, 30.f}, false, {}},   // beyond maxDistance
        {{100.f, 0.f, 10.f}, false, {}}, // far off to the side, off the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z);
        thing->transform().localPosition = c.at;
        step();
        EXPECT_EQ(label->activeSelf(), c.shown);
        if (c.shown) {
            EXPECT_NEAR(onScreen().x, c.screen.x, 0.5f);
            EXPECT_NEAR(onScreen().y, c.screen.y, 0.5f);
        }
    }
    // To the right of the eye it lands right of the centre (+X is right).
    thing->transform().localPosition = {3.f, 0.f, 10.f};
    step();
    ASSERT_TRUE(label->activeSelf());
    EXPECT_GT(onScreen().x, centre.x + 50.f);
    // Hidden with its target.
    thing->setActive(false);
    step();
    EXPECT_FALSE(label->activeSelf());
}

} // namespace
