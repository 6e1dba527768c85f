#pragma once
// The interface's font: one TrueType face baked into a single-channel atlas
// at start-up (ASCII, Latin-1, Cyrillic and the few signs number texts use),
// and the layout of text into rectangles.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// FORMICARY_FONT from the environment, else the font the game was built with.
std::string interfaceFontFile();

// UTF-8 to code points; a malformed sequence reads as U+FFFD.
std::u32string decodeUtf8(std::string_view text);

struct GlyphQuad {
    glm::vec2 min, max;     // pixels, y up
    glm::vec2 uvMin, uvMax; // atlas; uvMin is the top-left texel row
};

class Font {
public:
    static constexpr float kBakedPixels = 64.f; // the biggest labels at 1080p, unscaled

    // Until a face is loaded the atlas holds only the solid texel: plain
    // rectangles draw, text does not.
    Font();

    // False with a reason when the file cannot be read or baked.
    bool load(const std::string& file, std::string& error);

    int atlasWidth() const { return m_width; }
    int atlasHeight() const { return m_height; }
    const std::vector<std::uint8_t>& atlas() const { return m_pixels; } // coverage, rows top-down
    // A texel that is fully covered: plain rectangles draw with it.
    glm::vec2 solidUv() const { return m_solidUv; }

    bool hasGlyph(char32_t c) const { return m_glyphs.count(c) != 0; }
    // Line spacing and advance for a pixel size.
    float lineHeight(float pixels) const;
    float ascent(float pixels) const;
    float advance(char32_t c, float pixels) const;
    float width(std::u32string_view line, float pixels) const;

    // Lays text out in a rectangle (pixels, y up): words wrap at its width,
    // lines are aligned 0 left, 1 centre, 2 right, and the block sits in the
    // middle of the rectangle's height. One quad per visible glyph.
    std::vector<GlyphQuad> layout(std::string_view utf8, float pixels, glm::vec2 rectMin,
                                  glm::vec2 rectMax, int alignment) const;

private:
    struct Glyph {
        glm::vec2 uvMin, uvMax;
        glm::vec2 offsetMin, offsetMax; // from the pen at the baseline, baked pixels, y down
        float advance = 0.f;
    };
    const Glyph* glyph(char32_t c) const;
    std::vector<std::u32string> wrap(const std::u32string& text, float pixels,
                                     float maxWidth) const;

    std::vector<std::uint8_t> m_pixels;
    int m_width = 0, m_height = 0;
    glm::vec2 m_solidUv{0.f};
    float m_ascent = 0.f, m_descent = 0.f, m_lineGap = 0.f; // baked pixels
    std::unordered_map<char32_t, Glyph> m_glyphs;
};
