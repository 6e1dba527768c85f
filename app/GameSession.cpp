/*
 * Builds one run of the game from its options and keeps alive what that run needs. Culture, save
 * folder and scene documents are checked first; then come the store, the runtime with its clock,
 * seed and settings, the services, and last the frame systems. A step that cannot be done without
 * returns null with a message and an exit code. The runtime receives raw pointers while Parts owns
 * the objects, so the order of destruction matters. A caller opens a session, boots it, runs
 * frames and then quits.
 */
#include "app/GameSession.h"

#include "app/DataDir.h"
#include "app/ModalKeyGate.h"
#include "app/SdlAudio.h"
#include "app/SdlHaptics.h"

#include "app/GameScripts.h"
#include "engine/animation/animation_components.h"
#include "engine/audio/audio_source.h"
#include "engine/input/input_system.h"
#include "engine/input/replay.h"
#include "engine/log.h"
#include "engine/navigation/navigation_components.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "engine/render/debug_draw.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_loader.h"
#include "engine/services/advertising.h"
#include "engine/services/analytics.h"
#include "engine/services/browser.h"
#include "engine/store/save_store.h"
#include "engine/store/sqlite_store_backend.h"
#include "engine/store/store_culture.h"
#include "engine/text/text.h"
#include "engine/ui/actions.h"
#include "engine/ui/pointer_system.h"
#include "engine/ui/ui_components.h"
#include "services/SoundSettings.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>

namespace fs = std::filesystem;

// Members are destroyed in reverse order of declaration, so the store, clock, audio and haptics,
// which the runtime points to, stand above it. Analytics, advertising, browser and systems stand
// below it and would go first; that is why ~GameSession resets the runtime by hand before Parts is
// destroyed.
struct GameSession::Parts {
    fs::path saveDir;
    fs::path dataDir;
    std::unique_ptr<engine::SaveStore> store;
    std::unique_ptr<engine::ShiftedClock> clock; // --clock-offset; outlives the runtime
    std::unique_ptr<engine::AudioDevice> audio;  // none: the silent device; outlives the runtime
    std::unique_ptr<engine::Haptics> haptics;    // none where nothing can rumble
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<engine::JsonLinesAnalytics> analytics;
    std::unique_ptr<engine::AdvertisingProvider> advertising;
    engine::SystemBrowser browser;
    std::vector<std::unique_ptr<engine::FrameSystem>> systems;
    engine::InputSystem* input = nullptr;  // owned by systems
    std::unique_ptr<ModalKeyGate> keyGate; // the input system's source
    std::unique_ptr<engine::ReplayInput> replay;
    // The recorder writes into this stream, so it is declared after it and destroyed before it.
    std::unique_ptr<std::ofstream> recordFile;
    std::unique_ptr<engine::ReplayRecorder> recorder;
    // Kept for the summary line; the runtime's generator is seeded from the options directly.
    std::uint64_t seed = 1;
};

namespace {

// Copies top-level JSON values into the runtime's settings, which are strings. Numbers and
// booleans are stored as their JSON text, so true becomes "true" and 3 becomes "3"; null, arrays
// and nested objects are passed over without an error. The whole file is parsed before the first
// value is stored, so a syntax error changes no setting.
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
        // Besides syntax errors this catches it.key(), which throws when the top level is not an
        // object, as with a file holding ["a"].
        error = file.filename().string() + ": " + e.what();
        return false;
    }
    return true;
}

} // namespace

// The registries are global and outlast a session, so the flag lets a second GameSession::open in
// the same process skip the work. The flag is a plain bool: the first call must be over before
// another thread makes one.
void registerComponentTypes() {
    static bool done = false;
    if (!done) {
        engine::registerUiComponents(engine::ComponentRegistry::global());
        engine::registerRenderComponents(engine::ComponentRegistry::global());
        engine::registerAnimationComponents(engine::ComponentRegistry::global());
        engine::registerPhysicsComponents(engine::ComponentRegistry::global());
        engine::registerNavigationComponents(engine::ComponentRegistry::global());
        engine::registerAudioComponents(engine::ComponentRegistry::global());
        registerGameScripts(engine::ComponentRegistry::global());
        registerGameActions(engine::ActionRegistry::global());
        done = true;
    }
}

fs::path defaultDataDir() {
#ifdef FORMICARY_DATA_DIR
    return findDataDir(executablePath(), fs::path(FORMICARY_DATA_DIR));
#else
    return findDataDir(executablePath(), fs::path("data"));
#endif
}

// The first usable source wins: the option, then XDG_DATA_HOME, then HOME. The option is taken as
// given, relative or not, and an empty variable counts as unset. Nothing is created here; open
// does that. The error text is written only when nothing was found.
std::optional<fs::path> resolveSaveDir(const Options& options, std::string& error) {
    if (options.saveDir) {
        return fs::path(*options.saveDir);
    }
    // A relative XDG_DATA_HOME is invalid and to be ignored, as the XDG rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME");
        xdg && *xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "formicary";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "share" / "formicary";
    }
    error = "no save folder: set HOME or XDG_DATA_HOME, or pass --save-dir";
    return std::nullopt;
}

GameSession::GameSession() : m_parts(std::make_unique<Parts>()) {}

GameSession::~GameSession() {
    // The scene goes first, while the systems its components talk to (the
    // physics world) still exist.
    m_parts->runtime.reset();
    // The input system still points to the key gate and the recorder here. Both live until Parts
    // is destroyed, after this body.
    m_parts->systems.clear();
    // This switch is global to the process, so it is turned off here to keep a development run
    // from leaving it on for the next session.
    engine::DebugDraw::setEnabled(false);
}

std::unique_ptr<GameSession> GameSession::open(const Options& options, std::ostream& err,
                                               int& exitCode) {
    // Failure is the starting value, so an early return needs no assignment unless it means
    // something else, as the culture check does with 2. Zero is set just before the finished
    // session is returned.
    exitCode = 1;
    const std::string culture =
        options.culture ? *options.culture : engine::text::cultureFromEnvironment();
    if (!engine::text::setCulture(culture)) {
        err << "formicary: unknown culture '" << culture << "'\n";
        exitCode = 2;
        return nullptr;
    }

    std::string error;
    const std::optional<fs::path> saveDir = resolveSaveDir(options, error);
    if (!saveDir) {
        err << "formicary: " << error << "\n";
        return nullptr;
    }
    std::error_code ec;
    fs::create_directories(*saveDir, ec);
    // A folder that already exists gives no error, so later runs pass. The second test covers a
    // path that reported no error and still is not a folder, the case in which the message falls
    // back to "not a folder".
    if (ec || !fs::is_directory(*saveDir)) {
        err << "formicary: cannot create the save folder " << saveDir->string() << ": "
            << (ec ? ec.message() : "not a folder") << "\n";
        return nullptr;
    }

    const fs::path dataDir = options.dataDir ? fs::path(*options.dataDir) : defaultDataDir();
    engine::log("data: " + dataDir.string());
    registerComponentTypes();
    auto boot = engine::SceneDocument::load(dataDir / "scenes" / "boot.json", error);
    // Skipped when the boot scene failed, so that error still holds the boot scene's reason.
    auto scene1 =
        boot ? engine::SceneDocument::load(dataDir / "scenes" / "scene1.json", error) : nullptr;
    if (!boot || !scene1) {
        err << "formicary: bad game data: " << error << "\n";
        return nullptr;
    }

    // The constructor is private, which std::make_unique cannot call, hence the plain new. From
    // here on an early return destroys a half-built session through ~GameSession, which copes with
    // a runtime that is still null.
    std::unique_ptr<GameSession> session(new GameSession());
    Parts& p = *session->m_parts;
    p.saveDir = *saveDir;
    p.dataDir = dataDir;
    p.seed = options.seed;
    p.store = std::make_unique<engine::SaveStore>(
        std::make_unique<engine::SqliteStoreBackend>(*saveDir / "save.db"));
    const engine::StoreOpenReport& report = p.store->openReport();
    if (!report.ok) {
        // The game goes on from memory; the store says why it is not saved.
        err << "formicary: " << report.message << "\n";
    }
    if (report.movedAside) {
        err << "formicary: " << report.message << "\n";
    }
    // Before any script reads a record: they parse in the current culture only.
    engine::adoptCurrentCulture(*p.store, engine::SystemClock().now());

    p.runtime = std::make_unique<engine::Runtime>();
    engine::Runtime& rt = *p.runtime;
    if (options.clockOffset) {
        // Before anything takes the runtime's clock (the analytics provider keeps it).
        p.clock = std::make_unique<engine::ShiftedClock>(*options.clockOffset);
        rt.setClock(p.clock.get());
    }
    rt.random.seed(options.seed);
    rt.setStore(p.store.get());
    if (!loadSettings(dataDir / "settings.json", rt, error)) {
        err << "formicary: bad settings: " << error << "\n";
        return nullptr;
    }
    // The file can switch this on too: "dev": true is stored as "true" and selects the development
    // ads below. Debug drawing follows the command-line option alone.
    if (options.dev) {
        rt.settings["dev"] = "true"; // over whatever settings.json says
    }
    // The developer's lines are drawn (and kept a frame) in the development run only.
    engine::DebugDraw::setEnabled(options.dev);
    p.analytics =
        std::make_unique<engine::JsonLinesAnalytics>(*saveDir / "events.jsonl", rt.clock());
    rt.services.analytics = p.analytics.get();
    rt.services.browser = &p.browser;
    // The runtime delivers its notifications at the start of each frame.
    const std::string adProvider =
        rt.setting("dev") == "true" ? "development" : rt.setting("ads_provider", "offline");
    // A "dev" setting of "true" has already overridden ads_provider at this point. A missing
    // ads_provider reads as "offline", and an unknown one gets a warning and the offline provider,
    // so services.advertising is set in every case.
    if (adProvider == "development") {
        p.advertising = std::make_unique<engine::DevelopmentAdvertising>();
    } else {
        if (adProvider != "offline") {
            err << "formicary: unknown ads_provider '" << adProvider << "', using offline\n";
        }
        p.advertising = std::make_unique<engine::OfflineAdvertising>(
            rt.time, rt.random, engine::OfflineAdSettings::fromRuntime(rt));
    }
    rt.services.advertising = p.advertising.get();
    // Sound in the window only: headless runs and tests hear the silent device.
    if (!options.headless) {
        std::string why;
        p.audio = openSdlAudio(dataDir / "sounds", why);
        if (!p.audio) {
            engine::log("sound: no audio device (" + why + "); playing silent");
        }
        rt.services.audio = p.audio.get();
        // Vibration in the window too, where a device can rumble.
        p.haptics = openSdlHaptics();
        rt.services.haptics = p.haptics.get();
    }
    SoundSettings::ApplyStoredVolumes();
    // The number is the scene index: GameSession::boot starts index 0.
    rt.scene.registerScene(0, engine::sceneBuilder(boot));
    rt.scene.registerScene(1, engine::sceneBuilder(scene1));

    // Frame order of the platform systems: input, physics, then the
    // interface's pointer events (the window adds drawing after them). The
    // physics world goes first so that it outlives no collider.
    auto input = std::make_unique<engine::InputSystem>();
    // Taken before ownership moves to addSystem. Moving a unique_ptr leaves the object where it
    // is, so this pointer stays good until systems is cleared.
    p.input = input.get();
    p.keyGate = std::make_unique<ModalKeyGate>(rt);
    // The input system reads from the gate, and the real source sits behind the gate. A replay is
    // attached there like a live device, so its keys are held back by the same rule.
    p.input->setSource(p.keyGate.get());
    if (options.replay) {
        engine::Replay replay;
        if (!engine::loadReplay(*options.replay, replay, error)) {
            err << "formicary: bad replay: " << error << "\n";
            return nullptr;
        }
        p.replay = std::make_unique<engine::ReplayInput>(std::move(replay));
        p.keyGate->setSource(p.replay.get());
    }
    if (options.record) {
        // The default open mode empties an existing file, so recording to the same path replaces
        // the earlier recording.
        p.recordFile = std::make_unique<std::ofstream>(*options.record);
        if (!*p.recordFile) {
            err << "formicary: cannot write the recording " << *options.record << "\n";
            return nullptr;
        }
        p.recorder = std::make_unique<engine::ReplayRecorder>(*p.recordFile, *options.record);
        p.input->setRecorder(p.recorder.get());
    }
    session->addSystem(std::move(input));
    session->addSystem(std::make_unique<engine::PhysicsWorld>());
    // After physics: the mesh is built from the colliders, and agents move
    // after the scripts' updates.
    session->addSystem(std::make_unique<engine::NavigationWorld>());
    session->addSystem(std::make_unique<engine::PointerSystem>());
    session->addSystem(std::make_unique<engine::AudioListenerSystem>());
    exitCode = 0;
    return session;
}

engine::Runtime& GameSession::runtime() {
    return *m_parts->runtime;
}
engine::InputSystem& GameSession::inputSystem() {
    return *m_parts->input;
}
// Swaps what sits behind the gate and leaves the input system alone. During a replay this would
// displace the replay, so callers ask replaying() first.
void GameSession::setInputSource(engine::InputSource* source) {
    m_parts->keyGate->setSource(source);
}
bool GameSession::replaying() const {
    return m_parts->replay != nullptr;
}
engine::SaveStore& GameSession::store() {
    return *m_parts->store;
}
const fs::path& GameSession::saveDir() const {
    return m_parts->saveDir;
}
const fs::path& GameSession::dataDir() const {
    return m_parts->dataDir;
}

// The runtime gets a plain pointer and systems keeps the object alive. get() has to come before
// the move, which leaves the parameter null.
void GameSession::addSystem(std::unique_ptr<engine::FrameSystem> system) {
    m_parts->runtime->addSystem(system.get());
    m_parts->systems.push_back(std::move(system));
}

void GameSession::boot() {
    m_parts->runtime->boot(0);
}
void GameSession::frame(float dt) {
    m_parts->runtime->frame(dt);
    // Drawn at the frame's draw step, or never without a window.
    engine::DebugDraw::clear();
}
void GameSession::setPaused(bool paused) {
    m_parts->runtime->setPaused(paused);
    // Sound is suspended by its own call, with the same flag, so resuming undoes both. It goes
    // through engine::audio() because m_parts->audio is null in a headless run or when no device
    // opened.
    engine::audio().setSuspended(paused);
}
void GameSession::quit() {
    m_parts->runtime->quit();
}

std::string GameSession::summary(long long frames, double wallSeconds) const {
    const engine::Runtime& rt = *m_parts->runtime;
    char line[512];
    // Output is cut at 511 characters plus the terminator, so a long culture name cannot overrun
    // the buffer. Frames and wall time come from the caller, game time from the runtime: 60 frames
    // of 1/60 s would read "60 frames (1.00 s of game time)".
    std::snprintf(line, sizeof line,
                  "formicary: %lld frames (%.2f s of game time) in %.3f s, scene %d, %zu objects, "
                  "%zu stored keys, culture %s, seed %llu",
                  frames, rt.time.time, wallSeconds, rt.scene.currentSceneIndex(),
                  rt.scene.objectCount(), m_parts->store->size(), engine::text::culture().c_str(),
                  static_cast<unsigned long long>(m_parts->seed));
    return line;
}
