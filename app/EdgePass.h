#pragma once
// Edge smoothing after the world is drawn, for a window without samples (a
// software rasteriser, where multisampling costs more than the frame has):
// the world is drawn into a picture of the window's size, then copied to the
// window with its high-contrast edges blended along their direction. The
// interface is drawn after it, so that text stays crisp.
#include "app/Gl.h"
#include "app/Shaders.h"

#include <glm/glm.hpp>
#include <string>

class EdgePass {
public:
    EdgePass() = default;
    ~EdgePass();
    EdgePass(const EdgePass&) = delete;
    EdgePass& operator=(const EdgePass&) = delete;

    bool init(bool gles, std::string& error);
    // Binds the picture the world is drawn into, made anew when the window's
    // size changes; false (and the window bound) when it cannot be made.
    bool begin(glm::ivec2 size);
    GLuint framebuffer() const { return m_framebuffer; }
    // Draws the smoothed picture into the window; returns the draw calls.
    int finish(glm::ivec2 size);

private:
    void release();

    ShaderProgram m_program;
    GLint m_uTexel = -1, m_uColor = -1;
    GLuint m_vao = 0, m_framebuffer = 0, m_color = 0, m_depth = 0;
    glm::ivec2 m_size{0};
    bool m_failed = false; // logged once; the world is drawn straight to the window
};
