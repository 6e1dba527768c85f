/*
 * Checks how anchors, pivots, offsets and the canvas scale turn into rectangles, and which
 * elements lie under a screen point. Each test builds elements under the fixture's canvas, sets
 * their fields and compares the results with numbers worked out by hand in canvas units or pixels.
 * No test here runs a frame, so a changed field must show in the very next query. The fixture is
 * built anew for each test, so a changed screen size or sort order does not leak into the next
 * one.
 */
#include "engine/ui/mask.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tree.h"
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

namespace {

using engine::Rect;

// Compares corner by corner and does not stop at a mismatch, so one run shows every wrong edge,
// labelled with the case.
void expectNear(const Rect& a, const Rect& b, const char* what) {
    EXPECT_NEAR(a.min.x, b.min.x, 1e-3f) << what;
    EXPECT_NEAR(a.min.y, b.min.y, 1e-3f) << what;
    EXPECT_NEAR(a.max.x, b.max.x, 1e-3f) << what;
    EXPECT_NEAR(a.max.y, b.max.y, 1e-3f) << what;
}

using Layout = UiFixture;

TEST_F(Layout, AnchorsAndPivotPlaceRectanglesInAScaledCanvas) {
    // 1920x1080 units on a 1280x720 screen: a unit is 2/3 of a pixel.
    ASSERT_NEAR(canvas->scaleFactor(), 2.f / 3.f, 1e-6f);
    // The expected rectangle follows from the other fields: the size is the anchor span plus
    // sizeDelta, and the pivot point is the anchor span interpolated by the pivot, plus
    // anchoredPosition. In the last case the point is (960, 540) and the size 400x200, so the left
    // edge is 960 - 0.25 * 400 = 860 and the top edge is 540.
    struct Case {
        const char* what;
        glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        Rect units; // canvas units
    };
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {300, 300},
         {0, 0},
         {{810, 390}, {1110, 690}}},
        {"bottom-left corner",
         {0, 0},
         {0, 0},
         {0, 0},
         {200, 100},
         {50, 20},
         {{50, 20}, {250, 120}}},
        {"top-right corner, pivot at its own corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {100, 100},
         {-10, -10},
         {{1810, 970}, {1910, 1070}}},
        {"stretched with a margin",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-100, -50},
         {0, 0},
         {{50, 25}, {1870, 1055}}},
        {"stretched across the bottom, moved up",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 80},
         {0, 40},
         {{0, 40}, {1920, 120}}},
        {"off-centre pivot shifts the rectangle, not the point",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.25f, 1},
         {400, 200},
         {0, 0},
         {{860, 340}, {1260, 540}}},
    };
    for (const Case& c : cases) {
        engine::GameObject* o = rt.scene.createObject(c.what, canvasObject);
        auto* r = o->addComponent<engine::RectTransform>();
        r->anchorMin = c.anchorMin;
        r->anchorMax = c.anchorMax;
        r->pivot = c.pivot;
        r->sizeDelta = c.sizeDelta;
        r->anchoredPosition = c.anchoredPosition;
        expectNear(r->canvasRect(), c.units, c.what);
        expectNear(r->screenRect(), c.units.scaled(2.f / 3.f), c.what);
        const glm::vec2 size = c.units.size();
        // rect() has its origin at the pivot, so position drops out: pivot (0.25, 1) with size
        // 400x200 gives (-100, -200)..(300, 0).
        expectNear(r->rect(), {-c.pivot * size, (glm::vec2(1.f) - c.pivot) * size}, c.what);
    }
}

// The group has no rectangle, so the child must resolve against the panel, 300..1200 by 150..750.
// Its anchors span x 750..1200; the size is 450 - 30 by 600 - 60, and the corner is (750 + 15, 150
// + 30).
TEST_F(Layout, ChildrenLayOutInTheirParentAndPassThroughPlainObjects) {
    engine::GameObject* panel = box("Panel", nullptr, 300, 150, 900, 600);
    engine::GameObject* group = rt.scene.createObject("Group", panel); // no rectangle
    engine::GameObject* child = rt.scene.createObject("Child", group);
    auto* r = child->addComponent<engine::RectTransform>();
    r->anchorMin = {0.5f, 0.f};
    r->anchorMax = {1.f, 1.f}; // the right half of the panel, full height
    r->pivot = {0.f, 0.f};
    r->sizeDelta = {-30, -60};
    r->anchoredPosition = {15, 30};
    expectNear(r->canvasRect(), {{765, 180}, {1185, 720}}, "child");
    expectNear(r->screenRect(), {{510, 120}, {790, 480}}, "child on screen");
    EXPECT_NEAR(r->scaleFactor(), 2.f / 3.f, 1e-6f);
    EXPECT_EQ(r->canvas(), canvas);
}

TEST_F(Layout, TheScaleMatchesTheHeightUnlessToldToMatchTheWidth) {
    rt.input.setScreenSize({2400, 1080}); // wider than the reference
    engine::GameObject* o = box("RightEdge", nullptr, 0, 0, 100, 100);
    auto* r = o->getComponent<engine::RectTransform>();
    // The box was made at offset (0, 0), so moving anchors and pivot together puts it flush in the
    // bottom-right corner.
    r->anchorMin = r->anchorMax = r->pivot = {1.f, 0.f};
    EXPECT_NEAR(canvas->scaleFactor(), 1.f, 1e-6f);
    expectNear(r->screenRect(), {{2300, 0}, {2400, 100}}, "height matched");
    // Matching the width gives 2400 / 1920 = 1.25 and leaves 1080 / 1.25 = 864 units of height.
    // The box becomes 125 pixels wide, so its left edge moves to 2275.
    canvas->matchHeight = 0.f;
    EXPECT_NEAR(canvas->scaleFactor(), 1.25f, 1e-6f);
    EXPECT_NEAR(canvas->size().y, 864.f, 1e-3f);
    expectNear(r->screenRect(), {{2275, 0}, {2400, 125}}, "width matched");
}

TEST_F(Layout, ScreenPointsMapIntoTheRectangleRelativeToItsPivot) {
    engine::GameObject* pad = box("Pad", nullptr, 300, 300, 300, 300); // screen 200..400
    auto* r = pad->getComponent<engine::RectTransform>();
    r->pivot = {0.5f, 0.5f};
    r->anchoredPosition = {450, 450}; // the pivot, so the same rectangle
    struct Case {
        glm::vec2 screen, local;
    };
    // Local points are in canvas units: (400, 250) pixels is (600, 375) units, less the pivot at
    // (450, 450) gives (150, -75).
    const Case cases[] = {
        {{300, 300}, {0, 0}},       // centre
        {{200, 200}, {-150, -150}}, // bottom-left corner
        {{400, 250}, {150, -75}},
        {{1000, 700}, {1050, 600}}, // outside still maps
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a call that returns true without writing the
        // result fails.
        glm::vec2 local{-1.f};
        ASSERT_TRUE(r->screenToLocal(c.screen, nullptr, local));
        EXPECT_NEAR(local.x, c.local.x, 1e-3f);
        EXPECT_NEAR(local.y, c.local.y, 1e-3f);
    }
    EXPECT_TRUE(r->containsScreenPoint({201, 399}));
    EXPECT_FALSE(r->containsScreenPoint({401, 300}));
    // The pivot's screen point, and moving the element by it.
    EXPECT_NEAR(r->position().x, 300.f, 1e-3f);
    // The position is given in pixels but stored in units from the anchor: 600 / (2/3) = 900.
    r->setPosition({600, 100});
    EXPECT_NEAR(r->position().x, 600.f, 1e-3f);
    EXPECT_NEAR(r->position().y, 100.f, 1e-3f);
    EXPECT_NEAR(r->anchoredPosition.x, 900.f, 1e-3f);
}

// Keeps the order of the hits, so the comparisons below check front to back as well as membership.
std::vector<std::string> names(const std::vector<engine::GameObject*>& objects) {
    std::vector<std::string> out;
    for (const auto* o : objects) {
        out.push_back(o->name());
    }
    return out;
}

TEST_F(Layout, TheRayCastListsTargetsFrontMostFirst) {
    // Later siblings lie in front of earlier ones and children in front of their parent. The
    // full-screen boxes made after Front would therefore head the list if they were wrongly
    // counted.
    box("Back", nullptr, 0, 0, 1920, 1080);
    engine::GameObject* panel = box("Panel", nullptr, 300, 300, 600, 600);
    box("Icon", panel, 0, 0, 300, 300);
    box("Frame", panel, 0, 0, 600, 600, false); // no picture: not a target
    box("Front", nullptr, 450, 450, 450, 450);
    box("Hidden", nullptr, 0, 0, 1920, 1080)->setActive(false);
    box("Off", nullptr, 0, 0, 1920, 1080)->getComponent<engine::Image>()->setEnabled(false);
    box("PassThrough", nullptr, 0, 0, 1920, 1080)->getComponent<engine::Image>()->raycastTarget =
        false;
    box("Label", nullptr, 0, 0, 1920, 1080, false)->addComponent<engine::Text>();
    // Canvases draw by sort order: this one is made later but sorts lower.
    engine::GameObject* under = rt.scene.createObject("Under");
    under->addComponent<engine::Canvas>()->sortOrder = -1;
    box("UnderAll", under, 0, 0, 1920, 1080);

    // (500, 500) units is (333.3, 333.3) pixels: inside everything above.
    EXPECT_EQ(names(engine::raycastUi(rt.scene, {340, 340})),
              (std::vector<std::string>{"Front", "Icon", "Panel", "Back", "UnderAll"}));
    // (800, 800) units: outside the icon.
    EXPECT_EQ(names(engine::raycastUi(rt.scene, {540, 540})),
              (std::vector<std::string>{"Front", "Panel", "Back", "UnderAll"}));
    // Only the sort order changes. The point is (150, 150) units, outside the panel, which leaves
    // just the two full-screen boxes to swap places.
    under->getComponent<engine::Canvas>()->sortOrder = 1;
    EXPECT_EQ(names(engine::raycastUi(rt.scene, {100, 100})),
              (std::vector<std::string>{"UnderAll", "Back"}));
}

TEST_F(Layout, AMaskLimitsWhereItsDescendantsCanBeHit) {
    // The view is canvas (300, 300)..(900, 600), pixels (200, 200)..(600, 400).
    engine::GameObject* view = box("View", nullptr, 300, 300, 600, 300);
    view->addComponent<engine::Mask>();
    // Starts 600 units below the view, so it spans canvas y -300..600 and its children's offsets
    // count from -300. It has no image and so is missing from the hits, yet the mask must reach
    // through it to its children.
    engine::GameObject* content = box("Content", view, 0, -600, 600, 900, false);
    box("Visible", content, 0, 750, 600, 150); // canvas y 450..600: inside the view
    box("Spill", content, 0, 600, 900, 150);   // canvas x 300..1200: wider than the view
    EXPECT_EQ(names(engine::raycastUi(rt.scene, {400, 350})),
              (std::vector<std::string>{"Visible", "View"}));
    EXPECT_EQ(names(engine::raycastUi(rt.scene, {500, 280})),
              (std::vector<std::string>{"Spill", "View"}));
    // Where the spill pokes out to the right of the view it cannot be hit...
    EXPECT_TRUE(engine::raycastUi(rt.scene, {700, 280}).empty());
    // ...until the mask is switched off.
    view->getComponent<engine::Mask>()->setEnabled(false);
    // The view is not listed even now, because the point lies outside its own rectangle, which
    // ends at x 600.
    EXPECT_EQ(names(engine::raycastUi(rt.scene, {700, 280})), (std::vector<std::string>{"Spill"}));
}

} // namespace
