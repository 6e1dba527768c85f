#pragma once
// The 3D pass: every group of a DrawList as one instanced draw (per-instance
// model matrix, colour and tiling), textured, lit by the directional light
// with the shadow map, ambient from the sky and fog that takes the sky's
// colour. Opaque groups first; the water and the see-through groups after
// the sky, blended over what is behind them.
#include "app/DrawList.h"
#include "app/Gl.h"
#include "app/Shaders.h"
#include "app/SkyPass.h"

#include <map>
#include <string>

class Textures;

class MeshPass {
public:
    MeshPass() = default;
    ~MeshPass();
    MeshPass(const MeshPass&) = delete;
    MeshPass& operator=(const MeshPass&) = delete;

    bool init(bool gles, std::string& error);
    // Uploads the frame's instances (the groups', then the shadow casters').
    void upload(const DrawList& list);
    // Binds a mesh's VAO with its instance attributes from instance `first`
    // of the upload; returns its index count.
    GLsizei bind(const MeshKey& key, std::size_t first);
    std::size_t casterBase() const { return m_casterBase; }

    struct Frame {
        Textures* textures = nullptr;
        GLuint shadowMap = 0; // 0: no shadows this frame
        float time = 0.f;     // seconds, for the water's ripples
        bool multisample = false;
    };
    // Clears to the sky colour and draws the opaque groups; returns the
    // number of draw calls.
    int drawOpaque(const DrawList& list, const Frame& frame);
    // The water and the see-through groups, far to near.
    int drawTransparent(const DrawList& list, const Frame& frame);

private:
    struct GpuMesh {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
        bool closed = true;
    };
    struct Program {
        ShaderProgram program;
        SkyUniforms sky;
        GLint viewProjection = -1, eye = -1, lightDirection = -1, lightColor = -1, ambientSky = -1,
              ambientGround = -1, fogColor = -1, fogRange = -1, fogFromSky = -1, shadowMatrix = -1,
              shadowOn = -1, shadowCentre = -1, shadowRadius = -1, alphaMode = -1, time = -1,
              texture = -1, shadowMap = -1, minWidth = -1;
        bool build(bool gles, const std::string& fragment, std::string& error);
        void use(const DrawList& list, const Frame& frame) const;
    };
    GpuMesh& mesh(const MeshKey& key);
    int drawGroups(const DrawList& list, const Frame& frame, bool transparent);

    Program m_plain, m_surface, m_cutout, m_water; // plain: no picture
    std::map<MeshKey, GpuMesh> m_meshes;
    GLuint m_instanceBuffer = 0;
    std::size_t m_casterBase = 0;
};
