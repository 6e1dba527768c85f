/*
 * Draws coloured line segments with one program, one vertex array and one buffer that is refilled
 * on each draw. init must succeed, with a GL context current, before lines are drawn: it builds
 * the program and records the vertex layout draw depends on. draw then expands the lines into
 * vertex pairs, uploads them and issues a single call.
 */
#include "app/DebugLinePass.h"

#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

namespace {

constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

} // namespace

DebugLinePass::~DebugLinePass() {
    if (m_vao) {
        glDeleteVertexArrays(1, &m_vao);
    }
    if (m_buffer) {
        glDeleteBuffers(1, &m_buffer);
    }
}

bool DebugLinePass::init(bool gles, std::string& error) {
    // Comes first, so a failed build leaves no vertex array or buffer behind.
    if (!m_program.build(gles, kVertexShader, kFragmentShader, error)) {
        return false;
    }
    m_uViewProjection = m_program.uniform("uViewProjection");
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_buffer);
    // glVertexAttribPointer stores the buffer bound at that moment in the vertex array, so this
    // has to precede it.
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);
    return true;
}

int DebugLinePass::draw(const std::vector<engine::DebugLine>& lines,
                        const glm::mat4& viewProjection) {
    if (lines.empty()) {
        return 0;
    }
    // clear keeps the capacity, so later frames with no more lines don't allocate.
    m_upload.clear();
    m_upload.reserve(lines.size() * 2);
    for (const engine::DebugLine& l : lines) {
        m_upload.push_back({l.from, l.color});
        m_upload.push_back({l.to, l.color});
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    const auto bytes = static_cast<GLsizeiptr>(m_upload.size() * sizeof(Vertex));
    glBufferData(GL_ARRAY_BUFFER, bytes, m_upload.data(), GL_STREAM_DRAW);

    glUseProgram(m_program.id());
    glUniformMatrix4fv(m_uViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Lines are tested against the scene's depth but leave none, so a translucent line can't hide
    // one drawn after it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(m_vao);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(m_upload.size()));
    glBindVertexArray(0);
    // Depth writes must come back on, since clearing the depth buffer obeys this mask too. The
    // depth test stays on and culling stays off for whatever draws next.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    return 1;
}
