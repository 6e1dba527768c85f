/*
 * Draws camera-facing round specks as instanced quads without storing any corners: the vertex
 * shader makes them and the fragment shader trims each quad to a disc. init builds the program and
 * the buffer objects and must succeed before draw is called. draw uploads the whole particle list
 * once, then issues one instanced call per batch by re-aiming the attributes into that buffer.
 */
#include "app/ParticlePass.h"

#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

namespace {

// Vertices 0 to 3 of the strip give corners (-1,-1), (1,-1), (-1,1) and (1,1). Each is moved by
// half of w, so w is the full width of the quad.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec4 aPlace; // xyz centre, w size
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    // Four corners of a quad from the vertex number, facing the camera.
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    vec3 p = aPlace.xyz + (uRight * corner.x + uUp * corner.y) * (0.5 * aPlace.w);
    vCorner = corner;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

// r is the squared distance from the centre: halfway out it is 0.25, which leaves 1 - 0.0625,
// about 0.94, of the alpha.
constexpr const char* kFragmentShader = R"(
in vec2 vCorner;
in vec4 vColor;
uniform vec3 uLight;
layout(location = 0) out vec4 fragColor;
void main() {
    float r = dot(vCorner, vCorner);
    if (r > 1.0) {
        discard;
    }
    // A round speck, a little brighter on the side facing up.
    float shade = 0.8 + 0.2 * vCorner.y;
    fragColor = vec4(vColor.rgb * uLight * shade, vColor.a * (1.0 - r * r));
}
)";

} // namespace

ParticlePass::~ParticlePass() {
    if (m_vao) {
        glDeleteVertexArrays(1, &m_vao);
    }
    if (m_buffer) {
        glDeleteBuffers(1, &m_buffer);
    }
}

bool ParticlePass::init(bool gles, std::string& error) {
    if (!m_program.build(gles, kVertexShader, kFragmentShader, error)) {
        return false;
    }
    m_uViewProjection = m_program.uniform("uViewProjection");
    m_uRight = m_program.uniform("uRight");
    m_uUp = m_program.uniform("uUp");
    m_uLight = m_program.uniform("uLight");
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    for (GLuint a = 0; a < 2; ++a) {
        glEnableVertexAttribArray(a);
        // Advance once per instance, so the four corners of a quad share one place and colour.
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return true;
}

int ParticlePass::draw(const DrawList& list) {
    if (!list.hasCamera || list.particles.empty()) {
        return 0;
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    const auto bytes = static_cast<GLsizeiptr>(list.particles.size() * sizeof(ParticleInstance));
    glBufferData(GL_ARRAY_BUFFER, bytes, list.particles.data(), GL_STREAM_DRAW);

    glUseProgram(m_program.id());
    glUniformMatrix4fv(m_uViewProjection, 1, GL_FALSE, glm::value_ptr(list.viewProjection));
    glUniform3fv(m_uRight, 1, glm::value_ptr(list.right));
    glUniform3fv(m_uUp, 1, glm::value_ptr(list.up));
    // Lit as a surface facing the light would be, never darker than ambient.
    glUniform3fv(
        m_uLight, 1,
        glm::value_ptr(glm::min(list.light.ambient + list.light.color * 0.8f, glm::vec3(1.2f))));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Specks are tested against the world's depth but write none, so overlapping ones blend
    // instead of cutting each other out.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(m_vao);
    int calls = 0;
    for (const ParticleBatch& b : list.particleBatches) {
        // first counts particles, so it is scaled to bytes. The pointer calls record the buffer
        // bound to GL_ARRAY_BUFFER, which must still be m_buffer here.
        const std::size_t base = b.first * sizeof(ParticleInstance);
        glVertexAttribPointer(
            0, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
            reinterpret_cast<const void*>(base + offsetof(ParticleInstance, place)));
        glVertexAttribPointer(
            1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
            reinterpret_cast<const void*>(base + offsetof(ParticleInstance, color)));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(b.count));
        ++calls;
    }
    glBindVertexArray(0);
    // Clearing the depth buffer obeys this mask, so it has to be on again before the next clear.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    return calls;
}
