/*
 * Gives the world an offscreen colour texture and depth buffer to be drawn into, then resolves
 * that picture to the window with one full-screen triangle whose fragment shader does the
 * smoothing. init has to succeed once, with a GL context current, before the rest is used. A frame
 * then runs begin, the world's draws, and finish, the last only when begin returned true: finish
 * divides by m_size, which is zero while no target exists. The target is kept from frame to frame
 * and replaced only when the size differs.
 */
#include "app/EdgePass.h"

#include "engine/log.h"

namespace {

// Vertex numbers 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3), a triangle that covers
// the whole -1..1 square without any vertex buffer.
constexpr const char* kVertexShader = R"(
void main() {
    // One triangle over the whole screen, from the vertex number alone.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Four diagonal neighbours tell whether a pixel sits on an edge and which way
// the edge runs; the pixel is then blended with samples along the edge (the
// linear filter gives two texels a sample). Flat areas return after five
// unfiltered fetches. The filtered ones name their level: derivatives are
// undefined after the early return.
constexpr const char* kFragmentShader = R"(
uniform sampler2D uColor;
uniform vec2 uTexel;
layout(location = 0) out vec4 fragColor;
float luma(vec3 c) {
    return dot(c, vec3(0.299, 0.587, 0.114));
}
vec3 at(vec2 uv) {
    return textureLod(uColor, uv, 0.0).rgb;
}
float lumaAt(ivec2 p) {
    return luma(texelFetch(uColor, p, 0).rgb);
}
void main() {
    // Unfiltered fetches decide whether this is an edge: most pixels are not.
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(uColor, 0) - 1;
    vec3 centre = texelFetch(uColor, p, 0).rgb;
    float m = luma(centre);
    float nw = lumaAt(clamp(p + ivec2(-1, 1), ivec2(0), last));
    float ne = lumaAt(clamp(p + ivec2(1, 1), ivec2(0), last));
    float sw = lumaAt(clamp(p + ivec2(-1, -1), ivec2(0), last));
    float se = lumaAt(clamp(p + ivec2(1, -1), ivec2(0), last));
    float lo = min(m, min(min(nw, ne), min(sw, se)));
    float hi = max(m, max(max(nw, ne), max(sw, se)));
    if (hi - lo < max(0.05, hi * 0.125)) {
        fragColor = vec4(centre, 1.0);
        return;
    }
    // Across the luma gradient is along the edge.
    vec2 uv = gl_FragCoord.xy * uTexel;
    vec2 along = vec2((sw + se) - (nw + ne), (nw + sw) - (ne + se));
    float damp = max((nw + ne + sw + se) * 0.03125, 0.0078125);
    along = clamp(along / (min(abs(along.x), abs(along.y)) + damp), -4.0, 4.0) * uTexel;
    vec3 near = 0.5 * (at(uv - along * (1.0 / 6.0)) + at(uv + along * (1.0 / 6.0)));
    vec3 wide = 0.5 * near + 0.25 * (at(uv - along * 0.5) + at(uv + along * 0.5));
    // The wide blend may reach past the edge into another surface.
    float w = luma(wide);
    fragColor = vec4(w < lo || w > hi ? near : wide, 1.0);
}
)";

} // namespace

// The context that made these objects must still be current here. The vertex array is deleted
// apart from release() because it does not depend on the size and has to survive a resize.
EdgePass::~EdgePass() {
    release();
    if (m_vao) {
        glDeleteVertexArrays(1, &m_vao);
    }
}

// Zeroing the names makes a second call harmless, and the zero m_size forces the next begin() to
// rebuild, since it accepts only positive sizes.
void EdgePass::release() {
    if (m_framebuffer) {
        glDeleteFramebuffers(1, &m_framebuffer);
    }
    if (m_color) {
        glDeleteTextures(1, &m_color);
    }
    if (m_depth) {
        glDeleteRenderbuffers(1, &m_depth);
    }
    m_framebuffer = m_color = m_depth = 0;
    m_size = glm::ivec2(0);
}

bool EdgePass::init(bool gles, std::string& error) {
    if (!m_program.build(gles, kVertexShader, kFragmentShader, error)) {
        return false;
    }
    m_uTexel = m_program.uniform("uTexel");
    m_uColor = m_program.uniform("uColor");
    // The array holds no attributes, but a desktop core profile refuses to draw unless some vertex
    // array is bound.
    glGenVertexArrays(1, &m_vao);
    return true;
}

bool EdgePass::begin(glm::ivec2 size) {
    if (m_failed || size.x <= 0 || size.y <= 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    if (size != m_size) {
        release();
        glGenTextures(1, &m_color);
        glBindTexture(GL_TEXTURE_2D, m_color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        // The texture has a single level, so the default minifying filter, which expects mipmaps,
        // would leave it incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The shader steps up to two texels from the pixel (4 times 0.5), so border pixels sample
        // outside the picture and must get the edge colour.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(1, &m_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &m_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            engine::logWarning("edge smoothing off: its framebuffer is incomplete (" +
                               std::to_string(status) + ")");
            // Set for good, as release() clears m_size and each later frame would otherwise build
            // the target and warn again.
            m_failed = true;
            release();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
        // Recorded only once the framebuffer is complete, so a non-zero m_size means a usable
        // target.
        m_size = size;
    }
    // The viewport is not touched here; the caller sets it for the world's draws.
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    return true;
}

int EdgePass::finish(glm::ivec2 size) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    // These states are not restored, so whatever draws next must set the ones it needs.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(m_program.id());
    // The texel step comes from the picture's own size, not from the window size passed in.
    glUniform2f(m_uTexel, 1.f / static_cast<float>(m_size.x), 1.f / static_cast<float>(m_size.y));
    glUniform1i(m_uColor, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_color);
    glBindVertexArray(m_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Leaves the unit empty, so that the picture is not bound for sampling while the next frame
    // draws into it.
    glBindTexture(GL_TEXTURE_2D, 0);
    return 1;
}
