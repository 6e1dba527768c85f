// The executable, run for real in a temporary save folder.
#include "app/CommandLine.h"
#include "engine/text/records.h"
#include "engine/text/text.h"
#include "support/Process.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sqlite3.h>

namespace fs = std::filesystem;

namespace {

// Runs the built game in a temporary save folder and checks what it leaves behind: exit code,
// output, the SQLite store, the event log and any copies set aside. The fixture makes and removes
// the folder, run() plays one game to its end, and readStore then loads save.db into a map from
// key to Row. Several tests run the game twice on one folder, so the order of runs and reads
// matters there: the second run changes the store the first one left. The last test needs no
// process and calls the command line parser directly.
struct Row {
    std::string kind;
    std::string value;
};

// Pairs the kind the game recorded with the type SQLite really holds, as in "int/integer" or
// "float/real", so a test can check both at once. Values come back as text whatever their type. A
// store that cannot be opened gives an empty map, which callers notice by a missing key or a wrong
// size.
std::map<std::string, Row> readStore(const fs::path& db) {
    std::map<std::string, Row> rows;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT key, kind, typeof(value), value FROM store", -1, &st, nullptr);
    // A failed prepare leaves st null; the loop is then skipped, and finalize accepts null.
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        rows[key] = {std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + "/" +
                         reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                     reinterpret_cast<const char*>(sqlite3_column_text(st, 3))};
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return rows;
}

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps test processes that run side by side out of each other's
        // folders.
        dir = fs::temp_directory_path() /
              ("formicary-runner-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    ProcessResult run(std::vector<std::string> args) { return runProcess(FORMICARY_EXE, args); }

    fs::path dir;
};

TEST_F(RunnerTest, HeadlessRunLeavesTheShellKeysAtTheirDefaults) {
    const fs::path save = dir / "save";
    const ProcessResult r =
        run({"--headless", "--frames", "600", "--save-dir", save.string(), "--fixed-dt", "0.016"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // One line end in all: the summary is the whole of the standard output.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_NE(r.out.find("600 frames"), std::string::npos) << r.out;

    auto rows = readStore(save / "save.db");
    // The world's points store what lies where; the shell keeps three keys,
    // and food and water have drained over the 9.6 s at the shipped rates
    // (2 and 2.5 a minute, less a float's rounding over 600 small steps);
    // health, with neither empty, was never written. The first start of a
    // day begins the gift series: gift 0, today's date, no wait.
    EXPECT_GT(std::erase_if(rows, [](const auto& row) { return row.first.starts_with("map_"); }),
              0u);
    // Fatal on purpose, since at() below throws for a key that is absent. The world's map_ rows
    // are already out, so these eight are the shell's, the gifts', the body's and the tutorial's.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows.at("id_gift").value, "0");
    EXPECT_EQ(rows.at("date_gift").kind, "text/text");
    EXPECT_EQ(rows.at("timer_gift").value, "");
    EXPECT_EQ(rows.at("player_food").kind, "float/real");
    // 600 frames of 0.016 s are 9.6 s, so food ends near 99.68 and water near 99.6.
    EXPECT_NEAR(std::stod(rows.at("player_food").value), 100.0 - 2.0 * 9.6 / 60.0, 0.01);
    EXPECT_NEAR(std::stod(rows.at("player_water").value), 100.0 - 2.5 * 9.6 / 60.0, 0.01);
    EXPECT_FALSE(rows.count("player_hp"));
    EXPECT_EQ(rows.at("store_culture").kind, "text/text");
    EXPECT_EQ(rows.at("TutorialID").kind, "int/integer");
    EXPECT_EQ(rows.at("TutorialID").value, "0");
    EXPECT_EQ(rows.at("event_tutorial_0").value, "1");

    // A second run continues from the store; the once-event is not sent again.
    ASSERT_EQ(run({"--headless", "--frames", "60", "--save-dir", save.string()}).exitCode, 0);
    // The log is read after both runs: a second line would mean the event was sent again, and a
    // missing file counts as no lines.
    std::ifstream events(save / "events.jsonl");
    int lines = 0;
    for (std::string line; std::getline(events, line);) {
        ++lines;
        EXPECT_NE(line.find("\"event\":\"tutorial_0\""), std::string::npos) << line;
    }
    EXPECT_EQ(lines, 1);
}

TEST_F(RunnerTest, BadCommandLinesAndSaveFoldersFailClearly) {
    // Exit code 2 stands for a command line that is refused, with the usage on the error stream; 1
    // is for a run that fails later, as with the save folder below.
    ProcessResult r = run({"--headless", "--frobnicate"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
    EXPECT_TRUE(r.out.empty());

    // A folder under a plain file cannot be made, not even by root.
    std::ofstream(dir / "file") << "x";
    r = run({"--headless", "--frames", "5", "--save-dir", (dir / "file" / "save").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot create the save folder"), std::string::npos) << r.err;

    r = run(
        {"--headless", "--frames", "5", "--save-dir", (dir / "s").string(), "--culture", "xx-!!"});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    // The culture is refused before a store is made, so a mistyped option leaves no save behind.
    EXPECT_FALSE(fs::exists(dir / "s" / "save.db"));

    // Help that was asked for is a success and goes to standard output, unlike the usage text
    // after a bad option.
    r = run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* option :
         {"--headless", "--frames", "--save-dir", "--culture", "--seed", "--fixed-dt", "--dev"}) {
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
}

TEST_F(RunnerTest, DamagedSaveIsMovedAsideAndANewGameStarts) {
    const fs::path save = dir / "save";
    fs::create_directories(save);
    // Not a SQLite file from its first byte on. It is kept here to compare with the copy set
    // aside.
    const std::string garbage(5000, '\x5a');
    std::ofstream(save / "save.db", std::ios::binary) << garbage;
    const ProcessResult r = run({"--headless", "--frames", "10", "--save-dir", save.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(r.err.empty()) << "the player is told";
    int aside = 0;
    for (const auto& e : fs::directory_iterator(save)) {
        // Only the start of the name is fixed, so whatever follows it may vary. The damaged bytes
        // must survive unchanged, and in exactly one copy.
        if (e.path().filename().string().starts_with("save.db.corrupt")) {
            ++aside;
            std::ifstream in(e.path(), std::ios::binary);
            const std::string kept((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(kept, garbage);
        }
    }
    EXPECT_EQ(aside, 1);
    auto rows = readStore(save / "save.db");
    std::erase_if(rows, [](const auto& row) { return row.first.starts_with("map_"); });
    // The shell's two keys, the culture, the drained food and water and the
    // day's gift series (index, date, wait), beside the world's points.
    EXPECT_EQ(rows.size(), 8u);
}

TEST_F(RunnerTest, RecordedInputDrivesTheBodyThroughTheTestWorld) {
    const fs::path save = dir / "save";
    const ProcessResult r =
        run({"--headless", "--frames", "300", "--fixed-dt", "0.02", "--save-dir", save.string(),
             "--replay", FORMICARY_DATA_DIR "/replays/tour.replay"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rows = readStore(save / "save.db");
    ASSERT_TRUE(rows.count("PlayerPosition"));
    // 100 frames of W at 3 units a second from z = 5; the stored position is
    // the one before the last step.
    const auto p = engine::records::parseFloats(rows.at("PlayerPosition").value, '/', 3);
    ASSERT_TRUE(p) << rows.at("PlayerPosition").value;
    // That is 5 + 5.94 = 10.94. One step is 0.06, more than the tolerance, so a position stored
    // one step late or early fails.
    EXPECT_NEAR((*p)[2], 5.f + 3.f * 0.02f * 99, 0.05f);
    EXPECT_NEAR((*p)[0], 0.f, 1e-3f);
    // Five drags of 30 pixels at sensitivity 10: 30 degrees to the right.
    const auto q = engine::records::parseFloats(rows.at("CameraRotate").value, '/', 4);
    ASSERT_TRUE(q);
    // A quaternion holds the sine of half the angle, so 30 degrees give sin(15°), about 0.2588.
    EXPECT_NEAR((*q)[1], std::sin(glm::radians(15.f)), 1e-5f);

    // The same input from the same empty save ends in the same store.
    const fs::path again = dir / "again";
    ASSERT_EQ(run({"--headless", "--frames", "300", "--fixed-dt", "0.02", "--save-dir",
                   again.string(), "--replay", FORMICARY_DATA_DIR "/replays/tour.replay"})
                  .exitCode,
              0);
    const auto second = readStore(again / "save.db");
    // Equal sizes, together with finding every key of the first run in the second, prove that both
    // stores have the same keys.
    ASSERT_EQ(second.size(), rows.size());
    for (const auto& [key, row] : rows) {
        EXPECT_EQ(second.at(key).value, row.value) << key;
    }
}

TEST_F(RunnerTest, ASaveWrittenInEnglishPlaysOnInGerman) {
    const fs::path save = dir / "save";
    ASSERT_EQ(
        run({"--headless", "--frames", "300", "--fixed-dt", "0.02", "--culture", "en-US",
             "--save-dir", save.string(), "--replay", FORMICARY_DATA_DIR "/replays/tour.replay"})
            .exitCode,
        0);
    // Read before the German run, which rewrites this same file.
    const auto english = readStore(save / "save.db");
    ASSERT_TRUE(english.count("PlayerPosition"));
    const auto p = engine::records::parseFloats(english.at("PlayerPosition").value, '/', 3);
    ASSERT_TRUE(p) << english.at("PlayerPosition").value;
    // Without a decimal point in the stored position, reading it as German would prove nothing.
    ASSERT_NE(english.at("PlayerPosition").value.find('.'), std::string::npos);

    const ProcessResult r = run({"--headless", "--frames", "30", "--fixed-dt", "0.02", "--culture",
                                 "de-DE", "--save-dir", save.string(), "--verbose"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The position, the facing, the gift series' date and the records of the
    // four enemy points.
    EXPECT_NE(r.err.find("rewrote 7 records from en-US to de-DE"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("does not parse"), std::string::npos) << r.err;

    // The player is where the English run left it, read as German reads it.
    const auto german = readStore(save / "save.db");
    EXPECT_EQ(german.at("store_culture").value, "de-DE");
    ASSERT_TRUE(german.count("PlayerPosition"));
    // parseFloats reads numbers by the culture of this test process, not of the game. English is
    // put back before the result is checked, so a failed check cannot leave German set for later
    // tests.
    ASSERT_TRUE(engine::text::setCulture("de-DE"));
    const auto q = engine::records::parseFloats(german.at("PlayerPosition").value, '/', 3);
    ASSERT_TRUE(engine::text::setCulture("en-US"));
    ASSERT_TRUE(q) << german.at("PlayerPosition").value;
    // Exact equality: the rewrite may change how the numbers are spelled but not a bit of their
    // value. No replay is given to the German run, so no recorded input moves the player.
    EXPECT_EQ(*q, *p);

    int copies = 0;
    for (const auto& e : fs::directory_iterator(save)) {
        // The copy is named after the culture the store is leaving and must hold the state before
        // the rewrite, English numbers and culture key included.
        if (e.path().filename().string().starts_with("save.db.culture-en-US-")) {
            ++copies;
            const auto kept = readStore(e.path());
            EXPECT_EQ(kept.at("PlayerPosition").value, english.at("PlayerPosition").value);
            EXPECT_EQ(kept.at("store_culture").value, "en-US");
        }
    }
    EXPECT_EQ(copies, 1);
}

TEST(CommandLine, ParsesOptionsAndRejectsBadValues) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
    };
    // The refused cases cover a missing value, a negative count, trailing letters, a step that is
    // zero or not a number, a negative seed, an empty folder name and an unknown option.
    const Case cases[] = {
        {{"--headless", "--frames", "600", "--seed", "42", "--fixed-dt", "0.02"}, true},
        {{"--culture", "de-DE", "--save-dir", "x"}, true},
        {{"--dev", "--headless"}, true},
        {{"--frames"}, false},
        {{"--frames", "-1"}, false},
        {{"--frames", "12x"}, false},
        {{"--fixed-dt", "0"}, false},
        {{"--fixed-dt", "nan"}, false},
        {{"--seed", "-3"}, false},
        {{"--save-dir", ""}, false},
        {{"--windowed"}, false},
    };
    for (const Case& c : cases) {
        // The program's name comes first, as in a real argv.
        std::vector<const char*> argv{"formicary"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ParseResult r = parseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(r.options.has_value(), c.ok) << c.args.front() << " " << r.error;
    }
    const char* argv[] = {"formicary", "--headless", "--frames",   "600",
                          "--seed",    "42",         "--fixed-dt", "0.02"};
    const ParseResult r = parseCommandLine(8, argv);
    // Must hold before the options are read; frames and fixedDt are optional in their turn and are
    // dereferenced below.
    ASSERT_TRUE(r.options);
    EXPECT_TRUE(r.options->headless);
    EXPECT_EQ(*r.options->frames, 600);
    EXPECT_EQ(r.options->seed, 42u);
    EXPECT_DOUBLE_EQ(*r.options->fixedDt, 0.02);
    EXPECT_FALSE(r.options->dev) << "the development run only when asked for";
    const char* dev[] = {"formicary", "--dev"};
    EXPECT_TRUE(parseCommandLine(2, dev).options->dev);
}

} // namespace
