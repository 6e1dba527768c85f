// A kill during play, for real: the game runs headless on a small scene in
// which the pick-up key takes one loose item after another into the hand
// slots; it is killed with SIGKILL at random moments. After each kill the
// save must hold exactly the hand slots of the last committed frame (the
// state after every save the game reported but perhaps the last), and a new
// scene must restore them.
#include "app/GameSession.h"
#include "core/SaveSystem.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_loader.h"
#include "engine/store/save_store.h"
#include "engine/store/sqlite_store_backend.h"
#include "engine/text/text.h"
#include "inventory/Item.h"
#include "inventory/Slot.h"
#include "store/store_test_support.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kItems = 5;
constexpr int kFramesBetweenPicks = 1500;

// Item j: kind j, j + 1 units, wear j * 1.25.
std::string record(int j) {
    return std::to_string(j) + "/" + std::to_string(j + 1) + "/" +
           engine::text::formatFloat(static_cast<float>(j) * 1.25f);
}

// Five hand cells, a catalogue of five kinds and one loose item of each kind
// in a row before the camera, each nearer than the pick-up key's reach.
std::string sceneText() {
    std::string cells, ids, templates, loose;
    for (int i = 0; i < kItems; ++i) {
        const std::string n = std::to_string(i);
        const std::string h = "\"Hand" + n;
        cells += std::string(i ? "," : "") + "{\"name\": " + h + "\", \"components\": [" +
                 "{\"type\": \"Slot\", \"hp_bar\": " + h + "Bar\"}], \"children\": [" +
                 "{\"name\": " + h + "Frame\"}, {\"name\": " + h +
                 "Icon\", \"components\": [{\"type\": \"Image\"}], \"children\": [{\"name\": " + h +
                 "Box\", \"components\": [{\"type\": \"Image\"}], \"children\": [{\"name\": " + h +
                 "Count\", \"components\": [{\"type\": \"Text\"}]}]}]}, {\"name\": " + h +
                 "Bar\", \"components\": [{\"type\": \"Slider\"}]}]}";
        ids += std::string(i ? "," : "") + h + "\"";
        templates += std::string(i ? "," : "") + "{\"name\": \"Kind" + n +
                     "\", \"components\": [{\"type\": \"Item\", \"itemID\": " + n +
                     ", \"amountInStack\": " + std::to_string(i + 1) +
                     ", \"hp\": " + std::to_string(i * 1.25) +
                     "}, {\"type\": \"BoxCollider\", \"isTrigger\": true, \"size\": [0.1, 0.1, "
                     "0.1]}]}";
        loose += ",{\"copyOf\": \"Kind" + n + "\", \"position\": [0, 0, " +
                 std::to_string(1.0 + 0.2 * i) + "]}";
    }
    std::string prefabs;
    for (int i = 0; i < kItems; ++i) {
        prefabs += std::string(i ? "," : "") + "\"Kind" + std::to_string(i) + "\"";
    }
    return "{\"templates\": [" + templates +
           "], \"objects\": [{\"name\": \"Camera\", \"components\": [{\"type\": \"Camera\"}]},"
           "{\"name\": \"Hands\", \"children\": [" +
           cells +
           "]}, {\"name\": \"Gameplay\", \"components\": ["
           "{\"type\": \"Inventory\", \"slots\": [" +
           ids + "], \"fastbarSlots\": [" + ids +
           "]}, {\"type\": \"SaveSystem\", \"handSlots\": [" + ids + "], \"prefabItems\": [" +
           prefabs + "]}]}" + loose + "]}";
}

// The game process, its log on a pipe that the test reads as it goes.
class Game {
public:
    Game(const fs::path& data, const fs::path& save, const fs::path& replay)
        : m_process(FORMICARY_EXE,
                    {"--headless", "--verbose", "--culture", "de-DE", "--fixed-dt", "0.02",
                     "--data-dir", data.string(), "--save-dir", save.string(), "--replay",
                     replay.string()},
                    ChildProcess::Capture::Stderr) {}

    bool started() const { return m_process.started(); }

    // Reads the log until the game has reported `saves` hand-slot saves, or
    // the time is up; false when the game ended or the time ran out.
    bool waitForSaves(int saves, std::chrono::milliseconds timeout) {
        return m_process.waitUntil([saves](const std::string& log) { return count(log) >= saves; },
                                   timeout);
    }

    int killAndReap() { return m_process.killAndReap(); }

    // Whole "SAve inv" lines seen so far.
    int savesReported() const { return count(m_process.output()); }
    const std::string& log() const { return m_process.output(); }

private:
    static int count(const std::string& log) {
        int n = 0;
        for (std::size_t at = 0; (at = log.find("[info] SAve inv\n", at)) != std::string::npos;
             ++at) {
            ++n;
        }
        return n;
    }

    ChildProcess m_process;
};

// The hand-slot records in the save, index by index ("" for none).
std::vector<std::string> storedHands(const fs::path& save) {
    store_test::Db db(save);
    std::vector<std::string> hands;
    for (int i = 0; i < kItems; ++i) {
        hands.push_back(db.value("SELECT value FROM store WHERE key = 'handSlots_" +
                                 std::to_string(i) + "' AND kind = 'text'")
                            .value_or(""));
    }
    return hands;
}

// The hands after s picks: items 0..s-1 in cells 0..s-1, the rest empty.
std::vector<std::string> handsAfter(int s) {
    std::vector<std::string> hands;
    for (int i = 0; i < kItems; ++i) {
        hands.push_back(i < s ? record(i) : "");
    }
    return hands;
}

// Opens the save as the game would and builds the scene over it: what the
// hand cells hold after start-up, as records.
std::vector<std::string> restoredHands(const fs::path& save) {
    engine::MemoryLogSink log;
    engine::ScopedLogSink quiet(log);
    engine::SaveStore store(std::make_unique<engine::SqliteStoreBackend>(save));
    engine::PhysicsWorld physics;
    engine::Runtime rt;
    rt.setStore(&store);
    rt.addSystem(&physics);
    std::string error;
    auto doc = engine::SceneDocument::parse(sceneText(), error);
    EXPECT_TRUE(doc) << error;
    rt.scene.registerScene(1, engine::sceneBuilder(doc));
    rt.boot(1);
    rt.frame(0.02f);
    std::vector<std::string> hands;
    for (int i = 0; i < kItems; ++i) {
        const engine::GameObject* cell = rt.scene.find("Hands/Hand" + std::to_string(i));
        const Item* item = cell ? SaveSystem::HeldItem(*cell) : nullptr;
        EXPECT_TRUE(!item || !item->gameObject().activeSelf()) << "held items are hidden";
        hands.push_back(item ? std::to_string(item->itemID) + "/" +
                                   std::to_string(item->amountInStack) + "/" +
                                   engine::text::formatFloat(item->hp)
                             : "");
    }
    rt.scene.registerScene(-1, [](engine::Scene&) {});
    rt.scene.loadNow(-1);
    return hands;
}

class HandSlotsKillTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerComponentTypes(); }
    void SetUp() override { ASSERT_TRUE(engine::text::setCulture("de-DE")); }
    void TearDown() override { ASSERT_TRUE(engine::text::setCulture("en-US")); }
};

TEST_F(HandSlotsKillTest, AKilledGameKeepsTheHandSlotsOfItsLastCommittedFrame) {
    ASSERT_TRUE(fs::exists(FORMICARY_EXE));
    store_test::TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(data / "scenes");
    fs::copy_file(fs::path(FORMICARY_DATA_DIR) / "scenes" / "boot.json",
                  data / "scenes" / "boot.json");
    fs::copy_file(fs::path(FORMICARY_DATA_DIR) / "settings.json", data / "settings.json");
    store_test::writeFile(data / "scenes" / "scene1.json", sceneText());
    std::string replay = "0 screen 1920 1080\n";
    for (int k = 1; k <= kItems; ++k) {
        const int frame = k * kFramesBetweenPicks;
        replay +=
            std::to_string(frame) + " key down E\n" + std::to_string(frame + 1) + " key up E\n";
    }
    const fs::path replayFile = dir.path() / "picks.replay";
    store_test::writeFile(replayFile, replay);

    // How long the game takes from one pick to the next, so that the kills
    // can fall anywhere between two of them.
    std::chrono::microseconds between{0};
    {
        const fs::path save = dir.path() / "calibrate";
        fs::create_directories(save);
        {
            engine::SaveStore seed(std::make_unique<engine::SqliteStoreBackend>(save / "save.db"));
            seed.setInt("open_slots", 3);
            ASSERT_TRUE(seed.commit());
        }
        Game game(data, save, replayFile);
        ASSERT_TRUE(game.waitForSaves(1, std::chrono::seconds(60))) << game.log();
        const auto first = std::chrono::steady_clock::now();
        ASSERT_TRUE(game.waitForSaves(kItems, std::chrono::seconds(60))) << game.log();
        between = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - first) /
                  (kItems - 1);
    }

    constexpr unsigned kSeed = 20251222;
    constexpr int kKills = 24;
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> savesBeforeKill(0, kItems);
    std::uniform_int_distribution<long long> extraMicros(0, between.count());
    std::vector<int> statesSeen(kItems + 1, 0);
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(kSeed));
        const fs::path save = dir.path() / ("save" + std::to_string(kill));
        fs::create_directories(save);
        {
            // All five hand slots unlocked, as after three rewarded videos.
            engine::SaveStore seed(std::make_unique<engine::SqliteStoreBackend>(save / "save.db"));
            seed.setInt("open_slots", 3);
            ASSERT_TRUE(seed.commit());
        }
        Game game(data, save, replayFile);
        ASSERT_TRUE(game.started());
        const int wanted = savesBeforeKill(random);
        ASSERT_TRUE(game.waitForSaves(wanted, std::chrono::seconds(60))) << game.log();
        std::this_thread::sleep_for(std::chrono::microseconds(extraMicros(random)));
        const int status = game.killAndReap();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << game.log();
        const int reported = game.savesReported();

        const fs::path file = save / "save.db";
        ASSERT_EQ(store_test::Db(file).value("PRAGMA integrity_check"), "ok");
        const std::vector<std::string> stored = storedHands(file);
        // Every save but the last reported one reached the file; nothing
        // the game had not yet done did.
        int state = -1;
        for (int s : {reported, reported - 1}) {
            if (s >= 0 && stored == handsAfter(s)) {
                state = s;
            }
        }
        ASSERT_GE(state, 0) << "hands " << testing::PrintToString(stored) << " after " << reported
                            << " reported saves";
        ++statesSeen[static_cast<std::size_t>(state)];
        EXPECT_EQ(restoredHands(file), handsAfter(state));
    }
    // Not a test of speed, only that the kills met the game in several states.
    EXPECT_GE(std::count_if(statesSeen.begin(), statesSeen.end(), [](int n) { return n > 0; }), 3)
        << testing::PrintToString(statesSeen);
}

} // namespace
