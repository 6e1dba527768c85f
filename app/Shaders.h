#pragma once
// Shader programs. Sources are written once in the common subset of GLSL 3.30
// and GLSL ES 3.00; only the first lines (version and default precision)
// differ, and the window says which to use.
#include "app/Gl.h"

#include <string>
#include <string_view>

// "#version 330 core" or "#version 300 es" plus the default precisions.
std::string shaderPrelude(bool gles);

// GLSL shared by the passes that show the sky (the sky itself, the fog, the
// water's reflection): skyColor(direction) from the uniforms uHorizon,
// uZenith (alpha: share of the gradient), uSunDirection (towards the sun),
// uSunColor and uSunCos (cosine of the disc's radius; above 1: no disc).
extern const char* const kSkyGlsl;

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // False with the compiler's or linker's log in error.
    bool build(bool gles, std::string_view vertex, std::string_view fragment, std::string& error);
    GLuint id() const { return m_id; }
    GLint uniform(const char* name) const { return glGetUniformLocation(m_id, name); }

private:
    GLuint m_id = 0;
};
