// The save under faults of its folder and disk: what is not SQLite's own
// verdict of damage is never taken for damage, a full disk stops saving only
// until space returns, a deleted folder is started again from memory, and the
// player is told once per change.
#include "engine/log.h"
#include "engine/store/save_store.h"
#include "store_test_support.h"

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
using store_test::TempDir;

std::unique_ptr<SaveStore> openStore(const fs::path& file, engine::SqliteStoreTuning tuning = {}) {
    return std::make_unique<SaveStore>(std::make_unique<SqliteStoreBackend>(file, tuning));
}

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
            store->setInt("key" + std::to_string(i), i);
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

} // namespace
