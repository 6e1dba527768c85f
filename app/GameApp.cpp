#include "app/GameApp.h"

#include "app/GameSession.h"
#include "engine/input/replay.h"
#include "engine/log.h"
#include "engine/scene/runtime.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <ostream>
#include <sys/resource.h>

namespace {

std::atomic<bool> g_stop{false};

void onSignal(int) {
    g_stop = true;
}

// The frame of a replay's last event (-1 for none), when a replay plays.
std::optional<long long> replayLastFrame(const GameSession& session, const Options& options) {
    if (!session.replaying() || !options.replay) {
        return std::nullopt;
    }
    engine::Replay replay;
    std::string error;
    if (!engine::loadReplay(*options.replay, replay, error)) {
        return std::nullopt; // the session read it; gone since, play as --frames says
    }
    return replay.empty() ? -1 : replay.back().frame;
}

long long peakResidentKb() {
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
}

int runHeadless(GameSession& session, const Options& options, std::ostream& out) {
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const float dt = static_cast<float>(options.fixedDt.value_or(1.0 / 60.0));
    // Without --frames a replay's run ends once its last event (and any touch
    // carried over from that frame) has reached the input.
    const std::optional<long long> replayEnd =
        options.frames ? std::nullopt : replayLastFrame(session, options);
    const auto wallStart = std::chrono::steady_clock::now();
    session.boot();
    long long frames = 0;
    auto more = [&] {
        if (options.frames) {
            return frames < *options.frames;
        }
        const engine::Runtime& rt = session.runtime();
        return !replayEnd || rt.time.frameCount <= *replayEnd || rt.input.hasCarriedEvents();
    };
    // The pause menu's Quit ends the run after its frame, as in the window.
    while (!g_stop && !session.runtime().quitRequested() && more()) {
        session.frame(dt);
        ++frames;
    }
    session.quit();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    out << session.summary(frames, wall) << ", peak memory " << peakResidentKb() / 1024 << " MB\n";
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
