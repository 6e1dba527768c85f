#pragma once
// The 3D pass: the sky, then every group of a DrawList as one instanced draw
// (per-instance model matrix and colour), lit by the directional light with
// ambient and distance fog.
#include "app/DrawList.h"
#include "app/Gl.h"
#include "app/Shaders.h"

#include <map>
#include <string>

class MeshPass {
public:
    MeshPass() = default;
    ~MeshPass();
    MeshPass(const MeshPass&) = delete;
    MeshPass& operator=(const MeshPass&) = delete;

    bool init(bool gles, std::string& error);
    // Clears to the sky and draws; returns the number of draw calls.
    int draw(const DrawList& list);

private:
    struct GpuMesh {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
        bool closed = true;
    };
    GpuMesh& mesh(const MeshKey& key);

    ShaderProgram m_program;
    GLint m_uViewProjection = -1, m_uEye = -1, m_uLightDirection = -1, m_uLightColor = -1,
          m_uAmbient = -1, m_uFogColor = -1, m_uFogRange = -1;
    std::map<MeshKey, GpuMesh> m_meshes;
    GLuint m_instanceBuffer = 0;
    std::vector<DrawInstance> m_upload;
};
