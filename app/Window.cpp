#include "app/Window.h"

#include "app/Gl.h"

#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace {

bool tryContext(bool gles, int samples, int width, int height, SDL_Window*& window,
                SDL_GLContext& context) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
    window = SDL_CreateWindow(
        "Formicary", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (!window) {
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    return true;
}

bool softwareRenderer() {
    const GLubyte* name = glGetString(GL_RENDERER);
    const std::string renderer = name ? reinterpret_cast<const char*>(name) : "";
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "SWR"}) {
        if (renderer.find(soft) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Known before a window exists, so that a software renderer's window is not
// opened twice (each costs a good part of the cold start): a Linux desktop
// with no GPU render node, or Mesa told to rasterise in software.
bool softwareRendererLikely() {
#if defined(__linux__) && !defined(__ANDROID__)
    const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (soft && *soft && std::string(soft) != "0") {
        return true;
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0) {
            return false;
        }
    }
    return true;
#else
    return false;
#endif
}

} // namespace

std::unique_ptr<Window> Window::open(const WindowSettings& settings, std::string& error) {
    // A finger is a touch and the mouse is the mouse: neither stands in for
    // the other, the engine's input decides that.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    // Game controllers are welcome, not required.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    std::unique_ptr<Window> w(new Window());
    SDL_GLContext context = nullptr;
    bool gles = settings.gles;
    // Four samples a pixel where the platform has them (thin grass far off
    // stays whole), else none; the other kind of context after that.
    // FORMICARY_MSAA=N asks for N samples whatever the renderer.
    int wanted = settings.samples;
    const char* env = std::getenv("FORMICARY_MSAA");
    const bool forced = env && *env;
    if (forced) {
        wanted = std::atoi(env);
    } else if (softwareRendererLikely()) {
        wanted = 0;
    }
    std::vector<std::pair<bool, int>> attempts; // (ES, samples)
    for (const bool kind : {gles, !gles}) {
        if (wanted > 1) {
            attempts.emplace_back(kind, wanted);
        }
        attempts.emplace_back(kind, 0);
    }
    std::string first;
    bool opened = false;
    for (const auto& [kind, samples] : attempts) {
        if (tryContext(kind, samples, settings.width, settings.height, w->m_window, context)) {
            if (samples > 1 && !forced && softwareRenderer()) {
                // Samples cost a software rasteriser several times the frame
                // (there is no spare hardware to resolve them): go without.
                SDL_GL_DeleteContext(context);
                SDL_DestroyWindow(w->m_window);
                w->m_window = nullptr;
                continue;
            }
            gles = kind;
            opened = true;
            w->m_samples = samples;
            break;
        }
        if (first.empty()) {
            first = SDL_GetError();
        }
    }
    if (!opened) {
        error = "cannot open an OpenGL window: " + first + "; " + SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    w->m_context = context;
    w->m_software = softwareRenderer();
    w->m_gles = gles;
    w->setVsync(settings.vsync);
    return w;
}

Window::~Window() {
    if (m_context) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
    }
    SDL_Quit();
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return {w, h};
}

glm::ivec2 Window::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    return {w, h};
}

std::string Window::description() const {
    auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_RENDERER) + ", " + text(GL_VERSION) + (m_gles ? " (ES)" : "") +
           (m_samples > 1 ? ", " + std::to_string(m_samples) + "x multisampled" : "");
}

void Window::setVsync(bool on) {
    // Adaptive sync first, then plain; a driver without either just runs free.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) {
        return;
    }
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::swap() {
    SDL_GL_SwapWindow(m_window);
    m_swapQueued = false;
    ++m_presents;
    m_lastPresent = std::chrono::steady_clock::now();
}

void Window::queueSwap() {
    // The flush hands the frame to the rasteriser without waiting for it.
    glFlush();
    m_swapQueued = true;
}

bool Window::presentQueued() {
    if (!m_swapQueued) {
        return false;
    }
    swap();
    return true;
}
