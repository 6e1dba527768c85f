/*
 * Turns the scene's UI elements into one list of coloured, textured triangles, cut into batches by
 * texture and clip rectangle. build() visits the elements in order and draws sliders, images and
 * texts through quad(), solid(), radial() and text(), which all end in triangle(). Order in the
 * list is paint order, so outlines go in before what they surround and the built-in crosshair
 * comes last. Texture 0 is the font's, which also has a solid spot; plain boxes use it and can so
 * share a batch with text.
 */
#include "app/UiDraw.h"

#include "app/Font.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

using engine::Rect;

namespace {

constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;
const glm::vec4 kTrackColor{0.f, 0.f, 0.f, 0.45f};
const glm::vec4 kFillColor{0.96f, 0.78f, 0.3f, 1.f};
const glm::vec4 kHandleColor{1.f, 1.f, 1.f, 1.f};
constexpr const char* kCrosshairPicture = "crosshair";

// The texture coordinate of point p within r. Positions have y upwards while the picture is
// measured from its top left, hence r.max.y - p.y: in a rectangle from (0, 0) to (100, 50), the
// point (25, 40) is 0.25 across and 0.2 down. The floors avoid dividing by zero.
glm::vec2 uvAt(const Rect& r, glm::vec2 uvTopLeft, glm::vec2 uvBottomRight, glm::vec2 p) {
    const glm::vec2 t((p.x - r.min.x) / std::max(r.width(), 1e-6f),
                      (r.max.y - p.y) / std::max(r.height(), 1e-6f));
    return uvTopLeft + (uvBottomRight - uvTopLeft) * t;
}

// The four offsets of an outline: the text or picture drawn around itself.
std::array<glm::vec2, 4> outlineOffsets(glm::vec2 d) {
    return {glm::vec2(d.x, d.y), glm::vec2(-d.x, d.y), glm::vec2(d.x, -d.y), glm::vec2(-d.x, -d.y)};
}

Rect moved(const Rect& r, glm::vec2 by) {
    return {r.min + by, r.max + by};
}

// True only if the image would really be drawn; sliders use it to decide which parts they must
// draw themselves.
bool hasShownImage(const engine::GameObject& o) {
    const engine::Image* i = o.getComponent<engine::Image>();
    return i && i->enabled() && o.activeInHierarchy();
}

} // namespace

// Extends the last batch when texture and clip are the same, otherwise starts one at the current
// end of the vertices. Earlier batches are not searched, as adding to them would change the paint
// order.
void UiBuilder::triangle(UiMesh& out, int texture, const Rect& clip, const UiVertex& a,
                         const UiVertex& b, const UiVertex& c) const {
    if (out.batches.empty() || out.batches.back().texture != texture ||
        !(out.batches.back().clip == clip)) {
        out.batches.push_back({texture, clip, out.vertices.size(), 0});
    }
    out.vertices.insert(out.vertices.end(), {a, b, c});
    out.batches.back().count += 3;
}

// Empty or fully transparent rectangles add nothing. The rest become two triangles sharing the
// diagonal from bottom left to top right.
void UiBuilder::quad(UiMesh& out, int texture, const Rect& clip, const Rect& r, glm::vec2 uvTopLeft,
                     glm::vec2 uvBottomRight, glm::vec4 color) const {
    if (r.width() <= 0.f || r.height() <= 0.f || color.a <= 0.f) {
        return;
    }
    const UiVertex bl{r.min, {uvTopLeft.x, uvBottomRight.y}, color};
    const UiVertex br{{r.max.x, r.min.y}, uvBottomRight, color};
    const UiVertex tr{r.max, {uvBottomRight.x, uvTopLeft.y}, color};
    const UiVertex tl{{r.min.x, r.max.y}, uvTopLeft, color};
    triangle(out, texture, clip, bl, br, tr);
    triangle(out, texture, clip, bl, tr, tl);
}

// Both corners get the same texture coordinate, so the whole box samples one solid spot and shows
// just its colour.
void UiBuilder::solid(UiMesh& out, const Rect& clip, const Rect& r, glm::vec4 color) const {
    const glm::vec2 uv = m_font.solidUv();
    quad(out, 0, clip, r, uv, uv, color);
}

// Fills r like a clock hand sweeping clockwise from the top, as a fan around the centre. Its
// triangles wind the opposite way to those of quad(), so face culling would lose one kind or the
// other.
void UiBuilder::radial(UiMesh& out, int texture, const Rect& clip, const Rect& r,
                       glm::vec2 uvTopLeft, glm::vec2 uvBottomRight, float fill,
                       glm::vec4 color) const {
    fill = std::clamp(fill, 0.f, 1.f);
    if (fill <= 0.f || r.width() <= 0.f || r.height() <= 0.f || color.a <= 0.f) {
        return;
    }
    const glm::vec2 c = r.center();
    const glm::vec2 half = r.size() * 0.5f;
    // Where the ray at this angle (clockwise from up) leaves the rectangle.
    auto edge = [&](float angle) {
        // Measured from up, so sine gives x and cosine gives y. The nearer of the two side
        // distances is where the ray leaves; 1e30 stands for a side it runs parallel to.
        const glm::vec2 d(std::sin(angle), std::cos(angle));
        const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
        const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
        return c + d * std::min(tx, ty);
    };
    // Between corners the edge is straight, so the corners and the two ends
    // are all the fan needs.
    const float corner = std::atan2(half.x, half.y); // angle of the top-right corner
    std::vector<float> angles{0.f};
    for (float a : {corner, std::numbers::pi_v<float> - corner, std::numbers::pi_v<float> + corner,
                    kTwoPi - corner}) {
        // Corners past the end are left out. For a square at fill 0.5 the end is 180 degrees, so
        // 45 and 135 are kept and the fan has three triangles: 0 to 45, 45 to 135 and 135 to 180.
        // A full turn keeps all four corners and makes five.
        if (a < fill * kTwoPi) {
            angles.push_back(a);
        }
    }
    angles.push_back(fill * kTwoPi);
    const UiVertex centre{c, uvAt(r, uvTopLeft, uvBottomRight, c), color};
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        const glm::vec2 p = edge(angles[i]), q = edge(angles[i + 1]);
        triangle(out, texture, clip, centre, {p, uvAt(r, uvTopLeft, uvBottomRight, p), color},
                 {q, uvAt(r, uvTopLeft, uvBottomRight, q), color});
    }
}

void UiBuilder::text(UiMesh& out, const Rect& clip, const Rect& r, const std::string& utf8,
                     float pixels, int alignment, glm::vec4 color) const {
    if (color.a <= 0.f) {
        return;
    }
    for (const GlyphQuad& g : m_font.layout(utf8, pixels, r.min, r.max, alignment)) {
        quad(out, 0, clip, {g.min, g.max}, g.uvMin, g.uvMax, color);
    }
}

void UiBuilder::build(const engine::Scene& scene, glm::vec2 screen, bool crosshair, UiMesh& out) {
    out.clear();
    bool ownCrosshair = false;
    engine::forEachUiElement(scene, [&](const engine::UiElement& e) {
        const engine::GameObject& o = *e.object;
        // Only when the canvas's own object is visited, so that the backdrop is added once and not
        // for each child.
        if (&o == &e.canvas->gameObject() && e.canvas->backdrop.a > 0.f) {
            const Rect all{glm::vec2(0.f), screen};
            solid(out, all, all, e.canvas->backdrop); // dims everything behind the layer
        }
        const engine::Outline* outline = o.getComponent<engine::Outline>();
        const bool outlined = outline && outline->enabled();
        const glm::vec2 offset = outlined ? outline->distance * e.scale : glm::vec2(0.f);

        // Track, fill and handle are replaced one by one: each is drawn here only if no shown
        // image stands in for it.
        if (const engine::Slider* s = o.getComponent<engine::Slider>(); s && s->enabled()) {
            // A slider built without pictures still shows its track, fill and handle.
            const Rect& box = e.rect;
            const bool vertical = s->direction == engine::Slider::BottomToTop ||
                                  s->direction == engine::Slider::TopToBottom;
            const bool reversed = s->direction == engine::Slider::RightToLeft ||
                                  s->direction == engine::Slider::TopToBottom;
            const int axis = vertical ? 1 : 0;
            const float t = std::clamp(s->normalizedValue(), 0.f, 1.f);
            // Where the value sits along the slider's axis. For a right-to-left slider from 0 to
            // 200 at 0.25, this is 200 - 50 = 150.
            const float at = reversed ? box.max[axis] - t * box.size()[axis]
                                      : box.min[axis] + t * box.size()[axis];
            if (!hasShownImage(o)) {
                solid(out, e.clip, box, kTrackColor);
            }
            if (!s->fill || !hasShownImage(s->fill->gameObject())) {
                // Stretches from the starting end to the value, so in that example from 150 to
                // 200.
                Rect f = box;
                (reversed ? f.min : f.max)[axis] = at;
                solid(out, e.clip, f, kFillColor);
            }
            if (!s->handle || !hasShownImage(s->handle->gameObject())) {
                // The handle is as long as the slider is thick and sticks out by a fifth on both
                // sides: at 150 with thickness 20 it covers 140 to 160 along the axis and 28
                // across.
                const float thick = box.size()[1 - axis];
                Rect h = box;
                h.min[axis] = at - 0.5f * thick;
                h.max[axis] = at + 0.5f * thick;
                h.min[1 - axis] -= 0.2f * thick;
                h.max[1 - axis] += 0.2f * thick;
                solid(out, e.clip, h, kHandleColor);
            }
        }

        for (const engine::Image* img : o.getComponents<engine::Image>()) {
            if (!img->enabled()) {
                continue;
            }
            ownCrosshair |= img->sprite == kCrosshairPicture;
            // With no picture, or where the lookup gives 0, the solid spot of texture 0 is used
            // and the image becomes a plain coloured box.
            const int texture = img->sprite.empty() ? 0 : m_pictures.picture(img->sprite);
            const glm::vec2 uvTl = texture ? glm::vec2(0.f) : m_font.solidUv();
            const glm::vec2 uvBr = texture ? glm::vec2(1.f) : m_font.solidUv();
            auto draw = [&](const Rect& r, glm::vec4 color) {
                if (img->fillMethod == engine::Image::Radial360) {
                    radial(out, texture, e.clip, r, uvTl, uvBr, img->fillAmount(), color);
                } else if (img->fillMethod == engine::Image::Horizontal) {
                    Rect part = r;
                    // The rectangle and its texture range are cut by the same share, so the
                    // picture is uncovered rather than squeezed: at 0.25, a box 200 wide shows the
                    // left quarter of the picture, 50 wide.
                    part.max.x = r.min.x + r.width() * img->fillAmount();
                    glm::vec2 br = uvBr;
                    br.x = uvTl.x + (uvBr.x - uvTl.x) * img->fillAmount();
                    quad(out, texture, e.clip, part, uvTl, br, color);
                } else {
                    quad(out, texture, e.clip, r, uvTl, uvBr, color);
                }
            };
            if (outlined) {
                for (glm::vec2 d : outlineOffsets(offset)) {
                    draw(moved(e.rect, d), outline->color);
                }
            }
            draw(e.rect, img->color);
        }

        for (const engine::Text* t : o.getComponents<engine::Text>()) {
            if (!t->enabled() || t->text.empty()) {
                continue;
            }
            const float pixels = t->fontSize * e.scale;
            if (outlined) {
                for (glm::vec2 d : outlineOffsets(offset)) {
                    // The outline's alpha is multiplied by the text's, so that both fade together:
                    // 0.8 with text at 0.5 gives 0.4.
                    text(out, e.clip, moved(e.rect, d), t->text, pixels, t->alignment,
                         outline->color * glm::vec4(1.f, 1.f, 1.f, t->color.a));
                }
            }
            text(out, e.clip, e.rect, t->text, pixels, t->alignment, t->color);
        }
    });

    // Left out when an enabled image in the scene already uses the crosshair picture, or there
    // would be two.
    if (crosshair && !ownCrosshair) {
        const Rect all{glm::vec2(0.f), screen};
        const glm::vec2 c = screen * 0.5f;
        // Sizes follow the screen height with a lower limit: at 1080, arms of 12.96 and a width of
        // 3; at 400, the minimums of 6 and 2.
        const float arm = std::max(6.f, 0.012f * screen.y);
        const float width = std::max(2.f, std::round(0.0025f * screen.y));
        const float border = 1.f;
        // The first pass lays down a dark cross grown by the border on all sides, the second a
        // white one on top, so it shows on light and dark ground alike.
        for (int pass = 0; pass < 2; ++pass) {
            const float grow = pass == 0 ? border : 0.f;
            const glm::vec4 color = pass == 0 ? glm::vec4(0.f, 0.f, 0.f, 0.6f) : glm::vec4(1.f);
            solid(out, all,
                  {c - glm::vec2(arm + grow, 0.5f * width + grow),
                   c + glm::vec2(arm + grow, 0.5f * width + grow)},
                  color);
            solid(out, all,
                  {c - glm::vec2(0.5f * width + grow, arm + grow),
                   c + glm::vec2(0.5f * width + grow, arm + grow)},
                  color);
        }
    }
}
