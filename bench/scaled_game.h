#pragma once
// Scene 1 at a multiple of its world for the scale benches: the data folder
// scripts/scale_scene.py makes (once per run and factor), and the shipped
// game, headless, on it. Everything lives under one folder of the run, removed
// by removeScaledRoot() at the end.
#include "services/ShowInterstitialScript.h"
#include "shipped_game.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <unistd.h>

namespace scaled {

namespace fs = std::filesystem;

inline const fs::path& root() {
    static const fs::path p = [] {
        fs::path r = fs::temp_directory_path() /
                     ("formicary-scaled-" + std::to_string(static_cast<long long>(getpid())));
        fs::create_directories(r);
        return r;
    }();
    return p;
}

inline void removeScaledRoot() {
    std::error_code ec;
    fs::remove_all(root(), ec);
}

// The data folder of a factor; null when the script failed.
inline const fs::path* data(int factor) {
    static std::map<int, fs::path> made;
    if (auto it = made.find(factor); it != made.end()) {
        return &it->second;
    }
    const fs::path shipped = defaultDataDir();
    const fs::path script = shipped.parent_path() / "scripts" / "scale_scene.py";
    const fs::path out = root() / ("data" + std::to_string(factor));
    const std::string command = "python3 '" + script.string() + "' '" + shipped.string() + "' " +
                                std::to_string(factor) + " '" + out.string() + "' > /dev/null";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "scaled: %s failed\n", command.c_str());
        return nullptr;
    }
    return &made.emplace(factor, out).first->second;
}

// VmRSS (now) or VmHWM (the peak so far) of this process, in MB.
inline double statusMb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::stod(line.substr(key.size())) / 1024.0;
        }
    }
    return 0.0;
}

// The shipped game on scaled data, a few frames in (its navigation mesh built).
class Game : public ShippedGame {
public:
    explicit Game(const fs::path& dataDir) : ShippedGame({}, dataDir, 0) {
        for (int i = 0; game && i < 10; ++i) {
            frame();
        }
    }

    void frame() {
        game->frame(1.f / 60.f);
        // Keep the interstitial away: it would stop the game's time.
        if (ShowInterstitialScript* ads = ShowInterstitialScript::instance.get()) {
            if (ads->sec < 10) {
                ads->sec = ShowInterstitialScript::kCycleSeconds;
            }
        }
    }
};

// The game on the data of this factor; none, with the benchmark marked
// skipped, when either cannot be made.
inline std::unique_ptr<Game> start(benchmark::State& state, int factor) {
    const fs::path* dir = data(factor);
    if (!dir) {
        state.SkipWithError("the scaled data could not be made");
        return nullptr;
    }
    auto session = std::make_unique<Game>(*dir);
    if (!session->game) {
        state.SkipWithError("the game did not start");
        return nullptr;
    }
    return session;
}

} // namespace scaled
