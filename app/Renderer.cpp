#include "app/Renderer.h"

#include "app/DebugLinePass.h"
#include "app/EdgePass.h"
#include "app/Gl.h"
#include "app/MeshPass.h"
#include "app/ParticlePass.h"
#include "app/ShadowPass.h"
#include "app/SkyPass.h"
#include "app/Textures.h"
#include "app/UiPass.h"
#include "app/Window.h"
#include "engine/log.h"
#include "engine/render/debug_draw.h"

#include <chrono>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int kShadowRefreshFrames = 3; // a moving caster's shadow lags at most this many
constexpr int kTrimAfterFrames = 3;

} // namespace

Renderer::Renderer(Window& window) : m_window(window) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(Window& window, const std::filesystem::path& dataDir,
                                           std::string& error) {
    std::unique_ptr<Renderer> r(new Renderer(window));
    r->m_textures = std::make_unique<Textures>(dataDir / "textures");
    r->m_meshes = std::make_unique<MeshPass>();
    if (!r->m_meshes->init(window.gles(), error)) {
        return nullptr;
    }
    r->m_shadows = std::make_unique<ShadowPass>();
    if (!r->m_shadows->init(window.gles(), error)) {
        return nullptr;
    }
    r->m_sky = std::make_unique<SkyPass>();
    if (!r->m_sky->init(window.gles(), error)) {
        return nullptr;
    }
    r->m_particles = std::make_unique<ParticlePass>();
    if (!r->m_particles->init(window.gles(), error)) {
        return nullptr;
    }
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    r->m_multisample = samples > 1;
    // Without samples, edges are smoothed after the world is drawn, except
    // on a software rasteriser: there the extra full-screen pass costs about
    // half the frame again. FORMICARY_EDGE_AA=1 or 0 says yes or no anyway.
    const char* edges = std::getenv("FORMICARY_EDGE_AA");
    const bool smooth = edges && *edges ? std::string(edges) != "0"
                                        : !r->m_multisample && !window.softwareRasteriser();
    if (smooth) {
        r->m_edges = std::make_unique<EdgePass>();
        if (!r->m_edges->init(window.gles(), error)) {
            return nullptr;
        }
    }
    r->m_lines = std::make_unique<DebugLinePass>();
    if (!r->m_lines->init(window.gles(), error)) {
        return nullptr;
    }
    std::string fontError;
    if (!r->m_font.load(interfaceFontFile(), fontError)) {
        // Playable without words; the player would rather see the world.
        engine::logError(fontError + ": the interface shows no text");
    }
    r->m_ui = std::make_unique<UiPass>();
    if (!r->m_ui->init(window.gles(), r->m_font, dataDir / "ui", error)) {
        return nullptr;
    }
    r->m_uiBuilder = std::make_unique<UiBuilder>(r->m_font, *r->m_ui);
    return r;
}

void Renderer::releaseGpu() {
    m_uiBuilder.reset();
    m_ui.reset();
    m_lines.reset();
    m_edges.reset();
    m_particles.reset();
    m_sky.reset();
    m_shadows.reset();
    m_meshes.reset();
    m_textures.reset();
}

void Renderer::draw(engine::Runtime& runtime) {
    if (!m_meshes) {
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    const glm::ivec2 size = m_window.drawableSize();
    // The walk needs no GL: it runs while the last frame is still being
    // rasterised, and only then is that frame shown.
    m_list.build(runtime.scene, size.y > 0 ? static_cast<float>(size.x) / size.y : 1.f,
                 static_cast<float>(size.y));
    m_stats = {};
    m_window.presentQueued();
    glViewport(0, 0, size.x, size.y);
    const bool smoothing = m_edges && m_list.hasCamera && m_edges->begin(size);
    const GLuint target = smoothing ? m_edges->framebuffer() : 0;
    m_meshes->upload(m_list);
    MeshPass::Frame frame;
    frame.textures = m_textures.get();
    frame.time = static_cast<float>(runtime.time.unscaledTime);
    frame.multisample = m_multisample;
    if (m_list.hasCamera && m_list.shadow.enabled) {
        // The map is drawn again only every few frames or when its box has
        // moved: most of the world stands still, and drawing every caster
        // again is most of a frame's cost on a software renderer. Until then
        // the last map is read through the matrix it was drawn with.
        ShadowView& want = m_list.shadow;
        const bool stale = !m_shadowValid || m_shadowAge >= kShadowRefreshFrames ||
                           glm::distance(want.centre, m_shadowDrawn.centre) > 0.5f ||
                           want.radius != m_shadowDrawn.radius ||
                           want.viewProjection[2] != m_shadowDrawn.viewProjection[2];
        if (stale) {
            const std::size_t base = m_meshes->casterBase();
            m_stats.drawCalls += m_shadows->draw(want, [&](const MeshKey& key, std::size_t first) {
                return m_meshes->bind(key, base + first);
            });
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            glViewport(0, 0, size.x, size.y);
            m_shadowDrawn = {true, want.viewProjection, want.centre, want.radius, {}};
            m_shadowValid = true;
            m_shadowAge = 0;
        } else {
            ++m_shadowAge;
            want.viewProjection = m_shadowDrawn.viewProjection;
            want.centre = m_shadowDrawn.centre;
        }
        frame.shadowMap = m_shadows->depthTexture();
    } else {
        m_shadowValid = false;
    }
    m_stats.drawCalls += m_meshes->drawOpaque(m_list, frame);
    m_stats.drawCalls += m_sky->draw(m_list);
    m_stats.drawCalls += m_meshes->drawTransparent(m_list, frame);
    m_stats.drawCalls += m_particles->draw(m_list);
    if (m_list.hasCamera) {
        m_stats.drawCalls += m_lines->draw(engine::DebugDraw::lines(), m_list.viewProjection);
    }
    engine::DebugDraw::clear();
    if (smoothing) {
        m_stats.drawCalls += m_edges->finish(size);
    }
    const glm::vec2 uiSize = runtime.input.screenSize();
    m_uiBuilder->build(runtime.scene, uiSize, m_list.hasCamera, m_uiMesh);
    m_stats.drawCalls += m_ui->draw(m_uiMesh, uiSize, size);
    m_stats.instances = m_list.visible;
    m_stats.culled = m_list.culled;
    if (m_frames < 2 || m_frames % 600 == 0) { // cheap enough now and then
        for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
            engine::logWarning("OpenGL error " + std::to_string(e) + " while drawing");
        }
    }
    m_window.queueSwap();
    if (runtime.scene.loadRequested()) {
        // A scene load ends this frame and takes long: its picture (often
        // the loading screen) is shown now, not after the load.
        m_window.presentQueued();
    }
    // A few frames into each scene the loader's and the shader compiler's
    // leftovers are free but still held by the allocator: hand the pages
    // back, or the process keeps the largest footprint it ever had.
    const int sceneNow = runtime.scene.currentSceneIndex();
    if (sceneNow != m_trimmedScene && ++m_framesInScene >= kTrimAfterFrames) {
        m_trimmedScene = sceneNow;
        m_framesInScene = 0;
#if defined(__GLIBC__)
        // glibc keeps freed heap mapped; other C libraries give it back themselves.
        malloc_trim(0);
#endif
    }
    ++m_frames;
    m_stats.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
