/*
 * Runs SaveStore on real SQLite files in temporary folders and checks what survives closing and
 * reopening, what a second connection sees, and what happens to locked, damaged or unreachable
 * files. openStore() opens a store on a path, and Db is a plain connection that prepares files and
 * looks at rows independently of the store. Tests that reopen a save put the first store in a
 * block of its own, so that it is closed before the file is opened again. The last tests shrink
 * the checkpoint tuning and read the write-ahead log's header to see that background rounds start
 * the log over.
 */
#include "engine/log.h"
#include "engine/store/save_store.h"
#include "store_test_support.h"
#include "support/concat.h"

#include <gtest/gtest.h>

#include <fstream>

#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <thread>

namespace {

namespace fs = std::filesystem;
using engine::SaveStore;
using engine::SqliteStoreBackend;
using store_test::Db;
using store_test::openStore;
using store_test::TempDir;

// Member order matters: m_file is built from m_dir, and m_scopedLog refers to m_log, so each
// follows what it uses. Destruction runs the other way, which ends the log redirection before the
// sink goes and removes the folder last. Stores are locals of the test bodies and so are closed
// before any of this.
class SqliteStore : public ::testing::Test {
protected:
    TempDir m_dir;
    fs::path m_file = m_dir.path() / "save.db";
    engine::MemoryLogSink m_log;
    engine::ScopedLogSink m_scopedLog{m_log};
};

// Values chosen where a careless encoding breaks: range ends, text that looks
// like SQL, embedded NUL, multi-byte UTF-8, a large text.
struct IntCase {
    const char* key;
    int value;
};
struct FloatCase {
    const char* key;
    float value;
};
struct TextCase {
    const char* key;
    // A std::string and not a const char*, because one of the values has a NUL in its middle.
    std::string value;
};
const IntCase kInts[] = {{"zero", 0}, {"min", INT_MIN}, {"max", INT_MAX}, {"neg", -12345}};
// These are compared for exact equality after reopening. SQLite keeps a real as a 64-bit double,
// which holds finite floats, denormals included, and infinity without rounding.
const FloatCase kFloats[] = {{"pi", 3.14159274f},
                             {"tiny", std::numeric_limits<float>::denorm_min()},
                             {"huge", -std::numeric_limits<float>::max()},
                             {"inf", std::numeric_limits<float>::infinity()},
                             {"third", 1.f / 3.f}};
// The explicit length of 3 in the NUL case keeps all of a, NUL and b; built from the bare literal,
// the string would end after the a.
const TextCase kTexts[] = {{"empty", ""},
                           {"sql", "'); DROP TABLE store; --"},
                           {"nul", std::string("a\0b", 3)},
                           {"utf8", "fourmi \xc3\xa9 \xe8\x9f\xbb"},
                           {"long", std::string(100000, 'x')},
                           {"key with spaces and 'quotes'", "v"}};

TEST_F(SqliteStore, ValuesDeletesAndOverwritesSurviveReopening) {
    {
        auto store = openStore(m_file);
        ASSERT_TRUE(store->openReport().ok) << store->openReport().message;
        EXPECT_FALSE(store->openReport().movedAside);
        for (const auto& c : kInts) {
            store->setInt(c.key, c.value);
        }
        for (const auto& c : kFloats) {
            store->setFloat(c.key, c.value);
        }
        for (const auto& c : kTexts) {
            store->setText(c.key, c.value);
        }
        // Both are committed once before they change, so that the second commit has to remove one
        // existing row and change the kind of another.
        store->setInt("doomed", 1);
        store->setInt("changeling", 1);
        ASSERT_TRUE(store->commit());
        store->deleteKey("doomed");
        store->setText("changeling", "now text");
        store->setInt("Zero", 99); // another key than "zero"
        ASSERT_TRUE(store->commit());
        // Closed without quiet(): a quit that skipped the tidy-up.
    }
    auto store = openStore(m_file);
    ASSERT_TRUE(store->openReport().ok);
    for (const auto& c : kInts) {
        // No case uses 7, so a lost key cannot pass for a stored one, as 'zero' would with a
        // default of 0.
        EXPECT_EQ(store->getInt(c.key, 7), c.value) << c.key;
    }
    for (const auto& c : kFloats) {
        EXPECT_EQ(store->getFloat(c.key, 7.f), c.value) << c.key;
    }
    for (const auto& c : kTexts) {
        EXPECT_EQ(store->getText(c.key, "?"), c.value) << c.key;
    }
    EXPECT_FALSE(store->hasKey("doomed"));
    EXPECT_EQ(store->getText("changeling"), "now text");
    EXPECT_EQ(store->getInt("Zero"), 99);
    // The 2 stands for 'changeling' and 'Zero'; 'doomed' is gone. That makes 4 + 5 + 6 + 2 = 17
    // keys.
    EXPECT_EQ(store->size(), std::size(kInts) + std::size(kFloats) + std::size(kTexts) + 2);
    EXPECT_EQ(m_log.lines.size(), 0u);
}

TEST_F(SqliteStore, FileHoldsExactlyTheDocumentedTable) {
    {
        auto store = openStore(m_file);
        store->setInt("hp", 3);
        store->setFloat("speed", 0.5f);
        store->setText("name", "ant");
        ASSERT_TRUE(store->commit());
        store->quiet();
    }
    Db db(m_file);
    // The condition leaves out SQLite's own entries, such as the automatic index behind the text
    // primary key. What remains must be this one table, compared by its exact SQL.
    EXPECT_EQ(db.rows("SELECT type, name, sql FROM sqlite_schema "
                      "WHERE substr(name, 1, 7) <> 'sqlite_'"),
              (std::vector<std::vector<std::string>>{
                  {"table", "store",
                   "CREATE TABLE store(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, "
                   "value NOT NULL)"}}));
    // typeof() gives the storage class on disk, which has to agree with the kind column: a float
    // stored as text would read the same here but show up as text.
    EXPECT_EQ(db.rows("SELECT key, kind, typeof(value), value FROM store ORDER BY key"),
              (std::vector<std::vector<std::string>>{{"hp", "int", "integer", "3"},
                                                     {"name", "text", "text", "ant"},
                                                     {"speed", "float", "real", "0.5"}}));
    // WAL mode is recorded in the database file, so a new connection reports it after the store
    // has closed.
    EXPECT_EQ(db.value("PRAGMA journal_mode"), "wal");
}

TEST_F(SqliteStore, AFrameBecomesVisibleWholeAtItsCommitOnly) {
    auto store = openStore(m_file);
    Db other(m_file);
    store->setInt("a", 1);
    store->setInt("b", 2);
    // The table exists since the open, but the two values are still only in the store's memory.
    EXPECT_EQ(other.value("SELECT count(*) FROM store"), "0");
    ASSERT_TRUE(store->commit());
    EXPECT_EQ(other.value("SELECT count(*) FROM store"), "2");

    // One change of the next frame is refused by the file: none of the frame
    // may land, and all of it must land once the obstacle is gone.
    ASSERT_EQ(other.exec("CREATE TRIGGER refuse AFTER INSERT ON store WHEN NEW.key = 'poison' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              SQLITE_OK);
    // The frame mixes an overwrite, a deletion and new keys with the refused one, so a partial
    // write would show in the rows below.
    store->setInt("a", 10);
    store->setInt("c", 3);
    store->setInt("poison", 4);
    store->deleteKey("b");
    store->setInt("d", 5);
    // RAISE(ABORT) undoes only the statement that fired the trigger. Changes made earlier in the
    // same transaction would stand, so the commit must roll back for 'a' and 'b' to keep 1 and 2.
    EXPECT_FALSE(store->commit());
    EXPECT_TRUE(m_log.contains("refused"));
    EXPECT_EQ(other.rows("SELECT key, value FROM store ORDER BY key"),
              (std::vector<std::vector<std::string>>{{"a", "1"}, {"b", "2"}}));

    ASSERT_EQ(other.exec("DROP TRIGGER refuse"), SQLITE_OK);
    // Nothing is set again here; the rows come from the changes the store kept after the failure.
    ASSERT_TRUE(store->commit());
    EXPECT_EQ(other.rows("SELECT key, value FROM store ORDER BY key"),
              (std::vector<std::vector<std::string>>{
                  {"a", "10"}, {"c", "3"}, {"d", "5"}, {"poison", "4"}}));
}

TEST_F(SqliteStore, LockedFileFailsTheCommitAtOnceAndALaterCommitWritesIt) {
    auto store = openStore(m_file);
    store->setInt("hp", 1);
    ASSERT_TRUE(store->commit());

    Db other(m_file);
    // In WAL mode this still lets readers in but holds the write lock, so the store's commit finds
    // the file busy.
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    store->setInt("hp", 2);
    store->setText("note", "locked out");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(store->commit());
    // The commit has to give up instead of waiting for the lock; a busy timeout of 100 ms or more
    // would show here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100))
        << "a locked save must not stall the frame";
    EXPECT_EQ(store->getInt("hp"), 2);
    EXPECT_EQ(m_log.count("could not save"), 1);
    ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);

    store->setInt("later", 3);
    // Carries the new key together with the two changes the lock held back.
    ASSERT_TRUE(store->commit());
    EXPECT_EQ(other.rows("SELECT key, value FROM store ORDER BY key"),
              (std::vector<std::vector<std::string>>{
                  {"hp", "2"}, {"later", "3"}, {"note", "locked out"}}));
}

// A kill while the very first save was being created leaves an empty file; a
// save written by a tool may use a rollback journal. Neither is damage.
TEST_F(SqliteStore, EmptyFileOrRollbackJournalSaveIsTakenOverInWalMode) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        // Keys the store must find on opening: none in the empty file, 'hp' in the other. The key
        // 'after' then makes it one more on reopening.
        std::size_t keys;
    } cases[] = {
        {"empty file", [](const fs::path& f) { store_test::writeFile(f, ""); }, 0},
        {"rollback journal",
         [](const fs::path& f) {
             Db db(f);
             // A failing ASSERT returns from the lambda only, so the test would go on with the
             // file as it stands.
             ASSERT_EQ(db.exec("PRAGMA journal_mode=DELETE; CREATE TABLE store(key TEXT PRIMARY "
                               "KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL);"
                               "INSERT INTO store VALUES('hp', 'int', 9)"),
                       SQLITE_OK);
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so no save or log of an earlier case is found by the
        // next.
        TempDir dir;
        const fs::path file = dir.path() / "save.db";
        c.make(file);
        {
            auto store = openStore(file);
            ASSERT_TRUE(store->openReport().ok) << store->openReport().message;
            EXPECT_FALSE(store->openReport().movedAside);
            EXPECT_EQ(store->size(), c.keys);
            store->setInt("after", 1);
            ASSERT_TRUE(store->commit());
            // Asked through another connection while the store is open, so the answer shows that
            // the file itself was switched.
            Db db(file);
            EXPECT_EQ(db.value("PRAGMA journal_mode"), "wal");
        }
        auto store = openStore(file);
        EXPECT_EQ(store->getInt("after"), 1);
        EXPECT_EQ(store->size(), c.keys + 1);
    }
    EXPECT_EQ(m_log.lines.size(), 0u);
}

TEST_F(SqliteStore, RowsThatDoNotMatchTheirKindAreSkipped) {
    {
        Db db(m_file);
        // Three good rows and seven bad ones. The value column has no declared type, so SQLite
        // keeps each value as given, 'five' as text and 2 as an integer. 4294967296 is 2^32 and
        // does not fit a 32-bit int, 1e300 is beyond the float maximum of about 3.4e38, and the
        // last row has a blob as its key.
        ASSERT_EQ(db.exec("CREATE TABLE store(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, "
                          "value NOT NULL);"
                          "INSERT INTO store VALUES"
                          "('good int', 'int', 5), ('good float', 'float', 2.5),"
                          "('good text', 'text', 'hi'),"
                          "('int as text', 'int', 'five'), ('float as int', 'float', 2),"
                          "('text as blob', 'text', x'00ff'), ('unknown kind', 'bool', 1),"
                          "('too big', 'int', 4294967296), ('beyond float', 'float', 1e300),"
                          "(x'6b6579', 'int', 1)"),
                  SQLITE_OK);
    }
    auto store = openStore(m_file);
    ASSERT_TRUE(store->openReport().ok);
    // Bad rows cost only their own keys; they do not make the whole file count as damaged.
    EXPECT_FALSE(store->openReport().movedAside);
    EXPECT_EQ(store->size(), 3u);
    EXPECT_EQ(store->getInt("good int"), 5);
    EXPECT_EQ(store->getFloat("good float"), 2.5f);
    EXPECT_EQ(store->getText("good text"), "hi");
    for (const char* skipped :
         {"int as text", "float as int", "text as blob", "unknown kind", "too big"}) {
        EXPECT_FALSE(store->hasKey(skipped)) << skipped;
        EXPECT_EQ(m_log.count(std::string("'") + skipped + "'"), 1) << skipped;
    }
    // Cut to 32 bits, 4294967296 would read as 0; getting -1 shows that the row was skipped and
    // not truncated.
    EXPECT_EQ(store->getInt("too big", -1), -1);
    EXPECT_EQ(store->getFloat("beyond float", -1.f), -1.f);
    // The five named above, 'beyond float' and the row with the blob key.
    EXPECT_EQ(m_log.count("skipped the stored key"), 7);

    // The game may write a skipped key again, which repairs the row.
    store->setInt("int as text", 5);
    ASSERT_TRUE(store->commit());
    Db db(m_file);
    // The new value replaces the row under the same primary key, which turns its storage class
    // from text into integer.
    EXPECT_EQ(db.value("SELECT typeof(value) FROM store WHERE key = 'int as text'"), "integer");
}

struct Damage {
    const char* name;
    // Gets a path inside an existing folder and leaves something there that must not open as a
    // save.
    std::function<void(const fs::path&)> make;
};

void makeGarbage(const fs::path& file) {
    // The fixed seed gives the same bytes on every run, since the standard defines the sequence of
    // mt19937.
    std::mt19937 random(7);
    std::string bytes(10000, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    store_test::writeFile(file, bytes);
}

void makeTruncated(const fs::path& file) {
    {
        auto store = openStore(file);
        for (int i = 0; i < 2000; ++i) {
            // 2000 texts of 200 characters make at least 400000 bytes, so cutting the file in half
            // is sure to take away pages that hold data.
            store->setText("key" + std::to_string(i), std::string(200, 'a' + i % 26));
        }
        ASSERT_TRUE(store->commit());
        store->quiet(); // everything into the main file, so that cutting it loses pages
    }
    // A log left beside the file could supply the pages that are cut off. Closing the store
    // normally removes both files already, and remove() only returns false when there is nothing
    // to delete.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::remove(fs::path(file.string() + suffix));
    }
    fs::resize_file(file, fs::file_size(file) / 2);
}

void makeWrongSchema(const fs::path& file) {
    Db db(file);
    // A valid SQLite file with the right table name, but without the kind column and the
    // constraints, so only a look at the schema tells it from a save.
    ASSERT_EQ(db.exec("CREATE TABLE store(key TEXT, value); INSERT INTO store VALUES('hp', 3)"),
              SQLITE_OK);
}

void makeForeignTables(const fs::path& file) {
    Db db(file);
    // The store table is exactly right here; the extra notes table alone makes the file count as
    // foreign.
    ASSERT_EQ(db.exec("CREATE TABLE store(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, "
                      "value NOT NULL); CREATE TABLE notes(text)"),
              SQLITE_OK);
}

// Shorter than SQLite's header: SQLite would take it for an empty database.
void makeOneByte(const fs::path& file) {
    store_test::writeFile(file, "x");
}

void makeDirectory(const fs::path& file) {
    // The inner folder is there to show later that the contents moved along with the outer one.
    fs::create_directories(file / "inside");
}

TEST_F(SqliteStore, DamagedSaveIsMovedAsideKeptWholeAndANewStoreStarts) {
    const Damage damages[] = {
        {"garbage bytes", makeGarbage},     {"truncated database", makeTruncated},
        {"wrong columns", makeWrongSchema}, {"other tables", makeForeignTables},
        {"one byte", makeOneByte},          {"a folder in its place", makeDirectory}};
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        TempDir dir;
        const fs::path file = dir.path() / "save.db";
        damage.make(file);
        // Both this and the contents are taken before the store opens, because opening moves the
        // original away and puts a new save at the same path.
        const bool isFolder = fs::is_directory(file);
        const std::string original = isFolder ? "" : store_test::readFile(file);

        {
            auto store = openStore(file);
            const engine::StoreOpenReport& report = store->openReport();
            ASSERT_TRUE(report.ok) << report.message;
            EXPECT_TRUE(report.movedAside);
            EXPECT_FALSE(report.message.empty());
            EXPECT_NE(report.message.find(report.movedTo.filename().string()), std::string::npos);
            EXPECT_EQ(report.movedTo.parent_path(), dir.path());
            // With a start position of 0, rfind() can match only at the beginning, so this tests
            // for a prefix.
            EXPECT_EQ(report.movedTo.filename().string().rfind("save.db.corrupt-", 0), 0u)
                << report.movedTo;
            if (isFolder) {
                EXPECT_TRUE(fs::is_directory(report.movedTo / "inside"));
            } else {
                // The comparison is byte for byte, so nothing may be written into the damaged file
                // before it is moved.
                EXPECT_EQ(store_test::readFile(report.movedTo), original);
            }
            EXPECT_EQ(store->size(), 0u);
            store->setInt("hp", 42);
            ASSERT_TRUE(store->commit());
        }
        // The new save has to be a sound one: a second open must neither move it aside nor lose
        // the value.
        auto reopened = openStore(file);
        EXPECT_TRUE(reopened->openReport().ok);
        EXPECT_FALSE(reopened->openReport().movedAside);
        EXPECT_EQ(reopened->getInt("hp"), 42);
    }
}

TEST_F(SqliteStore, EachDamagedSaveGetsItsOwnAsideName) {
    std::vector<fs::path> aside;
    for (int i = 0; i < 3; ++i) {
        // The previous round's store was closed at the end of the loop body, so this overwrites
        // the new save it left at the same path. The number tells the three files apart.
        store_test::writeFile(m_file, "not a save, number " + std::to_string(i));
        auto store = openStore(m_file);
        ASSERT_TRUE(store->openReport().movedAside);
        aside.push_back(store->openReport().movedTo);
    }
    // Three opens can fall within the same second, so a name made from the time alone could
    // repeat. An aside file overwritten by a later one would hold the wrong number here.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(store_test::readFile(aside[i]), "not a save, number " + std::to_string(i));
    }
    EXPECT_NE(aside[0], aside[1]);
    EXPECT_NE(aside[1], aside[2]);
}

TEST_F(SqliteStore, FolderThatCannotBeCreatedFailsTheOpenAndLeavesNothing) {
    store_test::writeFile(m_dir.path() / "plain file", "x");
    // A plain file stands where the path needs a folder, so nothing can be created beneath it.
    const fs::path file = m_dir.path() / "plain file" / "saves" / "save.db";
    auto store = openStore(file);
    EXPECT_FALSE(store->openReport().ok);
    EXPECT_NE(store->openReport().message.find("save folder"), std::string::npos)
        << store->openReport().message;
    // The single entry is the plain file itself; the failed open must leave no folder or moved
    // file next to it.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.path()), fs::directory_iterator()), 1);

    // The game is about to exit, but nothing it does meanwhile may crash.
    store->setInt("hp", 1);
    // Values still live in memory when the open has failed; only commit() reports that they cannot
    // be saved.
    EXPECT_EQ(store->getInt("hp"), 1);
    EXPECT_FALSE(store->commit());
    store->quiet();
}

TEST_F(SqliteStore, QuietEmptiesTheLog) {
    auto store = openStore(m_file);
    for (int frame = 0; frame < 50; ++frame) {
        store->setInt("frame", frame);
        ASSERT_TRUE(store->commit());
    }
    const fs::path wal = m_file.string() + "-wal";
    // The commits must have put something into the log first, or the small size after quiet()
    // would prove nothing.
    EXPECT_GT(fs::file_size(wal), 0u);
    store->quiet();
    // What is left is the new log's first frame: its header and one page.
    EXPECT_LE(fs::file_size(wal), 32u + 24u + 4096u);
    Db db(m_file);
    // Frames count from 0, so 49 is the last of the 50, and it must survive the emptying of the
    // log.
    EXPECT_EQ(db.value("SELECT value FROM store WHERE key = 'frame'"), "49");
}

// The log's checkpoint sequence number (header bytes 12-15): it counts the
// times the log started over.
std::uint32_t logRestarts(const fs::path& wal) {
    std::ifstream in(wal, std::ios::binary);
    unsigned char b[16] = {};
    // The read fails when the log is missing or shorter than 16 bytes, and the result is then 0.
    in.read(reinterpret_cast<char*>(b), sizeof b);
    // The header stores its numbers with the highest byte first: bytes 0, 0, 1, 2 give 256 + 2 =
    // 258. Each byte is widened before a shift of 24 or 16 so that a high bit cannot land in the
    // sign bit of an int.
    return in ? (std::uint32_t{b[12]} << 24) | (std::uint32_t{b[13]} << 16) |
                    (std::uint32_t{b[14]} << 8) | b[15]
              : 0;
}

// Without working checkpoints this run leaves some 35 MB of log behind. The
// tuning is shrunk so that the bound shows on a short run; the mechanism is
// the game's. How large the log gets before the background thread catches up
// depends on how much of the machine it gets (under a loaded parallel test
// run it has reached 9 MB); that it keeps starting over, and so stays far
// below the unchecked growth, does not.
TEST_F(SqliteStore, BackgroundCheckpointsKeepTheLogBoundedUnderNonstopCommits) {
    engine::SqliteStoreTuning tuning;
    tuning.checkpointPages = 64;
    auto store = openStore(m_file, tuning);
    const fs::path wal = m_file.string() + "-wal";
    std::uintmax_t largest = 0;
    // The log file keeps its size when it starts over.
    std::uint32_t previous = logRestarts(wal);
    int restarts = 0;
    constexpr int kFrames = 8000;
    int held = 0;
    for (int frame = 1; frame <= kFrames; ++frame) {
        // Five keys are rewritten in every frame and the text goes to one of 300 keys in turn. The
        // table therefore stays small while each commit adds to the log.
        for (int k = 0; k < 5; ++k) {
            store->setInt(test::concat("k", std::to_string(k)), frame);
        }
        store->setText(test::concat("t", std::to_string(frame % 300)), std::string(100, 'x'));
        // Also while the log starts over: a frame left for the next one would
        // be a second frame for a kill to take.
        held += store->commit() ? 0 : 1;
        // That is 400 samples over the run. Two restarts between samples count as one, so restarts
        // can be too low but not too high.
        if (frame % 20 == 0) {
            std::error_code ec;
            // With an error code the call does not throw; on failure it returns the largest value
            // of its type, which would then break the size limit below.
            largest = std::max(largest, fs::file_size(wal, ec));
            const std::uint32_t now = logRestarts(wal);
            restarts += now != previous ? 1 : 0;
            previous = now;
        }
    }
    EXPECT_EQ(held, 0) << "frames not committed in their own frame";
    EXPECT_GE(restarts, 3) << "the log never started over";
    // 16 MiB lies above the 9 MB seen under load and below half of the 35 MB of unchecked growth.
    EXPECT_LT(largest, 16u << 20) << "largest log seen: " << largest;
    EXPECT_EQ(m_log.lines.size(), 0u);
    Db db(m_file);
    // 'k4' is written in every frame, so it must end at the number of the last one, 8000.
    EXPECT_EQ(db.value("SELECT value FROM store WHERE key = 'k4'"), std::to_string(kFrames));
}

// A round closes its gate just after a game commit; a game that has stopped
// committing (a menu, a pause without quiet()) must not hold the round back,
// nor a later quiet(), which waits for the round.
TEST_F(SqliteStore, ARoundStartsTheLogOverAlsoAfterTheGameStoppedCommitting) {
    engine::SqliteStoreTuning tuning;
    tuning.checkpointPages = 1 << 30; // only the period calls for a round
    tuning.checkpointPeriod = std::chrono::milliseconds(10);
    auto store = openStore(m_file, tuning);
    const fs::path wal = m_file.string() + "-wal";
    // Taken before the commits, so a different number later means that the log started over after
    // this point.
    const std::uint32_t before = logRestarts(wal);
    for (int frame = 1; frame <= 20; ++frame) {
        store->setInt("frame", frame);
        ASSERT_TRUE(store->commit());
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Nothing is committed while waiting, so the round cannot count on another commit. The loop
    // ends as soon as the number changes; the 20 seconds are only a ceiling, and the check after
    // it decides.
    while (logRestarts(wal) == before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(logRestarts(wal), before) << "no round started the log over";
    // After the round a commit must go through again in its own frame, and quiet() must return
    // instead of waiting for good.
    store->setInt("frame", 21);
    EXPECT_TRUE(store->commit());
    store->quiet();
    EXPECT_EQ(m_log.lines.size(), 0u);
    Db db(m_file);
    EXPECT_EQ(db.value("SELECT value FROM store WHERE key = 'frame'"), "21");
}

} // namespace
