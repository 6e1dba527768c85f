/*
 * Bakes a TrueType face into a coverage atlas once, then turns UTF-8 strings into textured quads.
 * load() fills the atlas, the glyph table and the vertical metrics, all measured at kBakedPixels,
 * and the other methods scale them by pixels / kBakedPixels. layout() decodes the text, wraps it
 * into lines, and walks a pen along each line. Measuring and drawing both look glyphs up through
 * glyph(), so its fallbacks count the same in line widths as in the quads.
 */
#include "app/Font.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stb_truetype.h>

// A variable that is set but empty counts as unset.
std::string interfaceFontFile() {
    if (const char* f = std::getenv("FORMICARY_FONT"); f && *f) {
        return f;
    }
#ifdef FORMICARY_FONT
    return FORMICARY_FONT;
#else
    return {};
#endif
}

// After a bad sequence only one byte is skipped, so the bytes behind it are tried afresh: the
// cut-off pair E2 82 gives two U+FFFD, and valid text that follows is not lost.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
        // cannot start a sequence.
        int extra = b < 0x80           ? 0
                    : (b >> 5) == 0x6  ? 1
                    : (b >> 4) == 0xE  ? 2
                    : (b >> 3) == 0x1E ? 3
                                       : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
            out.push_back(U'\uFFFD'); // a stray or cut-off sequence
            ++i;
            continue;
        }
        // The shifted mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 extra
        // bytes. E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (n & 0x3F);
        }
        // The smallest value each length may encode. C0 80 would decode to 0, below 0x80, and is
        // refused as overlong; surrogates and values past 0x10FFFF are refused as well.
        const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

namespace {

// Signs that culture texts of numbers and dates use beyond the ranges.
constexpr int kExtraCodepoints[] = {0x2212, 0x202F, 0x2009, 0x2026, 0x2013, 0x2014, 0x2018, 0x2019,
                                    0x201C, 0x201D, 0x201E, 0x20AC, 0x20BD, 0x2116, 0xFFFD};

struct Range {
    int first, count;
};
// Given as first and count: 32 to 126, 160 to 255, and 0x400 to 0x45F. The control codes between
// the first two are left out.
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x400, 0x60}};

} // namespace

// A 4 by 4 atlas of full coverage, sampled at its middle. The glyph table is empty, which makes
// layout() return no quads.
Font::Font() : m_pixels(16, 255), m_width(4), m_height(4), m_solidUv(0.5f) {}

bool Font::load(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    // Leaving here keeps the previous atlas and glyphs as they were.
    if (ttf.empty() ||
        !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        error = "cannot read the font " + file;
        return false;
    }
    // The packer gets the same height as font_size, so metrics and glyph boxes share one scale, at
    // which ascent minus descent comes to 64.
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakedPixels);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    m_ascent = static_cast<float>(ascent) * scale;
    m_descent = static_cast<float>(descent) * scale;
    m_lineGap = static_cast<float>(gap) * scale;

    std::vector<stbtt_pack_range> ranges;
    std::vector<std::vector<stbtt_packedchar>> packed;
    std::vector<int> codepoints;
    for (const Range& r : kRanges) {
        for (int i = 0; i < r.count; ++i) {
            codepoints.push_back(r.first + i);
        }
    }
    codepoints.insert(codepoints.end(), std::begin(kExtraCodepoints), std::end(kExtraCodepoints));
    // Runs parallel to codepoints: chars[i] describes codepoints[i], which the glyph loop below
    // relies on.
    std::vector<stbtt_packedchar> chars(codepoints.size());
    stbtt_pack_range range{};
    range.font_size = kBakedPixels;
    range.array_of_unicode_codepoints = codepoints.data();
    range.num_chars = static_cast<int>(codepoints.size());
    range.chardata_for_range = chars.data();

    // The atlas grows until everything fits; a strip below the packed area
    // holds the solid texel.
    constexpr int kSolidRows = 4;
    for (int side = 512; side <= 4096; side *= 2) {
        const int packHeight = side;
        m_width = side;
        m_height = packHeight + kSolidRows;
        m_pixels.assign(static_cast<std::size_t>(m_width) * m_height, 0);
        stbtt_pack_context pack;
        // The packer is told only packHeight rows, so it cannot write into the solid strip. One
        // texel of padding keeps neighbouring glyphs apart under filtering.
        if (!stbtt_PackBegin(&pack, m_pixels.data(), m_width, packHeight, m_width, 1, nullptr)) {
            continue;
        }
        const int ok = stbtt_PackFontRanges(&pack, ttf.data(), 0, &range, 1);
        stbtt_PackEnd(&pack);
        if (!ok) {
            continue;
        }
        std::fill(m_pixels.begin() + static_cast<long>(packHeight) * m_width, m_pixels.end(), 255);
        // The middle of the strip, two rows from either side, so filtered sampling meets only full
        // coverage. For side 512 this is (2/512, 514/516).
        m_solidUv = {2.f / static_cast<float>(m_width),
                     (static_cast<float>(packHeight) + kSolidRows / 2.f) /
                         static_cast<float>(m_height)};
        m_glyphs.clear();
        for (std::size_t i = 0; i < codepoints.size(); ++i) {
            const stbtt_packedchar& p = chars[i];
            // Code points the face lacks come out as its empty "missing" glyph;
            // leave them out so that the fallback applies.
            if (codepoints[i] != ' ' && stbtt_FindGlyphIndex(&info, codepoints[i]) == 0) {
                continue;
            }
            Glyph g;
            // Divided by the full height, solid strip included, because that is the texture's real
            // height.
            g.uvMin = {static_cast<float>(p.x0) / m_width, static_cast<float>(p.y0) / m_height};
            g.uvMax = {static_cast<float>(p.x1) / m_width, static_cast<float>(p.y1) / m_height};
            g.offsetMin = {p.xoff, p.yoff};
            g.offsetMax = {p.xoff2, p.yoff2};
            g.advance = p.xadvance;
            m_glyphs[static_cast<char32_t>(codepoints[i])] = g;
        }
        return true;
    }
    error = "the font " + file + " does not fit an atlas";
    return false;
}

// Tries the code point itself, then the plain space for the special spaces, then '?'. Null is
// returned only when '?' is missing too, so callers must check. The pointer lasts until load()
// clears the table.
const Font::Glyph* Font::glyph(char32_t c) const {
    if (auto it = m_glyphs.find(c); it != m_glyphs.end()) {
        return &it->second;
    }
    if (c == U'\u00A0' || c == U'\u202F' || c == U'\u2009') {
        return glyph(U' ');
    }
    if (auto it = m_glyphs.find(U'?'); it != m_glyphs.end()) {
        return &it->second;
    }
    return nullptr;
}

float Font::lineHeight(float pixels) const {
    // The descent is normally negative, so subtracting it adds the part below the baseline. At 32
    // pixels this gives 32 plus half of m_lineGap.
    return (m_ascent - m_descent + m_lineGap) * pixels / kBakedPixels;
}

float Font::ascent(float pixels) const {
    return m_ascent * pixels / kBakedPixels;
}

float Font::advance(char32_t c, float pixels) const {
    const Glyph* g = glyph(c);
    return g ? g->advance * pixels / kBakedPixels : 0.f;
}

float Font::width(std::u32string_view line, float pixels) const {
    float w = 0.f;
    for (char32_t c : line) {
        w += advance(c, pixels);
    }
    return w;
}

// Greedy wrapping: each word joins the line if the whole still fits, else it starts a new one.
// Only U+0020 separates words, so a no-break space holds its neighbours together.
std::vector<std::u32string> Font::wrap(const std::u32string& text, float pixels,
                                       float maxWidth) const {
    std::vector<std::u32string> lines;
    std::size_t start = 0;
    // The test includes text.size(), so empty text gives one empty line and a trailing newline
    // adds an empty last line.
    while (start <= text.size()) {
        std::size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) {
            end = text.size();
        }
        const std::u32string paragraph = text.substr(start, end - start);
        std::u32string line;
        std::size_t i = 0;
        while (i < paragraph.size()) {
            std::size_t wordEnd = paragraph.find(U' ', i);
            if (wordEnd == std::u32string::npos) {
                wordEnd = paragraph.size();
            }
            const std::u32string word = paragraph.substr(i, wordEnd - i);
            // An empty line takes the word without a space before it, which drops leading spaces
            // in a paragraph.
            const std::u32string candidate = line.empty() ? word : line + U' ' + word;
            if (!line.empty() && width(candidate, pixels) > maxWidth) {
                lines.push_back(line);
                line = word; // a word wider than the rectangle stays whole
            } else {
                line = candidate;
            }
            i = wordEnd + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<GlyphQuad> Font::layout(std::string_view utf8, float pixels, glm::vec2 rectMin,
                                    glm::vec2 rectMax, int alignment) const {
    std::vector<GlyphQuad> quads;
    if (pixels <= 0.f || m_glyphs.empty()) {
        return quads;
    }
    const float s = pixels / kBakedPixels;
    const std::vector<std::u32string> lines =
        wrap(decodeUtf8(utf8), pixels, std::max(rectMax.x - rectMin.x, 0.f));
    const float step = lineHeight(pixels);
    // The gap after the last line is taken off, so that it does not push the text up from the
    // middle.
    const float block = step * static_cast<float>(lines.size()) - m_lineGap * s;
    // Text taller than the rectangle spills over equally above and below, as nothing is clipped.
    // One 32-pixel line in a rectangle from 0 to 100 has its top at 66.
    const float top = 0.5f * (rectMin.y + rectMax.y) + 0.5f * block;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const float w = width(lines[n], pixels);
        float x = alignment == 1   ? 0.5f * (rectMin.x + rectMax.x - w)
                  : alignment == 2 ? rectMax.x - w
                                   : rectMin.x;
        const float baseline = top - ascent(pixels) - step * static_cast<float>(n);
        for (char32_t c : lines[n]) {
            const Glyph* g = glyph(c);
            if (!g) {
                continue;
            }
            // A glyph with an empty box adds no quad, but the pen still moves on below.
            if (g->offsetMax.x > g->offsetMin.x && g->offsetMax.y > g->offsetMin.y) {
                GlyphQuad q;
                // Offsets run y down and the result y up, so the two swap: at half scale, offsets
                // -40 to 0 become baseline to baseline + 20. uvMin therefore belongs to the quad's
                // upper edge.
                q.min = {x + g->offsetMin.x * s, baseline - g->offsetMax.y * s};
                q.max = {x + g->offsetMax.x * s, baseline - g->offsetMin.y * s};
                q.uvMin = g->uvMin;
                q.uvMax = g->uvMax;
                quads.push_back(q);
            }
            x += g->advance * s;
        }
    }
    return quads;
}
