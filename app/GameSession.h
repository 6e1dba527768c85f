#pragma once
// One run of the game put together: save folder, store, culture, services,
// scenes from data/, and the platform systems of the frame. The headless loop
// and the window both drive it.
#include "app/CommandLine.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Runtime;
class SaveStore;
class FrameSystem;
class InputSystem;
class InputSource;
} // namespace engine

class GameSession {
public:
    // Null when the run cannot start; exitCode and err say why (1: save
    // folder or data unusable, 2: bad option value).
    static std::unique_ptr<GameSession> open(const Options& options, std::ostream& err,
                                             int& exitCode);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    engine::Runtime& runtime();
    // The window sets its own input source unless a replay is playing.
    engine::InputSystem& inputSystem();
    // The source of the game's input, behind the gate that holds the keys
    // back while a modal panel is up; null for none.
    void setInputSource(engine::InputSource* source);
    bool replaying() const;
    engine::SaveStore& store();
    const std::filesystem::path& saveDir() const;
    const std::filesystem::path& dataDir() const;

    // Platform systems run in the frame in the order they were added.
    void addSystem(std::unique_ptr<engine::FrameSystem> system);

    void boot();          // the boot scene
    void frame(float dt); // one whole frame
    void setPaused(bool paused);
    void quit(); // commits and tidies the store

    // "formicary: N frames (...)": the line a headless run prints.
    std::string summary(long long frames, double wallSeconds) const;

    struct Parts;

private:
    GameSession();
    std::unique_ptr<Parts> m_parts;
};

// Makes every component type and button action known to scene data (once).
void registerComponentTypes();

// $XDG_DATA_HOME/formicary, else ~/.local/share/formicary; or the option.
std::optional<std::filesystem::path> resolveSaveDir(const Options& options, std::string& error);
std::filesystem::path defaultDataDir();
