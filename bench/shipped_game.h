#pragma once
// Scene 1 as it is played: the shipped game, headless, on a fresh save folder
// of its own that is removed afterwards, a few frames in (the boot scene has
// loaded scene 1 and every start-up has run).
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

class ShippedGame {
public:
    // presets: stored ints set before the game starts (a tutorial step);
    // dataDir: content other than the shipped data; warmFrames: frames run
    // before the caller takes over.
    explicit ShippedGame(std::initializer_list<std::pair<const char*, int>> presets = {},
                         const std::filesystem::path& dataDir = {}, int warmFrames = 3) {
        m_dir = std::filesystem::temp_directory_path() /
                ("formicary-bench-" +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(m_dir);
        Options options;
        options.headless = true;
        options.saveDir = m_dir.string();
        options.culture = "en-US";
        if (!dataDir.empty()) {
            options.dataDir = dataDir.string();
        }
        std::ostringstream err;
        int code = 0;
        game = GameSession::open(options, err, code);
        if (!game) {
            std::fprintf(stderr, "%s", err.str().c_str());
            return;
        }
        for (const auto& [key, value] : presets) {
            game->store().setInt(key, value);
        }
        game->boot();
        for (int i = 0; i < warmFrames; ++i) {
            game->frame(1.f / 60.f);
        }
    }
    ~ShippedGame() {
        game.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    ShippedGame(const ShippedGame&) = delete;
    ShippedGame& operator=(const ShippedGame&) = delete;

    engine::Scene& scene() { return game->runtime().scene; }

    std::unique_ptr<GameSession> game; // null when the game did not start

private:
    std::filesystem::path m_dir;
};

// With repetitions, the reporter keeps the median under the repeated name.
inline std::string repeated(const char* name, int repetitions = 3) {
    return std::string(name) + "/repeats:" + std::to_string(repetitions);
}

// The benchmark program's main: runs what was registered, then hands the
// figures to `report` for the ratios.
template <class Report> int runBenchmarks(int argc, char** argv, Report report) {
    registerComponentTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    report(r);
    benchmark::Shutdown();
    return 0;
}
