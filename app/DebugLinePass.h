#pragma once
// The developer's lines (engine::DebugDraw) over the drawn world: one
// upload and one draw of coloured line segments, depth-tested against the
// scene so that lines behind a hill stay hidden.
#include "app/Gl.h"
#include "app/Shaders.h"
#include "engine/render/debug_draw.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

class DebugLinePass {
public:
    DebugLinePass() = default;
    ~DebugLinePass();
    DebugLinePass(const DebugLinePass&) = delete;
    DebugLinePass& operator=(const DebugLinePass&) = delete;

    bool init(bool gles, std::string& error);
    // Returns the number of draw calls (0 or 1).
    int draw(const std::vector<engine::DebugLine>& lines, const glm::mat4& viewProjection);

private:
    struct Vertex {
        glm::vec3 position;
        glm::vec4 color;
    };
    ShaderProgram m_program;
    GLint m_uViewProjection = -1;
    GLuint m_vao = 0;
    GLuint m_buffer = 0;
    std::vector<Vertex> m_upload;
};
