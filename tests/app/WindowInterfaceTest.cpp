// The interface as triangles: text layout, radial fill, sliders, outlines,
// pictures and batching, checked on the CPU without a window.
#include "app/Font.h"
#include "app/UiDraw.h"
#include "engine/ui/mask.h"
#include "engine/ui/outline.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

namespace {

using engine::Rect;

// The font is loaded on the first call and shared by the tests after it, since the static's lambda
// runs once. The check inside is an EXPECT because ASSERT returns without a value, which a lambda
// returning a Font cannot do. A failed load is therefore reported once, in whichever test asked
// first, and later tests go on with that same Font.
const Font& font() {
    static const Font f = [] {
        Font loaded;
        std::string error;
        EXPECT_TRUE(loaded.load(interfaceFontFile(), error)) << error;
        return loaded;
    }();
    return f;
}

class Pictures : public PictureSource {
public:
    // Texture 7 stands for the one picture that exists. Any other name gives 0, the texture the
    // batching test also expects for plain rectangles and text.
    int picture(const std::string& name) override { return name == "known" ? 7 : 0; }
};

// Half the cross product of the two edges leaving a. With y pointing up it is negative for a
// clockwise triangle: (0,0), (0,1), (1,0) gives 0.5 * (0 * 0 - 1 * 1) = -0.5.
float signedArea(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    const glm::vec2 u = b.position - a.position, v = c.position - a.position;
    return 0.5f * (u.x * v.y - u.y * v.x);
}

TEST(Utf8, DecodesWellFormedTextAndReplacesWhatIsNot) {
    struct Case {
        const char* what;
        std::string in;
        std::u32string out;
    };
    // Malformed input gives one U+FFFD for each bad byte, so the two-byte overlong slash becomes
    // two and the three-byte surrogate three. Some literals are split in the middle because \x
    // swallows every hex digit after it: unsplit, the "b" after \x80 would become part of the
    // escape.
    const Case cases[] = {
        {"ascii", "Hi 1", U"Hi 1"},
        {"two bytes", "\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
        {"Cyrillic", "\xD0\x96", U"\u0416"},
        {"three bytes",
         "1\xE2\x80\xAF"
         "000",
         U"1\u202F000"},
        {"four bytes", "\xF0\x9F\x90\x9C", U"\U0001F41C"},
        {"stray continuation",
         "a\x80"
         "b",
         U"a\uFFFDb"},
        {"cut off at the end", "a\xE2\x80", U"a\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeUtf8(c.in), c.out) << c.what;
    }
}

TEST(InterfaceFont, HasTheGlyphsOfCultureTexts) {
    for (char32_t c :
         {U'A', U'~', U'\u00E9', U'\u00DF', U'\u0416', U'\u044F', U'\u2212', U'\u20AC'}) {
        EXPECT_TRUE(font().hasGlyph(c)) << static_cast<unsigned>(c);
    }
    // A glyph outside the baked ranges falls back to '?' rather than vanishing.
    EXPECT_EQ(font().advance(U'\u4E00', 48.f), font().advance(U'?', 48.f));
    // No-break spaces take a space's room.
    EXPECT_EQ(font().advance(U'\u00A0', 48.f), font().advance(U' ', 48.f));
}

TEST(InterfaceFont, AlignsWrapsAndCentresTextInItsRectangle) {
    const glm::vec2 lo(100, 100), hi(500, 300);
    // The rectangle starts inside out so that the first quad sets both corners. Without any quads
    // it stays that way, and its width is negative.
    auto extent = [](const std::vector<GlyphQuad>& qs) {
        Rect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (const GlyphQuad& q : qs) {
            r.min = glm::min(r.min, q.min);
            r.max = glm::max(r.max, q.max);
        }
        return r;
    };
    // The last argument picks the alignment: 0 left, 1 centre, 2 right.
    const Rect left = extent(font().layout("Colony", 36, lo, hi, 0));
    const Rect centre = extent(font().layout("Colony", 36, lo, hi, 1));
    const Rect right = extent(font().layout("Colony", 36, lo, hi, 2));
    EXPECT_NEAR(left.min.x, lo.x, 4.f);
    EXPECT_NEAR(right.max.x, hi.x, 4.f);
    EXPECT_NEAR((centre.min.x + centre.max.x) / 2, (lo.x + hi.x) / 2, 4.f);
    // Alignment may only shift the line, so the same word must keep its width.
    EXPECT_NEAR(left.width(), right.width(), 0.01f);
    // One line sits in the middle of the height.
    EXPECT_GT(left.min.y, lo.y + 50);
    EXPECT_LT(left.max.y, hi.y - 50);
    // One quad for each visible character, which the tests below rely on when they count vertices.
    EXPECT_EQ(font().layout("Colony", 36, lo, hi, 0).size(), 6u);
    EXPECT_EQ(font().layout("a b", 36, lo, hi, 0).size(), 2u) << "spaces draw nothing";

    // Too long for one line: wraps at words, every line inside the width,
    // lines going down the rectangle.
    const std::string text = "Look at something lying on the ground and take it";
    const auto wrapped = font().layout(text, 36, lo, hi, 0);
    const Rect all = extent(wrapped);
    EXPECT_GE(all.min.x, lo.x - 2);
    EXPECT_LE(all.max.x, hi.x + 2);
    EXPECT_GT(all.height(), 2.5f * font().lineHeight(36) - 36);
    // Half a line of slack, because the extent is that of the glyphs: tall letters in the first
    // row or tails in the last move its middle away from that of the text block.
    EXPECT_NEAR((all.min.y + all.max.y) / 2, (lo.y + hi.y) / 2, font().lineHeight(36) * 0.5f);
    // Screen y grows upwards and the quads come in reading order, so the first one has the larger
    // y.
    EXPECT_GT(wrapped.front().min.y, wrapped.back().min.y) << "the first words are on top";
}

TEST(RadialFill, SweepsClockwiseFromTheTopOverItsShareOfTheTurn) {
    Pictures pictures;
    const UiBuilder ui(font(), pictures);
    const Rect r{{0, 0}, {200, 100}}; // centre (100, 50)
    const Rect screen{{0, 0}, {1000, 1000}};
    struct Case {
        // fill is a share of the full turn, areaShare the share of the rectangle's area that it
        // covers. They differ when the ray ends between the axes, as the angle is a true one and
        // not stretched to the rectangle's shape. At 0.125 the wedge is the triangle (100,50),
        // (100,100), (150,100): 1250 of 20000 square pixels, or 0.0625.
        float fill;
        float areaShare;
        glm::vec2 inside, outside; // points that must and must not be covered
    };
    // The point (-1,-1) lies outside the rectangle and serves where a case has nothing to test: a
    // full turn leaves no point uncovered, an empty one covers none.
    const Case cases[] = {
        {0.25f, 0.25f, {150, 75}, {50, 75}}, // top-right quarter
        {0.5f, 0.5f, {150, 25}, {50, 25}},   // right half
        {0.75f, 0.75f, {50, 25}, {50, 75}},  // all but the top-left quarter
        {1.f, 1.f, {50, 75}, {-1, -1}},
        {0.125f,
         0.0625f,
         {110, 95},
         {160, 95}}, // up to 45 degrees: the ray meets the top edge at x 150
        {0.f, 0.f, {-1, -1}, {150, 75}},
    };
    for (const Case& c : cases) {
        UiMesh m;
        ui.radial(m, 0, screen, r, {0, 0}, {1, 1}, c.fill, glm::vec4(1));
        float area = 0.f;
        bool coversInside = false, coversOutside = false;
        // The mesh is a plain triangle list without shared vertices, so each step of three is one
        // triangle.
        for (std::size_t i = 0; i < m.vertices.size(); i += 3) {
            const UiVertex &a = m.vertices[i], &b = m.vertices[i + 1], &d = m.vertices[i + 2];
            const float s = signedArea(a, b, d);
            EXPECT_LT(s, 0.f) << "clockwise fan, fill " << c.fill;
            area += -s;
            auto covers = [&](glm::vec2 p) {
                const UiVertex pv{p, {}, {}};
                // Zero counts as covered, so a point on the edge between two triangles of the fan
                // is not missed by both.
                return signedArea(a, b, pv) <= 0 && signedArea(b, d, pv) <= 0 &&
                       signedArea(d, a, pv) <= 0;
            };
            coversInside |= covers(c.inside);
            coversOutside |= covers(c.outside);
            for (const UiVertex* v : {&a, &b, &d}) {
                EXPECT_TRUE(v->position.x >= -1e-3f && v->position.x <= 200.001f &&
                            v->position.y >= -1e-3f && v->position.y <= 100.001f);
                // Texture coordinates follow the position, v from the top.
                EXPECT_NEAR(v->uv.x, v->position.x / 200.f, 1e-5f);
                EXPECT_NEAR(v->uv.y, 1.f - v->position.y / 100.f, 1e-5f);
            }
        }
        // The sum of the areas complements the sample points: a gap makes it too small,
        // overlapping triangles too large.
        EXPECT_NEAR(area, c.areaShare * r.width() * r.height(), 1.f) << "fill " << c.fill;
        EXPECT_EQ(coversInside, c.fill > 0.f) << "fill " << c.fill;
        EXPECT_FALSE(coversOutside) << "fill " << c.fill;
    }
}

class InterfaceBuild : public UiFixture {
protected:
    // Runs a frame before building, so changes made to the scene since the last call are taken in,
    // and fills a new mesh each time, so vertex counts never add up across calls.
    UiMesh build(bool crosshair = false) {
        frame();
        UiMesh m;
        UiBuilder(font(), pictures).build(rt.scene, rt.input.screenSize(), crosshair, m);
        return m;
    }
    // Vertices inside a rectangle of screen pixels.
    static int verticesIn(const UiMesh& m, const Rect& r) {
        int n = 0;
        for (const UiVertex& v : m.vertices) {
            // Each comparison adds 0 or 1. The small margin keeps corners that lie exactly on the
            // border from being lost to rounding.
            n += v.position.x >= r.min.x - 0.01f && v.position.x <= r.max.x + 0.01f &&
                 v.position.y >= r.min.y - 0.01f && v.position.y <= r.max.y + 0.01f;
        }
        return n;
    }
    Pictures pictures;
};

TEST_F(InterfaceBuild, ShownElementsBecomeTintedQuadsInOrderAndShareBatches) {
    box("back", nullptr, 0, 0, 300, 300)->getComponent<engine::Image>()->color = {1, 0, 0, 1};
    // With false as the last argument the box draws nothing of its own: the label adds only its
    // three glyphs to the count below.
    engine::GameObject* label = box("label", nullptr, 0, 0, 300, 300, false);
    auto* text = label->addComponent<engine::Text>();
    text->text = "Ant";
    text->color = {0, 1, 0, 1};
    box("picture", nullptr, 600, 0, 150, 150)->getComponent<engine::Image>()->sprite = "known";
    box("hidden", nullptr, 900, 0, 150, 150)->setActive(false);
    box("switched off", nullptr, 900, 300, 150, 150)
        ->getComponent<engine::Image>()
        ->setEnabled(false);
    box("unknown picture", nullptr, 0, 600, 150, 150)->getComponent<engine::Image>()->sprite =
        "nope";
    const UiMesh m = build();

    // back (2 triangles), 3 glyphs, picture, unknown picture as a plain rect.
    ASSERT_EQ(m.vertices.size(), 6u * (1 + 3 + 1 + 1));
    EXPECT_EQ(m.vertices.front().color, glm::vec4(1, 0, 0, 1)) << "the first drawn is the back";
    EXPECT_EQ(m.vertices[6].color, glm::vec4(0, 1, 0, 1)) << "then the text over it";
    // Plain rectangles and text share the atlas: back + text, picture, plain.
    ASSERT_EQ(m.batches.size(), 3u);
    EXPECT_EQ(m.batches[0].texture, 0);
    EXPECT_EQ(m.batches[0].count, 6u * 4);
    EXPECT_EQ(m.batches[1].texture, 7);
    // The last plain rectangle uses texture 0 like the first batch but cannot join it, because the
    // picture drawn between them would then come out in the wrong order.
    EXPECT_EQ(m.batches[2].texture, 0);
    // 1920x1080 units on 1280x720 pixels: 300 units are 200 pixels.
    EXPECT_EQ(verticesIn(m, {{0, 0}, {200, 200}}), 6 + 18);
    // The hidden boxes would start at 900 units, which is pixel 600, while the visible picture
    // ends at 750 units, pixel 500.
    EXPECT_EQ(verticesIn(m, {{600, 0}, {1280, 720}}), 0) << "nothing hidden or switched off";
}

TEST_F(InterfaceBuild, OutlinesDrawFourOffsetCopiesInTheirColourWhenSwitchedOn) {
    engine::GameObject* o = box("outlined", nullptr, 300, 300, 300, 300);
    o->getComponent<engine::Image>()->color = {1, 1, 1, 1};
    auto* outline = o->addComponent<engine::Outline>();
    outline->color = {0, 0, 0, 1};
    outline->distance = {3, -3}; // canvas units: 2 pixels
    UiMesh m = build();
    // Four copies and the image itself, six vertices each. The copies come first, so the image
    // covers their middle and only the rim shows; its own vertices start at 24.
    ASSERT_EQ(m.vertices.size(), 5u * 6);
    for (int copy = 0; copy < 4; ++copy) {
        EXPECT_EQ(m.vertices[static_cast<std::size_t>(copy) * 6].color, glm::vec4(0, 0, 0, 1));
    }
    EXPECT_EQ(m.vertices[24].color, glm::vec4(1));
    Rect covered{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (const UiVertex& v : m.vertices) {
        covered.min = glm::min(covered.min, v.position);
        covered.max = glm::max(covered.max, v.position);
    }
    // The box spans pixels 200 to 400, and the copies reach 2 pixels further. They go to both
    // sides on each axis, so the top grows to 402 although distance.y is negative.
    EXPECT_NEAR(covered.min.x, 198.f, 1e-3f);
    EXPECT_NEAR(covered.max.y, 402.f, 1e-3f);

    outline->setEnabled(false);
    m = build();
    EXPECT_EQ(m.vertices.size(), 6u);
}

TEST_F(InterfaceBuild, SlidersWithoutPicturesShowTrackFillAndHandleAtTheirValue) {
    engine::GameObject* o = box("slider", nullptr, 0, 0, 600, 60, false);
    auto* s = o->addComponent<engine::Slider>();
    s->setRange(0, 10);
    s->setValue(2.5f);
    UiMesh m = build();
    ASSERT_EQ(m.vertices.size(), 3u * 6) << "track, fill, handle";
    // The fill reaches a quarter of 400 pixels; the handle is centred there.
    float fillRight = 0.f, handleMid = 0.f;
    // Six vertices for each part, in drawing order: 0 to 5 the track, 6 to 11 the fill, 12 to 17
    // the handle.
    for (int i = 6; i < 12; ++i) {
        fillRight = std::max(fillRight, m.vertices[static_cast<std::size_t>(i)].position.x);
    }
    for (int i = 12; i < 18; ++i) {
        // The plain mean is the middle of the quad, since its two triangles use the left and the
        // right x three times each.
        handleMid += m.vertices[static_cast<std::size_t>(i)].position.x / 6.f;
    }
    EXPECT_NEAR(fillRight, 100.f, 1e-3f);
    EXPECT_NEAR(handleMid, 100.f, 1e-3f);

    s->direction = engine::Slider::RightToLeft;
    m = build();
    float fillLeft = 1e9f;
    for (int i = 6; i < 12; ++i) {
        fillLeft = std::min(fillLeft, m.vertices[static_cast<std::size_t>(i)].position.x);
    }
    // The fill now grows from the right edge: 400 - 100 = 300.
    EXPECT_NEAR(fillLeft, 300.f, 1e-3f);
}

TEST_F(InterfaceBuild, MasksClipTheirContentAndTheCrosshairSitsInTheMiddle) {
    engine::GameObject* view = box("view", nullptr, 0, 0, 300, 300);
    view->addComponent<engine::Mask>();
    box("row", view, 0, 0, 600, 100);
    UiMesh m = build(true);
    ASSERT_GE(m.batches.size(), 3u);
    // The view and its row are both plain rectangles of texture 0, yet they need separate batches
    // because a batch has a single clip rectangle.
    EXPECT_EQ(m.batches[1].clip, (Rect{{0, 0}, {200, 200}})) << "the row is clipped to the view";
    // The crosshair comes last and is clipped to the whole screen, so the mask before it does not
    // carry over.
    EXPECT_EQ(m.batches[2].clip, (Rect{{0, 0}, {1280, 720}}));
    Rect cross{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (std::size_t i = m.batches[2].first; i < m.batches[2].first + m.batches[2].count; ++i) {
        cross.min = glm::min(cross.min, m.vertices[i].position);
        cross.max = glm::max(cross.max, m.vertices[i].position);
    }
    EXPECT_EQ(cross.center(), glm::vec2(640, 360));
    EXPECT_LT(cross.width(), 40.f);

    // An interface with a crosshair picture of its own gets no second one.
    const std::size_t withCross = build(true).vertices.size();
    engine::GameObject* own = box("own crosshair", nullptr, 940, 520, 40, 40);
    own->getComponent<engine::Image>()->sprite = "crosshair";
    // The built-in crosshair's four quads go and the single quad of the box comes. Pictures does
    // not know this name, but the box is still drawn as a plain rectangle.
    EXPECT_EQ(build(true).vertices.size(), withCross - 4 * 6 + 6);
    own->setActive(false);
    // Only a shown crosshair replaces the built-in one; hiding it brings the four quads back.
    EXPECT_EQ(build(true).vertices.size(), withCross);
}

TEST_F(InterfaceBuild, ALayerDrawsInItsSortOrderWithItsBackdropOverTheWholeScreen) {
    engine::GameObject* top = rt.scene.createObject("Top");
    top->addComponent<engine::Canvas>()->sortOrder = 3;
    box("banner", top, 0, 0, 300, 300)->getComponent<engine::Image>()->color = {0, 0, 1, 1};
    engine::GameObject* panel = box("panel", nullptr, 600, 0, 300, 300);
    panel->getComponent<engine::Image>()->color = {1, 0, 0, 1};
    auto* layer = panel->addComponent<engine::Canvas>();
    UiMesh m = build();
    // A nested canvas left at its defaults adds no vertices and keeps the panel in its parent's
    // place, before the banner's canvas of order 3.
    ASSERT_EQ(m.vertices.size(), 12u);
    EXPECT_EQ(m.vertices[0].color, glm::vec4(1, 0, 0, 1)) << "part of the first canvas";

    layer->modal = true;
    layer->sortOrder = 4;
    layer->backdrop = {0, 0, 0, 0.5f};
    m = build();
    // Banner, backdrop and panel, six vertices each. With order 4 the panel leaves its parent's
    // place and is drawn after the banner, its backdrop directly before it.
    ASSERT_EQ(m.vertices.size(), 18u);
    EXPECT_EQ(m.vertices[0].color, glm::vec4(0, 0, 1, 1)) << "the other canvas first";
    EXPECT_EQ(m.vertices[6].color, glm::vec4(0, 0, 0, 0.5f)) << "then the backdrop";
    Rect dim{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (int i = 6; i < 12; ++i) {
        dim.min = glm::min(dim.min, m.vertices[static_cast<std::size_t>(i)].position);
        dim.max = glm::max(dim.max, m.vertices[static_cast<std::size_t>(i)].position);
    }
    EXPECT_EQ(dim, (Rect{{0, 0}, {1280, 720}}));
    EXPECT_EQ(m.vertices[12].color, glm::vec4(1, 0, 0, 1)) << "and the panel over it all";
    // Exactly the panel's own six: the backdrop covers this area too, but its corners are those of
    // the screen.
    EXPECT_EQ(verticesIn(m, {{400, 0}, {600, 200}}), 6) << "placed where it sat";
}

} // namespace
