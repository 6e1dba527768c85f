#pragma once
// The light's depth picture: the shadow casters of a DrawList drawn into one
// depth texture from the light, one instanced draw per mesh. The mesh pass
// samples it with depth comparison (soft edges from filtered taps).
#include "app/DrawList.h"
#include "app/Gl.h"
#include "app/Shaders.h"

#include <functional>
#include <string>

class ShadowPass {
public:
    ShadowPass() = default;
    ~ShadowPass();
    ShadowPass(const ShadowPass&) = delete;
    ShadowPass& operator=(const ShadowPass&) = delete;

    bool init(bool gles, std::string& error);
    // bindMesh binds the VAO of a mesh with its instance attributes at the
    // first instance given and returns its index count. Returns the number
    // of draw calls; the caller restores its viewport and framebuffer.
    using BindMesh = std::function<GLsizei(const MeshKey&, std::size_t firstInstance)>;
    int draw(const ShadowView& view, const BindMesh& bindMesh);
    GLuint depthTexture() const { return m_depth; }

private:
    ShaderProgram m_program;
    GLint m_uViewProjection = -1;
    GLuint m_framebuffer = 0, m_depth = 0;
};
