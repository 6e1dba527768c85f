#pragma once
// The sky behind the world: one screen-filling triangle at the far plane,
// drawn after the opaque meshes so that only the pixels they left are shaded:
// the gradient from the horizon up to the zenith and the sun's disc.
#include "app/DrawList.h"
#include "app/Gl.h"
#include "app/Shaders.h"

#include <string>

// The sky's uniforms of a program that includes kSkyGlsl.
struct SkyUniforms {
    GLint horizon = -1, zenith = -1, sunDirection = -1, sunColor = -1, sunCos = -1;
    void find(const ShaderProgram& program);
    void set(const DrawList& list) const;
};

class SkyPass {
public:
    SkyPass() = default;
    ~SkyPass();
    SkyPass(const SkyPass&) = delete;
    SkyPass& operator=(const SkyPass&) = delete;

    bool init(bool gles, std::string& error);
    // Needs the scene's depth; returns the number of draw calls.
    int draw(const DrawList& list);

private:
    ShaderProgram m_program;
    SkyUniforms m_sky;
    GLint m_uInverseViewProjection = -1;
    GLuint m_vao = 0;
};
