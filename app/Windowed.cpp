// The game in a window: SDL events, the frame loop at real (or fixed) frame
// times, pause on focus loss and minimise, the end the game asks for (the
// pause menu's Quit), and the benchmark figures.
#include "app/Gl.h"

#include "app/Bench.h"
#include "app/GameApp.h"
#include "app/GameSession.h"
#include "app/Renderer.h"
#include "app/Screenshot.h"
#include "app/SdlInput.h"
#include "app/Window.h"
#include "engine/input/input_system.h"
#include "engine/input/replay.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/look_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tree.h"

#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Seconds from the process's start to the time point `at`, which was earlier.
double shownAt(Clock::time_point at, Clock::time_point wallStart) {
    const auto now = Clock::now();
    return secondsSinceProcessStart().value_or(seconds(now - wallStart)) - seconds(now - at);
}

bool gles_requested() {
    const char* gl = std::getenv("FORMICARY_GL");
    return gl && std::strcmp(gl, "es") == 0;
}

// Whether the game should be paused, from what the window has been told.
struct Attention {
    bool minimised = false;
    bool unfocused = false;
    bool paused() const { return minimised || unfocused; }
};

// Handles the window's own events; false when the player closed it.
bool handleWindowEvent(const SDL_Event& e, Attention& attention) {
    if (e.type == SDL_QUIT) {
        return false;
    }
    if (e.type != SDL_WINDOWEVENT) {
        return true;
    }
    switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        return false;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        attention.unfocused = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        attention.unfocused = false;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        attention.minimised = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
        attention.minimised = false;
        break;
    default:
        break;
    }
    return true;
}

// A replay made in a window of some size plays best in one of that size.
std::optional<glm::ivec2> replayScreenSize(const Options& options) {
    engine::Replay replay;
    std::string error;
    if (!options.replay || !engine::loadReplay(*options.replay, replay, error)) {
        return std::nullopt;
    }
    for (const engine::ReplayEntry& e : replay) {
        if (e.event.type == engine::InputEventType::ScreenSize && e.event.size.x >= 1.f &&
            e.event.size.y >= 1.f) {
            return glm::ivec2(e.event.size);
        }
    }
    return std::nullopt;
}

// Where a look drag starts: a point of the look field that nothing in front
// of it covers, else the middle of the right half.
glm::vec2 lookFieldPoint(engine::Scene& scene, glm::vec2 screen) {
    const engine::LookField* field = scene.findComponent<engine::LookField>();
    const engine::RectTransform* rect =
        field ? field->gameObject().getComponent<engine::RectTransform>() : nullptr;
    if (rect) {
        const engine::Rect r = rect->screenRect();
        for (glm::vec2 f : {glm::vec2(0.5f, 0.5f), glm::vec2(0.5f, 0.7f), glm::vec2(0.3f, 0.5f),
                            glm::vec2(0.7f, 0.5f), glm::vec2(0.5f, 0.3f)}) {
            const glm::vec2 p = r.min + r.size() * f;
            const std::vector<engine::GameObject*> hits = engine::raycastUi(scene, p);
            if (!hits.empty() && hits.front() == &field->gameObject()) {
                return p;
            }
        }
    }
    return {screen.x * 0.75f, screen.y * 0.5f};
}

void printBench(std::ostream& out, const std::vector<FrameSample>& samples, double coldStart,
                double gameStart, const Window& window) {
    const BenchFigures f = summarise(samples);
    const glm::ivec2 size = window.drawableSize();
    const long rss = processMemoryKb("VmRSS").value_or(-1);
    const long peak = processMemoryKb("VmHWM").value_or(-1);
    char line[768];
    std::snprintf(line, sizeof line,
                  "formicary bench: %d frames at %dx%d on %s\n"
                  "  median frame %.2f ms (simulation %.2f ms, drawing %.2f ms), 95th percentile "
                  "%.2f ms\n"
                  "  draw calls per frame: median %.0f, most %d\n"
                  "  cold start to the first drawn frame %.3f s, of the game scene %.3f s\n"
                  "  resident memory %.1f MB (peak %.1f MB)\n",
                  f.frames, size.x, size.y, window.description().c_str(), f.medianFrame * 1e3,
                  f.medianSimulation * 1e3, f.medianDrawing * 1e3, f.slowFrame * 1e3,
                  f.medianDrawCalls, f.maxDrawCalls, coldStart, gameStart, rss / 1024.0,
                  peak / 1024.0);
    out << line;
}

} // namespace

int runWindowed(GameSession& session, const Options& options, std::ostream& out,
                std::ostream& err) {
    WindowSettings settings;
    settings.vsync = !options.benchFrames; // the benchmark measures work, not the display
    settings.gles = gles_requested();
    if (const std::optional<glm::ivec2> size = replayScreenSize(options)) {
        settings.width = size->x;
        settings.height = size->y;
    }
    std::string error;
    std::unique_ptr<Window> window = Window::open(settings, error);
    if (!window) {
        err << "formicary: " << error << "\n";
        return 1;
    }
    engine::log("window: " + window->description());
    std::unique_ptr<Renderer> renderer = Renderer::create(*window, session.dataDir(), error);
    if (!renderer) {
        err << "formicary: " << error << "\n";
        return 1;
    }
    Renderer* drawing = renderer.get();
    session.addSystem(std::move(renderer));

    // The player's hands, unless a replay stands in for them.
    std::unique_ptr<SdlInput> input;
    if (!session.replaying()) {
        engine::Scene& scene = session.runtime().scene;
        input = std::make_unique<SdlInput>(
            *window, [&scene](glm::vec2 screen) { return lookFieldPoint(scene, screen); });
        session.setInputSource(input.get());
    }

    const std::optional<long long> lastFrame =
        options.benchFrames ? options.benchFrames : options.frames;
    const bool fixedFrames = options.fixedDt.has_value();
    const float fixedDt = static_cast<float>(options.fixedDt.value_or(1.0 / 60.0));
    std::vector<FrameSample> samples;
    if (options.benchFrames) {
        samples.reserve(static_cast<std::size_t>(*options.benchFrames));
    }
    double coldStart = -1.0;
    double gameStart = -1.0;    // the first frame that began in the game scene, built and shown
    long long gameShownAt = -1; // the count of pictures shown once that frame is

    const auto wallStart = Clock::now();
    session.boot();
    Attention attention;
    bool pausedNow = false;
    bool open = true;
    long long frames = 0;
    auto previousFrame = Clock::now();
    float lastDt = 1.f / 60.f;
    while (open && (!lastFrame || frames < *lastFrame)) {
        const auto turnStart = Clock::now();
        for (SDL_Event e; SDL_PollEvent(&e);) {
            open = handleWindowEvent(e, attention) && open;
            if (input) {
                input->handle(e);
            }
        }
        if (!open) {
            break;
        }
        if (attention.paused() != pausedNow) {
            pausedNow = attention.paused();
            session.setPaused(pausedNow);
        }
        if (pausedNow) {
            window->presentQueued(); // the last frame stays on screen while paused
            SDL_WaitEventTimeout(nullptr, 100);
            previousFrame = Clock::now(); // the time away is not a frame
            continue;
        }

        float dt = fixedFrames ? fixedDt : lastDt;
        if (!fixedFrames && frames > 0) {
            dt = static_cast<float>(seconds(turnStart - previousFrame));
            lastDt = dt;
        }
        previousFrame = turnStart;

        const bool inGameScene = session.runtime().scene.currentSceneIndex() == 1;
        const long long drawnBefore = drawing->framesDrawn();
        const auto simStart = Clock::now();
        session.frame(dt);
        const auto simEnd = Clock::now();
        const bool drew = drawing->framesDrawn() != drawnBefore;
        ++frames;
        if (options.screenshot && lastFrame && frames == *lastFrame) {
            if (!writeScreenshot(*options.screenshot, window->drawableSize(), error)) {
                err << "formicary: screenshot: " << error << "\n";
                session.quit();
                session.setInputSource(nullptr);
                drawing->releaseGpu();
                return 1;
            }
        }
        // A drawn frame is shown by the next one's draw step, once its game
        // work has run beside the rasteriser; a turn that drew nothing shows
        // the last picture now.
        const auto swapStart = Clock::now();
        if (!drew) {
            window->presentQueued();
        }
        const auto turnEnd = Clock::now();
        if (drew && inGameScene && gameShownAt < 0) {
            gameShownAt = window->presents() + 1;
        }
        if (coldStart < 0.0 && window->presents() >= 1) {
            coldStart = shownAt(window->lastPresent(), wallStart);
        }
        if (gameStart < 0.0 && gameShownAt > 0 && window->presents() >= gameShownAt) {
            gameStart = shownAt(window->lastPresent(), wallStart);
        }
        if (options.benchFrames) {
            // The draw step includes the wait for the previous frame's
            // picture, which is what the rasteriser took beyond the overlap.
            const double draw = drew ? drawing->lastFrame().seconds : 0.0;
            samples.push_back({seconds(turnEnd - turnStart), seconds(simEnd - simStart) - draw,
                               draw + seconds(turnEnd - swapStart),
                               drew ? drawing->lastFrame().drawCalls : 0});
        }
        // The pause menu's Quit: the frame that asked is drawn, then the
        // session quits (and saves) as when the window is closed.
        if (session.runtime().quitRequested()) {
            break;
        }
    }
    // A run closed by the player before its last frame still leaves its picture.
    if (options.screenshot && (!lastFrame || frames < *lastFrame) && frames > 0) {
        if (!writeScreenshot(*options.screenshot, window->drawableSize(), error)) {
            err << "formicary: screenshot: " << error << "\n";
        }
    }
    window->presentQueued();
    session.quit();
    session.setInputSource(nullptr);
    input.reset();
    drawing->releaseGpu();
    if (options.benchFrames) {
        printBench(out, samples, coldStart, gameStart, *window);
    }
    out << session.summary(frames, seconds(Clock::now() - wallStart)) << "\n";
    return 0;
}
