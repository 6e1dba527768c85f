/*
 * Uploads the frame's triangle mesh to one vertex buffer and draws it batch by batch with a single
 * shader, in the order the batches come, since depth testing is off and later ones blend over
 * earlier ones. init must succeed before draw, as it makes the program, the font texture and the
 * vertex layout. Picture ids handed out by picture come back in the batches, where draw turns them
 * into textures again. GL calls run throughout, so the context must be current, in the destructor
 * too once init has made objects.
 */
#include "app/UiPass.h"

#include "engine/log.h"

#include <cstddef>
#include <stb_image.h>

namespace {

// Pixels become clip space without a flip, as both have y up: on a screen 1280 wide, x = 640 gives
// 640 / 1280 * 2 - 1 = 0, the centre.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A one-channel texture samples as (r, 0, 0, 1), so glyphs take their colour from the vertex and
// only their alpha from red.
constexpr const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform float uCoverage; // 1: the font atlas, whose red channel is coverage
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    fragColor = vColor * (uCoverage > 0.5 ? vec4(1.0, 1.0, 1.0, t.r) : t);
}
)";

GLuint makeTexture(GLint internal, GLenum format, int w, int h, const void* pixels) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Rows are tightly packed; the default alignment of 4 would skew a one-byte-per-pixel image
    // whose width is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    // No mipmaps are uploaded, and the default minifying filter needs them: without this line the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

} // namespace

UiPass::~UiPass() {
    if (m_vao) {
        glDeleteVertexArrays(1, &m_vao);
        glDeleteBuffers(1, &m_buffer);
    }
    if (m_fontTexture) {
        glDeleteTextures(1, &m_fontTexture);
    }
    if (!m_pictures.empty()) {
        glDeleteTextures(static_cast<GLsizei>(m_pictures.size()), m_pictures.data());
    }
}

bool UiPass::init(bool gles, const Font& font, std::filesystem::path pictureDir,
                  std::string& error) {
    if (!m_program.build(gles, kVertexShader, kFragmentShader, error)) {
        return false;
    }
    m_uScreen = m_program.uniform("uScreen");
    m_uTexture = m_program.uniform("uTexture");
    m_uCoverage = m_program.uniform("uCoverage");
    m_pictureDir = std::move(pictureDir);
    m_fontTexture =
        makeTexture(GL_R8, GL_RED, font.atlasWidth(), font.atlasHeight(), font.atlas().data());

    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glEnableVertexAttribArray(0);
    // Each pointer call records the buffer bound at that moment in the vertex array, so the buffer
    // must be bound first.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<const void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<const void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);
    return true;
}

int UiPass::picture(const std::string& name) {
    if (auto it = m_ids.find(name); it != m_ids.end()) {
        return it->second;
    }
    // The entry is made before the checks, so a failure is remembered as 0 and neither logged nor
    // tried on disk again.
    int& id = m_ids[name];
    // Names come from scene data: a picture lives directly in data/ui.
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        engine::logWarning("Image: picture name '" + name + "' is not a plain name");
        return id = 0;
    }
    const std::filesystem::path file = m_pictureDir / (name + ".png");
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes the data match GL_RGBA whatever the file holds.
    stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        engine::log("Image: no picture " + file.filename().string() + ", drawn as a rectangle");
        return id = 0;
    }
    m_pictures.push_back(makeTexture(GL_RGBA8, GL_RGBA, w, h, pixels));
    stbi_image_free(pixels);
    // Taken after the push, so the first picture gets id 1 and 0 stays free for the font atlas.
    return id = static_cast<int>(m_pictures.size());
}

int UiPass::draw(const UiMesh& mesh, glm::vec2 uiSize, glm::ivec2 drawable) {
    if (mesh.batches.empty() || uiSize.x <= 0.f || uiSize.y <= 0.f) {
        return 0;
    }
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    const auto bytes = static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(UiVertex));
    // Fresh storage each frame lets the driver keep the old block for draws still in flight
    // instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, mesh.vertices.data());

    glUseProgram(m_program.id());
    glUniform2f(m_uScreen, uiSize.x, uiSize.y);
    glUniform1i(m_uTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: source 0.5 over 1 gives 0.5
    // + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    const glm::vec2 toPixels = glm::vec2(drawable) / uiSize;
    int calls = 0;
    for (const UiBatch& b : mesh.batches) {
        // An id outside the loaded pictures falls back to the font atlas, and coverage mode
        // follows the texture chosen, not the id.
        const GLuint texture = b.texture > 0 && b.texture <= static_cast<int>(m_pictures.size())
                                   ? m_pictures[static_cast<std::size_t>(b.texture - 1)]
                                   : m_fontTexture;
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1f(m_uCoverage, texture == m_fontTexture ? 1.f : 0.f);
        // Rounded outwards so that partly covered edge pixels survive: at scale 2 a clip from 10.3
        // to 20.2 becomes 20 to 41.
        const glm::vec2 lo = glm::floor(b.clip.min * toPixels);
        const glm::vec2 hi = glm::ceil(b.clip.max * toPixels);
        // A negative size is a GL error that would leave the previous batch's scissor in force; an
        // inverted clip becomes empty instead, though its draw still counts.
        glScissor(static_cast<GLint>(lo.x), static_cast<GLint>(lo.y),
                  static_cast<GLsizei>(std::max(hi.x - lo.x, 0.f)),
                  static_cast<GLsizei>(std::max(hi.y - lo.y, 0.f)));
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++calls;
    }
    // The scissor would also limit later clears and draws. Depth testing and face culling remain
    // off on return.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    return calls;
}
