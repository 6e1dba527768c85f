/*
 * Renders the shadow casters into a depth texture as seen from the light. init() must succeed once
 * before draw(), which clears the map and then issues one instanced draw per group; the callback
 * supplies the mesh and its instance data. Both calls need a current GL context, and so does the
 * destructor.
 */
#include "app/ShadowPass.h"

#include <glm/gtc/type_ptr.hpp>

namespace {

// The model matrix comes per instance as four columns at locations 2 to 5, which the bound VAO
// must feed.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uViewProjection;
void main() {
    gl_Position = uViewProjection * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
}
)";

// The colour goes nowhere, as the framebuffer has no draw buffer; only depth is kept.
constexpr const char* kFragmentShader = R"(
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
)";

} // namespace

ShadowPass::~ShadowPass() {
    if (m_framebuffer) {
        glDeleteFramebuffers(1, &m_framebuffer);
    }
    if (m_depth) {
        glDeleteTextures(1, &m_depth);
    }
}

bool ShadowPass::init(bool gles, std::string& error) {
    if (!m_program.build(gles, kVertexShader, kFragmentShader, error)) {
        return false;
    }
    m_uViewProjection = m_program.uniform("uViewProjection");
    glGenTextures(1, &m_depth);
    glBindTexture(GL_TEXTURE_2D, m_depth);
    // No pixels are given, so the contents are undefined until the first draw() clears them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Linear filtering of a comparison is a 2x2 percentage-closer filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a sampler2DShadow lookup return the result of a comparison instead of the depth: with
    // GL_LEQUAL, 1 (lit) where the reference is no farther than the stored depth, 0 behind it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_depth, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, and desktop GL 3.3 calls a framebuffer incomplete if its draw
    // or read buffer names a missing one.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "shadow map framebuffer incomplete (" + std::to_string(status) + ")";
        return false;
    }
    return true;
}

int ShadowPass::draw(const ShadowView& view, const BindMesh& bindMesh) {
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    // glClear obeys the depth mask, so with the mask left off by an earlier pass the old shadows
    // would remain.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Tested after the clear, so that a frame without casters leaves an empty map, not the last
    // one's shadows.
    if (!view.enabled || view.casters.empty()) {
        return 0;
    }
    glUseProgram(m_program.id());
    glUniformMatrix4fv(m_uViewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE); // blades and planes cast from both sides
    glDisable(GL_BLEND);
    // Pushed away from the light a little, so lit surfaces do not shadow themselves.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.f, 4.f);
    int calls = 0;
    // The instances of all groups are numbered in one row, in the order of view.casters: groups of
    // 3, 5 and 2 start at 0, 3 and 8.
    std::size_t first = 0;
    for (const DrawGroup& g : view.casters) {
        const GLsizei count = bindMesh(g.mesh, first);
        glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(g.instances.size()));
        ++calls;
        first += g.instances.size();
    }
    // Switched off again, or later passes would draw with shifted depth.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    return calls;
}
