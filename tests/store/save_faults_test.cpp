// The save under faults of its folder and disk: what is not SQLite's own
// verdict of damage is never taken for damage, a full disk stops saving only
// until space returns, a deleted folder is started again from memory, and the
// player is told once per change.
#include "engine/log.h"
#include "engine/store/save_store.h"
#include "store_test_support.h"
#include "support/concat.h"
#include "support/fault_vfs.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::SaveStore;
using engine::SqliteStoreBackend;
using store_test::Db;
using store_test::openStore;
using store_test::TempDir;

// Every file in the folder with its size and a hash of its bytes (a link as
// "-> target").
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.is_symlink()) {
            out[e.path().filename().string()] = "-> " + fs::read_symlink(e.path()).string();
            continue;
        }
        const std::string bytes = store_test::readFile(e.path());
        out[e.path().filename().string()] = std::to_string(bytes.size()) + " bytes, hash " +
                                            std::to_string(std::hash<std::string>{}(bytes));
    }
    return out;
}

// A save of three keys, closed cleanly (the log folded into the file).
void writeSave(const fs::path& file) {
    auto store = openStore(file);
    ASSERT_TRUE(store->openReport().ok) << store->openReport().message;
    store->setInt("hp", 7);
    store->setText("name", "worker");
    store->setFloat("food", 2.5f);
    ASSERT_TRUE(store->commit());
}

class SaveFaults : public ::testing::Test {
protected:
    TempDir m_dir;
    fs::path m_file = m_dir.path() / "save.db";
    engine::MemoryLogSink m_log;
    engine::ScopedLogSink m_scopedLog{m_log};
};

// A save the game may not use as it is: it is left exactly as it was found
// (never set aside as damaged, never overwritten) and the game plays on from
// memory, with what could be read, and says why.
TEST_F(SaveFaults, SaveThatCannotBeUsedIsLeftUntouchedAndNotTakenForDamage) {
    const struct {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& elsewhere)> make;
        bool readable;   // the values can still be read from it
        const char* why; // in the message
    } cases[] = {
        {"the save is a link",
         [](const fs::path& f, const fs::path& elsewhere) {
             fs::rename(f, elsewhere / "real.db");
             fs::create_symlink(elsewhere / "real.db", f);
         },
         false, "symbolic link"},
        {"its log is a link",
         [](const fs::path& f, const fs::path& elsewhere) {
             store_test::writeFile(elsewhere / "log", "");
             fs::create_symlink(elsewhere / "log", f.string() + "-wal");
         },
         false, "symbolic link"},
        {"its shared memory is a link",
         [](const fs::path& f, const fs::path& elsewhere) {
             store_test::writeFile(elsewhere / "shm", "");
             fs::create_symlink(elsewhere / "shm", f.string() + "-shm");
         },
         false, "symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TempDir elsewhere;
        const fs::path file = dir.path() / "save.db";
        writeSave(file);
        c.make(file, elsewhere.path());
        const auto before = snapshot(dir.path());
        const auto beforeElsewhere = snapshot(elsewhere.path());
        {
            auto store = openStore(file);
            const engine::StoreOpenReport& report = store->openReport();
            EXPECT_FALSE(report.ok);
            EXPECT_FALSE(report.movedAside);
            EXPECT_EQ(report.readOnly, c.readable);
            EXPECT_NE(report.message.find(c.why), std::string::npos) << report.message;
            EXPECT_EQ(store->getInt("hp"), c.readable ? 7 : 0);
            const auto notice = store->takeNotice();
            ASSERT_TRUE(notice);
            EXPECT_FALSE(notice->saving);
            EXPECT_EQ(notice->text, report.message);
            EXPECT_FALSE(store->takeNotice()) << "told once";

            store->setInt("hp", 8);
            EXPECT_FALSE(store->commit());
            store->quiet();
        }
        EXPECT_EQ(snapshot(dir.path()), before);
        EXPECT_EQ(snapshot(elsewhere.path()), beforeElsewhere);
    }
}

// The table is the interface: a tool's index, view or trigger beside it is
// no reason to discard a save.
TEST_F(SaveFaults, SaveWithAToolsIndexViewOrTriggerIsKept) {
    for (const char* extra :
         {"CREATE INDEX by_kind ON store(kind)",
          "CREATE VIEW ints AS SELECT * FROM store WHERE "
          "kind = 'int'",
          "CREATE TABLE IF NOT EXISTS store(x); CREATE TRIGGER t AFTER UPDATE ON store BEGIN "
          "SELECT 1; END"}) {
        SCOPED_TRACE(extra);
        TempDir dir;
        const fs::path file = dir.path() / "save.db";
        writeSave(file);
        {
            Db db(file);
            ASSERT_EQ(db.exec(extra), SQLITE_OK) << sqlite3_errmsg(db.get());
        }
        auto store = openStore(file);
        ASSERT_TRUE(store->openReport().ok) << store->openReport().message;
        EXPECT_FALSE(store->openReport().movedAside);
        EXPECT_EQ(store->getInt("hp"), 7);
        EXPECT_EQ(store->getText("name"), "worker");
        store->setInt("hp", 9);
        EXPECT_TRUE(store->commit());
    }
}

// The folder deleted while the game runs: the store holds everything, so a
// new file gets all of it, found at the next pause or within a short while
// at a commit.
TEST_F(SaveFaults, SaveFolderDeletedDuringPlayIsWrittenAgainWhole) {
    for (const bool atPause : {true, false}) {
        SCOPED_TRACE(atPause ? "noticed at a pause" : "noticed at a commit");
        TempDir dir;
        const fs::path folder = dir.path() / "formicary";
        const fs::path file = folder / "save.db";
        auto store = openStore(file);
        ASSERT_TRUE(store->openReport().ok);
        for (int i = 0; i < 50; ++i) {
            store->setInt(test::concat("key", std::to_string(i)), i);
        }
        store->setText("name", "worker");
        ASSERT_TRUE(store->commit());
        store->deleteKey("key0");
        ASSERT_TRUE(store->commit());

        fs::remove_all(folder);
        store->setInt("hp", 3);
        if (atPause) {
            store->quiet();
        } else {
            // Longer than the store waits between looks at its file.
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            EXPECT_TRUE(store->commit());
        }
        EXPECT_FALSE(store->hasPendingChanges());
        ASSERT_TRUE(fs::exists(file));
        Db db(file);
        EXPECT_EQ(db.value("SELECT count(*) FROM store"), "51");
        EXPECT_EQ(db.value("SELECT value FROM store WHERE key = 'key49'"), "49");
        EXPECT_EQ(db.value("SELECT value FROM store WHERE key = 'hp'"), "3");
        EXPECT_EQ(db.value("SELECT count(*) FROM store WHERE key = 'key0'"), "0");
        EXPECT_TRUE(m_log.contains("is gone"));
    }
}

// Power is no part of these; the VFS only makes the disk misbehave.
class FaultyDisk : public SaveFaults {
protected:
    fault_vfs::FaultVfs::Scope m_vfs;
    void TearDown() override { m_vfs->reset(); }
};

// A full disk, down to a few hundred KB free, as on a full phone: the game
// plays on from memory, the log never again eats the last free space, and
// nothing is lost once space returns (or even before, once the log gives its
// space back).
TEST_F(FaultyDisk, FullDiskStopsSavingOnlyUntilThereIsRoomAndLosesNothing) {
    for (const std::int64_t freeKb : {2048, 400, 200}) {
        SCOPED_TRACE("free KB: " + std::to_string(freeKb));
        TempDir dir;
        const fs::path file = dir.path() / "save.db";
        engine::SqliteStoreTuning tuning;
        tuning.checkpointPeriod = std::chrono::milliseconds(20);
        tuning.freeSpace = [] { return fault_vfs::FaultVfs::instance().freeBytes(); };
        auto store = openStore(file, tuning);
        ASSERT_TRUE(store->openReport().ok);
        store->takeNotice();
        // A save of some size, then the disk fills up around it.
        for (int i = 0; i < 200; ++i) {
            store->setText(test::concat("chamber", std::to_string(i)),
                           std::string(100, 'a' + i % 26));
        }
        ASSERT_TRUE(store->commit());
        m_vfs->setFreeBytes(freeKb * 1024);

        // Frames of play, a millisecond apart (a game's are longer): each
        // writes fresh pages into the log.
        int failed = 0;
        int frame = 0;
        for (; frame < 1500; ++frame) {
            store->setInt("frame", frame);
            store->setText(test::concat("chamber", std::to_string(frame % 200)),
                           std::string(100, 'z'));
            failed += store->commit() ? 0 : 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The log is kept short, so the frames keep reaching the file.
        EXPECT_LT(failed, 15);
        EXPECT_TRUE(store->commit());

        // Now no room at all, not even in the log: saving stops, the player
        // is told once.
        m_vfs->setFreeBytes(0);
        store->quiet();
        m_vfs->setFreeBytes(0);
        store->takeNotice();
        m_log.clear();
        store->setText("big", std::string(64 * 1024, 'b'));
        EXPECT_FALSE(store->commit());
        store->setInt("frame", frame);
        EXPECT_FALSE(store->commit());
        store->quiet();
        EXPECT_TRUE(store->hasPendingChanges());
        EXPECT_FALSE(store->isSaving());
        auto notice = store->takeNotice();
        ASSERT_TRUE(notice);
        EXPECT_FALSE(notice->saving);
        EXPECT_FALSE(store->takeNotice());
        EXPECT_EQ(m_log.count("could not save"), 1) << "one line for a run of failures";

        // Space returns: the next commit saves everything, and says so once.
        m_vfs->setFreeBytes(std::nullopt);
        EXPECT_TRUE(store->commit());
        notice = store->takeNotice();
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->saving);
        store.reset();
        m_vfs->restoreDefault();
        Db db(file);
        EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(db.value("SELECT value FROM store WHERE key = 'frame'"), std::to_string(frame));
        EXPECT_EQ(db.value("SELECT length(value) FROM store WHERE key = 'big'"), "65536");
        m_vfs->makeDefault();
        m_log.clear();
    }
}

// A full disk at a pause: the log gives its space back to the commit that
// needs it. And what still cannot be saved at quit is said at the end.
TEST_F(FaultyDisk, PauseOnAFullDiskSavesOnceTheLogGivesItsSpaceBackAndQuitSaysWhatIsLost) {
    engine::SqliteStoreTuning tuning;
    tuning.checkpointPages = 100000; // no background rounds: only the store's own
    tuning.checkpointPeriod = std::chrono::hours(1);
    auto store = openStore(m_file, tuning);
    for (int i = 0; i < 300; ++i) {
        store->setText(test::concat("t", std::to_string(i)), std::string(1000, 'x'));
    }
    ASSERT_TRUE(store->commit());
    store->quiet(); // the file now has its pages
    for (int frame = 0; frame < 300; ++frame) {
        store->setText(test::concat("t", std::to_string(frame)), std::string(1000, 'y'));
        ASSERT_TRUE(store->commit());
    }
    // Every free byte is gone; the log holds some 1.2 MB of frames.
    m_vfs->setFreeBytes(0);
    store->setText("t0", std::string(1000, 'z'));
    store->quiet();
    EXPECT_FALSE(store->hasPendingChanges());
    EXPECT_TRUE(store->isSaving());

    m_vfs->setWriteFault(SQLITE_IOERR_WRITE);
    store->setText("t1", std::string(1000, 'z'));
    store->quiet();
    EXPECT_TRUE(store->hasPendingChanges());
    store.reset();
    EXPECT_TRUE(m_log.contains("quitting with 1 changed keys that could not be saved"));
    m_vfs->reset();
    m_vfs->restoreDefault();
    Db db(m_file);
    EXPECT_EQ(db.value("SELECT substr(value, 1, 1) FROM store WHERE key = 't0'"), "z");
    EXPECT_EQ(db.value("SELECT substr(value, 1, 1) FROM store WHERE key = 't1'"), "y");
    m_vfs->makeDefault();
}

// Files the game may read but not write, or not open at all (owned by
// another user, a read-only folder): never damage. What can be read is played
// from memory; the files stay as they were.
TEST_F(FaultyDisk, SaveFilesThatCannotBeOpenedForWritingAreNotDamage) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, fault_vfs::OpenFault>> faults;
        bool readable;
    } cases[] = {
        {"read-only folder",
         {{"save.db", fault_vfs::OpenFault::ReadOnly},
          {"save.db-wal", fault_vfs::OpenFault::ReadOnly},
          {"save.db-shm", fault_vfs::OpenFault::ReadOnly}},
         true},
        {"the save may only be read", {{"save.db", fault_vfs::OpenFault::ReadOnly}}, true},
        {"its log cannot be opened", {{"save.db-wal", fault_vfs::OpenFault::Refuse}}, false},
        {"its shared memory cannot be opened",
         {{"save.db-shm", fault_vfs::OpenFault::Refuse}},
         false},
        {"the save cannot be opened", {{"save.db", fault_vfs::OpenFault::Refuse}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path() / "save.db";
        writeSave(file);
        for (const auto& [suffix, how] : c.faults) {
            m_vfs->setOpenFault(suffix, how);
        }
        const auto before = snapshot(dir.path());
        {
            auto store = openStore(file);
            const engine::StoreOpenReport& report = store->openReport();
            EXPECT_FALSE(report.ok);
            EXPECT_FALSE(report.movedAside) << report.message;
            EXPECT_FALSE(report.message.empty());
            if (c.readable) {
                EXPECT_TRUE(report.readOnly) << report.message;
                EXPECT_EQ(store->getInt("hp"), 7);
                EXPECT_EQ(store->getText("name"), "worker");
            }
            store->setInt("hp", 1);
            EXPECT_FALSE(store->commit());
        }
        m_vfs->clearOpenFaults();
        // An empty log the attempt left holds nothing, and the shared memory
        // is SQLite's index of the log, no part of the save.
        auto after = snapshot(dir.path());
        std::erase_if(after, [](const auto& f) {
            return f.second.rfind("0 bytes", 0) == 0 || f.first == "save.db-shm";
        });
        EXPECT_EQ(after, before);
        auto store = openStore(file);
        EXPECT_TRUE(store->openReport().ok);
        EXPECT_EQ(store->getInt("hp"), 7);
    }
}

} // namespace
