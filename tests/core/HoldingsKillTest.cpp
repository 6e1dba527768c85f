// The real game killed while the player takes, fells, sells, eats, uses,
// drags and throws away, buys, claims and takes gifts: after every kill a
// restart must find exactly what the player owned at one committed frame,
// never a sold stack back with its price kept, never an item lost or laid
// twice, never coins paid for nothing or a delivery claimed twice.
#include "store/store_test_support.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kChild = std::string(FORMICARY_TOOLS_DIR) + "/holdings_child";
const std::string kData = FORMICARY_DATA_DIR;
constexpr int kPaceMicros = 300;

// "frame holdings" lines, complete ones only, by frame.
std::map<int, std::string> framesOf(const std::string& out) {
    std::map<int, std::string> frames;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (in.eof()) {
            break; // cut off by the kill
        }
        const auto space = line.find(' ');
        frames[std::stoi(line.substr(0, space))] = line.substr(space + 1);
    }
    return frames;
}

std::string restarted(const fs::path& save) {
    const ProcessResult r = runProcess(kChild, {kData, save.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string line = r.out;
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    return line;
}

struct KillRun {
    std::string replay; // in data/replays
    int frames;
    std::vector<std::string> presets; // KEY=INT stored first, in a run of their own
    std::size_t states;               // distinct states the whole run goes through, at least
    std::size_t restoredStates;       // distinct states the kills must meet, at least
    int kills;
};

// A fresh save in `save`, with the presets committed by a run of one frame.
void prepare(const fs::path& save, const KillRun& k) {
    fs::create_directories(save);
    if (k.presets.empty()) {
        return;
    }
    std::vector<std::string> args{kData, save.string(), kData + "/replays/" + k.replay, "1", "0"};
    args.insert(args.end(), k.presets.begin(), k.presets.end());
    const ProcessResult r = runProcess(kChild, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

// Kills the game at random moments of the replay: after every kill a restart
// holds what one committed frame held.
void killAtRandom(const KillRun& k) {
    store_test::TempDir dir;
    const std::string replay = kData + "/replays/" + k.replay;
    // The whole run once, to know what it does and that it does it.
    const fs::path reference = dir.path() / "reference";
    prepare(reference, k);
    const ProcessResult full =
        runProcess(kChild, {kData, reference.string(), replay, std::to_string(k.frames), "0"});
    ASSERT_EQ(full.exitCode, 0) << full.err;
    const std::map<int, std::string> run = framesOf(full.out);
    ASSERT_FALSE(run.empty());
    const std::string fresh = run.begin()->second;
    std::set<std::string> states;
    for (const auto& [frame, line] : run) {
        states.insert(line);
    }
    ASSERT_GE(states.size(), k.states) << full.out;
    EXPECT_EQ(restarted(reference), run.rbegin()->second) << "a clean quit keeps the last frame";

    constexpr unsigned kSeed = 20261224;
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> linesBeforeKill(0, k.frames - 10);
    std::uniform_int_distribution<int> extraMicros(0, kPaceMicros);
    std::set<std::string> restoredStates;
    for (int kill = 0; kill < k.kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(kSeed));
        const fs::path save = dir.path() / ("save" + std::to_string(kill));
        prepare(save, k);
        ChildProcess game(
            kChild,
            {kData, save.string(), replay, std::to_string(k.frames), std::to_string(kPaceMicros)},
            ChildProcess::Capture::Stdout);
        ASSERT_TRUE(game.started());
        const int wanted = linesBeforeKill(random);
        game.waitUntil(
            [wanted](const std::string& out) {
                return std::count(out.begin(), out.end(), '\n') >= wanted;
            },
            std::chrono::seconds(60));
        std::this_thread::sleep_for(std::chrono::microseconds(extraMicros(random)));
        const int status = game.killAndReap();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "it ended early";

        const std::map<int, std::string> seen = framesOf(game.output());
        const std::string after = restarted(save);
        // Each line was written before its frame's commit: the save holds the
        // last frame written or the one before it.
        std::vector<std::string> allowed{fresh};
        if (!seen.empty()) {
            allowed = {seen.rbegin()->second};
            if (seen.size() > 1) {
                allowed.push_back(std::prev(seen.end(), 2)->second);
            } else {
                allowed.push_back(fresh);
            }
        }
        EXPECT_TRUE(std::find(allowed.begin(), allowed.end(), after) != allowed.end())
            << "restarted:  " << after << "\nlast frames: " << testing::PrintToString(allowed);
        restoredStates.insert(after);
    }
    // Not a test of speed, only that the kills met the game in several states.
    EXPECT_GE(restoredStates.size(), k.restoredStates) << testing::PrintToString(restoredStates);
}

TEST(HoldingsKillTest, ARestartAfterAKillHoldsWhatOneCommittedFrameHeld) {
    // Take, fell, sell, eat twice, drag, use and throw away: each a state of its own.
    killAtRandom({"holdings.replay", 310, {}, 10, 5, 50});
}

// Paying and delivering, claiming and spending the delivery, a gift and its
// grant after a video: never one half without the other.
TEST(HoldingsKillTest, AKillNeverSplitsAPurchaseAClaimOrAGift) {
    killAtRandom({"rewards.replay", 200, {"TutorialID=16", "coins=40"}, 4, 3, 30});
}

// Fibres handed over to a construction site: never spent without the
// site's progress, never counted by the site and still held.
TEST(HoldingsKillTest, AKillNeverSplitsAHandOverToASite) {
    killAtRandom({"building.replay", 360, {}, 6, 3, 30});
}

// Every enemy fought to death, killed at random: a restart brings each enemy
// back as the record of one committed frame has it (its hit points never
// above what was stored), never a live box ant beside the box it dropped,
// never a second box.
TEST(HoldingsKillTest, AKillDuringAFightRestoresEachEnemyFromItsRecord) {
    const KillRun k{"two_thumb_look.replay", 300, {"child_fight=1"}, 4, 3, 30};
    // What the fight goes through, from a reference run of the same frames.
    store_test::TempDir dir;
    prepare(dir.path(), k);
    const ProcessResult full =
        runProcess(kChild, {kData, dir.path().string(), kData + "/replays/" + k.replay,
                            std::to_string(k.frames), "0"});
    ASSERT_EQ(full.exitCode, 0) << full.err;
    int baseBoxes = -1;
    bool boxAntDied = false;
    for (const auto& [frame, line] : framesOf(full.out)) {
        SCOPED_TRACE(line);
        std::istringstream words(line);
        std::string word;
        int boxes = -1;
        std::vector<std::string> boxAnts; // their stored hit points
        while (words >> word) {
            if (word.rfind("B=", 0) == 0) {
                boxes = std::stoi(word.substr(2));
            } else if (word.size() > 3 && word[0] == 'E' && word.find("b=") != std::string::npos) {
                boxAnts.push_back(word.substr(word.find('=') + 1));
            }
        }
        ASSERT_FALSE(boxAnts.empty()) << "the scene has a box ant's point";
        ASSERT_GE(boxes, 0);
        if (baseBoxes < 0) {
            baseBoxes = boxes;
        }
        int dead = 0;
        for (const std::string& hp : boxAnts) {
            const bool alive = hp != "-" && std::stof(hp) > 0.f;
            dead += hp != "-" && !alive ? 1 : 0;
        }
        EXPECT_EQ(boxes, baseBoxes + dead) << "one box for each dead box ant, none for a live one";
        boxAntDied = boxAntDied || dead > 0;
    }
    EXPECT_TRUE(boxAntDied) << "the fight reached the box ant's death";
    killAtRandom(k);
}

} // namespace
