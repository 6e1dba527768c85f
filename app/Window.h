#pragma once
// The game's window and its OpenGL context (3.3 core, or ES 3.0 where that is
// what the platform has or FORMICARY_GL=es asks for).
#include <chrono>
#include <glm/glm.hpp>
#include <memory>
#include <string>

struct SDL_Window;

struct WindowSettings {
    int width = 1280; // in the desktop's units (points on a high-DPI screen)
    int height = 720;
    bool vsync = true;
    bool gles = false;
    // Multisample anti-aliasing, with alpha-to-coverage for grass; 0 for
    // none. Software renderers go without (see Window::open).
    int samples = 4;
};

class Window {
public:
    // Null when SDL or OpenGL cannot start; error says why.
    static std::unique_ptr<Window> open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* handle() const { return m_window; }
    glm::ivec2 drawableSize() const; // pixels
    glm::ivec2 windowSize() const;   // desktop units, as mouse events count
    bool gles() const { return m_gles; }
    int samples() const { return m_samples; } // 0 when not multisampled
    bool softwareRasteriser() const { return m_software; }
    std::string description() const; // renderer and version, for the log
    void setVsync(bool on);
    void swap(); // shows the back buffer now

    // A frame whose draws are all issued is flushed to the GPU (or the
    // software rasteriser's threads) and shown later, just before the next
    // frame's first GL call, so that the picture is finished while the CPU
    // runs that frame's game work. presentQueued shows it; false when none
    // was waiting.
    void queueSwap();
    bool presentQueued();
    bool swapQueued() const { return m_swapQueued; }
    // Pictures shown so far, and when the last one was.
    long long presents() const { return m_presents; }
    std::chrono::steady_clock::time_point lastPresent() const { return m_lastPresent; }

private:
    Window() = default;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_gles = false;
    int m_samples = 0;
    bool m_software = false;
    bool m_swapQueued = false;
    long long m_presents = 0;
    std::chrono::steady_clock::time_point m_lastPresent{};
};
