#pragma once
// The live particles of every ParticleSystem: camera-facing round specks,
// one instanced draw per system, blended over the world and hidden behind it.
#include "app/DrawList.h"
#include "app/Gl.h"
#include "app/Shaders.h"

#include <string>
#include <vector>

class ParticlePass {
public:
    ParticlePass() = default;
    ~ParticlePass();
    ParticlePass(const ParticlePass&) = delete;
    ParticlePass& operator=(const ParticlePass&) = delete;

    bool init(bool gles, std::string& error);
    // Returns the number of draw calls (one per system with live particles).
    int draw(const DrawList& list);

private:
    ShaderProgram m_program;
    GLint m_uViewProjection = -1, m_uRight = -1, m_uUp = -1, m_uLight = -1;
    GLuint m_vao = 0, m_buffer = 0;
};
