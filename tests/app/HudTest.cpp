// The shipped HUD, put together from the game's data by a real session and
// run headless: what shows, what is in front, and what the bars say.
#include "engine/services/ad_overlay.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "support/ShippedGame.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class HudTest : public ShippedGameTest {
protected:
    // An interface object by name, shown or hidden.
    engine::GameObject* find(const std::string& name) {
        return ShippedGameTest::find(name, {"Canvas", "TutorialLayer", "WorldLabels"});
    }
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
        close();
    }
}

// Every label of the HUD, its panels and the tutorial, shown or not, against
// what is drawn right behind it: the plain images of its own object and its
// ancestors laid over the brightest and the darkest world, or its outline.
// A picture's pixels are not known here, so a label on a picture alone
// counts as standing on the world.
TEST_F(HudTest, EveryLabelReachesAContrastOfFourAndAHalfToOneWhateverLiesBehind) {
    open(true);
    std::vector<std::string> failing;
    int labels = 0;
    for (const char* root : {"Canvas", "TutorialLayer", "WorldLabels"}) {
        engine::GameObject* r = find(root);
        ASSERT_TRUE(r);
        labels += checkLabelContrast(*r, failing);
    }
    EXPECT_GT(labels, 60) << "the walk reached the panels";
    EXPECT_TRUE(failing.empty()) << testing::PrintToString(failing);
}

// The offline service draws its banner strip over the top centre of the
// screen (728 x 90 canvas units against the top edge), in front of the
// interface. Nothing the player needs may lie under it, shown or hidden for
// now (panels and messages come up later), on any screen from 4:3 to 21:9.
TEST_F(HudTest, NothingThePlayerNeedsLiesUnderTheBannerOnAnyScreenShape) {
    engine::Runtime& rt = open();
    int checked = 0;
    for (glm::vec2 screen : screenShapes()) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        rt.input.setScreenSize(screen);
        frames(1);
        std::vector<std::string> under;
        std::function<void(engine::GameObject&, const engine::Rect&)> walk =
            [&](engine::GameObject& o, const engine::Rect& banner) {
                const auto* place = o.getComponent<engine::RectTransform>();
                if (place && playerNeeds(o)) {
                    ++checked;
                    if (overlaps(place->screenRect(), banner)) {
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
