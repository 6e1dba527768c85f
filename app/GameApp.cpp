#include "app/GameApp.h"

#include "core/GameScripts.h"
#include "engine/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_loader.h"
#include "engine/services/analytics.h"
#include "engine/services/browser.h"
#include "engine/store/save_store.h"
#include "engine/store/sqlite_store_backend.h"
#include "engine/text/text.h"
#include "engine/ui/ui_components.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

namespace fs = std::filesystem;

namespace {

std::atomic<bool> g_stop{false};

void onSignal(int) {
    g_stop = true;
}

bool loadSettings(const fs::path& file, engine::Runtime& rt, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    try {
        const nlohmann::json j = nlohmann::json::parse(in);
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it->is_string()) {
                rt.settings[it.key()] = it->get<std::string>();
            } else if (it->is_number() || it->is_boolean()) {
                rt.settings[it.key()] = it->dump();
            }
        }
    } catch (const nlohmann::json::exception& e) {
        error = file.filename().string() + ": " + e.what();
        return false;
    }
    return true;
}

void registerComponents() {
    static bool done = false;
    if (!done) {
        engine::registerUiComponents(engine::ComponentRegistry::global());
        registerGameScripts(engine::ComponentRegistry::global());
        done = true;
    }
}

} // namespace

fs::path defaultDataDir() {
#ifdef FORMICARY_DATA_DIR
    return fs::path(FORMICARY_DATA_DIR);
#else
    return fs::path("data");
#endif
}

std::optional<fs::path> resolveSaveDir(const Options& options, std::string& error) {
    if (options.saveDir) {
        return fs::path(*options.saveDir);
    }
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return fs::path(xdg) / "formicary";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "share" / "formicary";
    }
    error = "no save folder: set HOME or XDG_DATA_HOME, or pass --save-dir";
    return std::nullopt;
}

int runGame(const Options& options, std::ostream& out, std::ostream& err) {
    engine::StderrLogSink stderrSink(options.verbose);
    engine::ScopedLogSink logGuard(stderrSink);

    const std::string culture =
        options.culture ? *options.culture : engine::text::cultureFromEnvironment();
    if (!engine::text::setCulture(culture)) {
        err << "formicary: unknown culture '" << culture << "'\n";
        return 2;
    }
    if (!options.headless) {
        err << "formicary: the window is not part of this build yet; run with --headless\n";
        return 1;
    }

    std::string error;
    const std::optional<fs::path> saveDir = resolveSaveDir(options, error);
    if (!saveDir) {
        err << "formicary: " << error << "\n";
        return 1;
    }
    std::error_code ec;
    fs::create_directories(*saveDir, ec);
    if (ec || !fs::is_directory(*saveDir)) {
        err << "formicary: cannot create the save folder " << saveDir->string() << ": "
            << (ec ? ec.message() : "not a folder") << "\n";
        return 1;
    }

    const fs::path dataDir = options.dataDir ? fs::path(*options.dataDir) : defaultDataDir();
    registerComponents();
    auto boot = engine::SceneDocument::load(dataDir / "scenes" / "boot.json", error);
    auto scene1 =
        boot ? engine::SceneDocument::load(dataDir / "scenes" / "scene1.json", error) : nullptr;
    if (!boot || !scene1) {
        err << "formicary: bad game data: " << error << "\n";
        return 1;
    }

    engine::SaveStore store(std::make_unique<engine::SqliteStoreBackend>(*saveDir / "save.db"));
    const engine::StoreOpenReport& report = store.openReport();
    if (!report.ok) {
        err << "formicary: cannot keep a save in " << saveDir->string() << ": " << report.message
            << "\n";
        return 1;
    }
    if (report.movedAside) {
        err << "formicary: " << report.message << "\n";
    }

    engine::Runtime rt;
    rt.random.seed(options.seed);
    rt.setStore(&store);
    if (!loadSettings(dataDir / "settings.json", rt, error)) {
        err << "formicary: bad settings: " << error << "\n";
        return 1;
    }
    engine::JsonLinesAnalytics analytics(*saveDir / "events.jsonl", rt.clock());
    engine::SystemBrowser browser;
    rt.services.analytics = &analytics;
    rt.services.browser = &browser;
    rt.scene.registerScene(0, engine::sceneBuilder(boot));
    rt.scene.registerScene(1, engine::sceneBuilder(scene1));

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    const float dt = static_cast<float>(options.fixedDt.value_or(1.0 / 60.0));
    const auto wallStart = std::chrono::steady_clock::now();
    rt.boot(0);
    long long frames = 0;
    while (!g_stop && (!options.frames || frames < *options.frames)) {
        rt.frame(dt);
        ++frames;
    }
    rt.quit();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    char line[512];
    std::snprintf(line, sizeof line,
                  "formicary: %lld frames (%.2f s of game time) in %.3f s, scene %d, %zu objects, "
                  "%zu stored keys, culture %s, seed %llu\n",
                  frames, rt.time.time, wall, rt.scene.currentSceneIndex(), rt.scene.objectCount(),
                  store.size(), engine::text::culture().c_str(),
                  static_cast<unsigned long long>(options.seed));
    out << line;
    return 0;
}
