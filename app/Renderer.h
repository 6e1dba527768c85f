#pragma once
// Draws the frame at the runtime's draw step: the light's shadow map, the
// opaque scene through its camera, the sky behind it, the water and the
// see-through meshes, the particles, the developer's lines, then (when there
// is one) the interface on top. Needs the window's OpenGL context to be
// current. The frame is left queued in the window (Window::queueSwap) and
// shown by the next draw before its first GL call.
#include "app/DrawList.h"
#include "app/Font.h"
#include "app/UiDraw.h"
#include "engine/scene/runtime.h"

#include <filesystem>
#include <memory>
#include <string>

class Window;
class MeshPass;
class ShadowPass;
class SkyPass;
class ParticlePass;
class EdgePass;
class DebugLinePass;
class UiPass;
class Textures;

struct DrawStats {
    int drawCalls = 0;
    int instances = 0;
    int culled = 0;
    // The draw step's time: the walk, the wait for the previous frame's
    // picture to be finished and shown, and issuing this frame's draws (whose
    // GL work finishes while the next frame's game work runs).
    double seconds = 0.0;
};

class Renderer : public engine::FrameSystem {
public:
    // Null when the shaders do not build; error says why.
    // Pictures come from dataDir/ui, surfaces from dataDir/textures; the font from FORMICARY_FONT
    // in the environment, else the one the game was built with.
    static std::unique_ptr<Renderer> create(Window& window, const std::filesystem::path& dataDir,
                                            std::string& error);
    ~Renderer() override;

    void draw(engine::Runtime& runtime) override;
    // Frees the GPU objects while the context still exists (the session, which
    // owns the renderer, outlives the window); drawing stops.
    void releaseGpu();

    const DrawStats& lastFrame() const { return m_stats; }
    long long framesDrawn() const { return m_frames; }

private:
    explicit Renderer(Window& window);

    Window& m_window;
    std::unique_ptr<Textures> m_textures;
    std::unique_ptr<MeshPass> m_meshes;
    std::unique_ptr<ShadowPass> m_shadows;
    std::unique_ptr<SkyPass> m_sky;
    std::unique_ptr<ParticlePass> m_particles;
    bool m_multisample = false;
    std::unique_ptr<EdgePass> m_edges; // null with samples, on software, or switched off
    ShadowView m_shadowDrawn;          // what the shadow map holds
    bool m_shadowValid = false;
    int m_shadowAge = 0; // frames since the map was drawn
    std::unique_ptr<DebugLinePass> m_lines;
    std::unique_ptr<UiPass> m_ui;
    Font m_font;
    std::unique_ptr<UiBuilder> m_uiBuilder;
    DrawList m_list;
    UiMesh m_uiMesh;
    DrawStats m_stats;
    long long m_frames = 0;
    int m_trimmedScene = -1; // the scene whose free heap was last handed back
    int m_framesInScene = 0;
};
