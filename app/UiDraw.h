#pragma once
// The interface as triangles, worked out on the CPU each frame: every shown
// element of every canvas back to front (images with their tint and fill,
// text, sliders, outlines; a layer's backdrop over the whole screen before
// the layer), then the crosshair, unless the interface shows
// its own (a shown image of the picture "crosshair"). Consecutive triangles
// that share a texture and a clip rectangle form one batch, which is one draw.
//
// Positions are the interface's screen pixels (origin bottom-left, y up), the
// space of engine::Input::screenSize(). Texture 0 is the font atlas, whose
// solid texel also draws plain rectangles; other textures are pictures.
#include "engine/ui/rect_transform.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {
class Scene;
}
class Font;

struct UiVertex {
    glm::vec2 position;
    glm::vec2 uv;
    glm::vec4 color;
};

struct UiBatch {
    int texture = 0;
    engine::Rect clip;
    std::size_t first = 0; // vertices
    std::size_t count = 0;
};

struct UiMesh {
    std::vector<UiVertex> vertices; // triangles
    std::vector<UiBatch> batches;
    void clear() {
        vertices.clear();
        batches.clear();
    }
};

// Pictures by name (data/ui/<name>.png): a texture id above 0, or 0 when there
// is none, and the image is then a plain rectangle.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    virtual int picture(const std::string& name) = 0;
};

class UiBuilder {
public:
    UiBuilder(const Font& font, PictureSource& pictures) : m_font(font), m_pictures(pictures) {}

    void build(const engine::Scene& scene, glm::vec2 screen, bool crosshair, UiMesh& out);

    // The pieces, for the interface and its tests. uvTop/uvBottom are the
    // texture coordinates of the rectangle's top-left and bottom-right.
    void quad(UiMesh& out, int texture, const engine::Rect& clip, const engine::Rect& r,
              glm::vec2 uvTopLeft, glm::vec2 uvBottomRight, glm::vec4 color) const;
    void solid(UiMesh& out, const engine::Rect& clip, const engine::Rect& r, glm::vec4 color) const;
    // A clockwise sweep from the top (12 o'clock) over `fill` of the turn,
    // clipped to the rectangle.
    void radial(UiMesh& out, int texture, const engine::Rect& clip, const engine::Rect& r,
                glm::vec2 uvTopLeft, glm::vec2 uvBottomRight, float fill, glm::vec4 color) const;
    void text(UiMesh& out, const engine::Rect& clip, const engine::Rect& r, const std::string& utf8,
              float pixels, int alignment, glm::vec4 color) const;

private:
    void triangle(UiMesh& out, int texture, const engine::Rect& clip, const UiVertex& a,
                  const UiVertex& b, const UiVertex& c) const;

    const Font& m_font;
    PictureSource& m_pictures;
};
