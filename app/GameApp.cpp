#include "app/GameApp.h"

#include "app/GameSession.h"
#include "engine/log.h"
#include "engine/scene/runtime.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <ostream>

namespace {

std::atomic<bool> g_stop{false};

void onSignal(int) {
    g_stop = true;
}

int runHeadless(GameSession& session, const Options& options, std::ostream& out) {
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const float dt = static_cast<float>(options.fixedDt.value_or(1.0 / 60.0));
    const auto wallStart = std::chrono::steady_clock::now();
    session.boot();
    long long frames = 0;
    // The pause menu's Quit ends the run after its frame, as in the window.
    while (!g_stop && !session.runtime().quitRequested() &&
           (!options.frames || frames < *options.frames)) {
        session.frame(dt);
        ++frames;
    }
    session.quit();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    out << session.summary(frames, wall) << "\n";
    return 0;
}

} // namespace

int runGame(const Options& options, std::ostream& out, std::ostream& err) {
    engine::StderrLogSink stderrSink(options.verbose);
    engine::ScopedLogSink logGuard(stderrSink);
    int exitCode = 1;
    std::unique_ptr<GameSession> session = GameSession::open(options, err, exitCode);
    if (!session) {
        return exitCode;
    }
    return options.headless ? runHeadless(*session, options, out)
                            : runWindowed(*session, options, out, err);
}
