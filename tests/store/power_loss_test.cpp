// Power lost at random points of play, and what a reopen finds.
//
// What the store promises here: it runs in WAL mode with synchronous=NORMAL,
// so a commit only writes the log; it is durable once the log has been synced
// after it, which the background checkpoint does at each round and quiet()
// does at pause and quit. A power loss may lose the commits since that sync,
// never more, and never leaves a damaged store: a reopen finds exactly the
// state after some commit no older than the last synced one.
#include "engine/log.h"
#include "engine/store/save_store.h"
#include "store_test_support.h"
#include "support/fault_vfs.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::SaveStore;
using engine::SqliteStoreBackend;
using engine::StoreMap;
using engine::StoreValue;
using fault_vfs::FaultVfs;
using fault_vfs::PowerCut;
using store_test::Db;
using store_test::TempDir;

// ---- the shim itself: a power-loss trial means nothing if the cut does not
// really put unsynced bytes back.

class FaultFile {
public:
    explicit FaultFile(const fs::path& path) {
        sqlite3_vfs* vfs = sqlite3_vfs_find(FaultVfs::kName);
        m_file =
            static_cast<sqlite3_file*>(::operator new(static_cast<std::size_t>(vfs->szOsFile)));
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MAIN_DB;
        EXPECT_EQ(vfs->xOpen(vfs, path.c_str(), m_file, flags, nullptr), SQLITE_OK);
    }
    ~FaultFile() {
        if (m_file->pMethods) {
            m_file->pMethods->xClose(m_file);
        }
        ::operator delete(m_file);
    }
    FaultFile(const FaultFile&) = delete;
    FaultFile& operator=(const FaultFile&) = delete;

    int write(const std::string& bytes, std::int64_t offset) {
        return m_file->pMethods->xWrite(m_file, bytes.data(), static_cast<int>(bytes.size()),
                                        offset);
    }
    int truncate(std::int64_t size) { return m_file->pMethods->xTruncate(m_file, size); }
    int sync() { return m_file->pMethods->xSync(m_file, SQLITE_SYNC_NORMAL); }

private:
    sqlite3_file* m_file;
};

TEST(FaultVfsShim, PowerCutPutsBackEveryUnsyncedWriteAndTruncate) {
    TempDir dir;
    const fs::path path = dir.path() / "f";
    FaultVfs::Scope vfs;
    vfs->setRealSync(false);
    {
        FaultFile f(path);
        ASSERT_EQ(f.write(std::string(100, 'a'), 0), SQLITE_OK);
        ASSERT_EQ(f.sync(), SQLITE_OK);
        ASSERT_EQ(f.write(std::string(10, 'b'), 20), SQLITE_OK);  // overwrites
        ASSERT_EQ(f.write(std::string(50, 'c'), 100), SQLITE_OK); // grows
        ASSERT_EQ(f.truncate(30), SQLITE_OK);                     // shrinks
        ASSERT_EQ(f.write(std::string(5, 'd'), 200), SQLITE_OK);  // leaves a hole
        vfs->cutPower();
        EXPECT_TRUE(vfs->dead());
        EXPECT_NE(f.write("x", 0), SQLITE_OK) << "a dead machine writes nothing";
        EXPECT_NE(f.sync(), SQLITE_OK);
    }
    EXPECT_EQ(store_test::readFile(path), std::string(100, 'a')) << vfs->lastCutReport();
}

TEST(FaultVfsShim, ATornWriteLeavesAPrefixOfItAndTheSyncedRest) {
    TempDir dir;
    const fs::path path = dir.path() / "f";
    FaultVfs::Scope vfs;
    vfs->setRealSync(false);
    int torn = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        {
            FaultFile f(path);
            ASSERT_EQ(f.truncate(0), SQLITE_OK);
            ASSERT_EQ(f.write(std::string(64, 'a'), 0), SQLITE_OK);
            ASSERT_EQ(f.sync(), SQLITE_OK);
            vfs->armPowerCut({.atWrite = 2, .tearLast = true, .seed = seed});
            ASSERT_EQ(f.write(std::string(64, 'b'), 64), SQLITE_OK);
            EXPECT_NE(f.write(std::string(64, 'c'), 0), SQLITE_OK) << "the cut fails the write";
        }
        const std::string after = store_test::readFile(path);
        // The 'b's were not synced and are dropped; the 'c's overwrite the
        // synced 'a's from the start, for fewer than all 64 bytes.
        ASSERT_EQ(after.size(), 64u) << vfs->lastCutReport();
        const std::size_t cs = after.find_first_not_of('c');
        ASSERT_NE(cs, std::string::npos) << "the torn write reached the disk whole";
        EXPECT_EQ(after.substr(cs), std::string(64 - cs, 'a'));
        torn += cs > 0;
        vfs->reset();
    }
    EXPECT_GT(torn, 0) << "no write was ever torn";
}

TEST(FaultVfsShim, FreeSpaceRunsOutAndReturns) {
    TempDir dir;
    FaultVfs::Scope vfs;
    FaultFile f(dir.path() / "f");
    vfs->setFreeBytes(100);
    EXPECT_EQ(f.write(std::string(60, 'a'), 0), SQLITE_OK);
    EXPECT_EQ(f.write(std::string(60, 'a'), 0), SQLITE_OK) << "an overwrite takes no space";
    EXPECT_EQ(f.write(std::string(60, 'a'), 60), SQLITE_FULL);
    EXPECT_EQ(f.truncate(10), SQLITE_OK);
    EXPECT_EQ(vfs->freeBytes(), 90);
    EXPECT_EQ(f.write(std::string(60, 'a'), 10), SQLITE_OK) << "truncating gave space back";
    EXPECT_EQ(vfs->freeBytes(), 30);
    vfs->setWriteFault(SQLITE_IOERR_WRITE);
    EXPECT_EQ(f.write("a", 0), SQLITE_IOERR_WRITE);
    vfs->setWriteFault(0);
    vfs->setFreeBytes(std::nullopt);
    EXPECT_EQ(f.write(std::string(1000, 'a'), 120), SQLITE_OK);
}

// ---- the store under power loss.

// Varied play: sets of every kind, texts from empty to several pages,
// deletes, kinds that change, over a small set of keys so that rows are
// rewritten.
void playFrame(std::mt19937_64& rng, SaveStore& store, StoreMap& model) {
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const int ops = 1 + pick(8);
    for (int i = 0; i < ops; ++i) {
        const std::string key = "key" + std::to_string(pick(40));
        const int what = pick(20);
        if (what < 5) {
            const auto v = static_cast<std::int32_t>(rng());
            store.setInt(key, v);
            model.insert_or_assign(key, StoreValue::ofInt(v));
        } else if (what < 9) {
            const float v = what == 8 ? std::numeric_limits<float>::infinity()
                                      : std::uniform_real_distribution<float>(-1e6f, 1e6f)(rng);
            store.setFloat(key, v);
            model.insert_or_assign(key, StoreValue::ofFloat(v));
        } else if (what < 17) {
            const int size = what < 13   ? pick(40)
                             : what < 16 ? 100 + pick(2000)
                                         : 4000 + pick(16000);
            std::string text(static_cast<std::size_t>(size), ' ');
            for (char& c : text) {
                c = static_cast<char>(' ' + pick(95));
            }
            store.setText(key, text);
            model.insert_or_assign(key, StoreValue::ofText(std::move(text)));
        } else {
            store.deleteKey(key);
            model.erase(key);
        }
    }
}

struct CutStyle {
    const char* name;
    double keepUnsynced;
    bool tearLast;
    std::uint64_t firstSeed;
};

// A power cut at this many writes from the start lands anywhere from the
// store's creation to the end of play; some trials play to the end and are
// cut there.
constexpr std::uint64_t kLatestCut = 500;
constexpr int kFrames = 60;
constexpr int kTrialsPerStyle = 340;

struct Tally {
    int lostCommits = 0;      // trials that reopened older than their last commit
    int keptUnsynced = 0;     // trials that reopened newer than their last sync
    int cutDuringPlay = 0;    // trials cut by the armed write, not at the end
    std::size_t mostLost = 0; // commits lost in one trial, at most
};

class PowerLoss : public ::testing::TestWithParam<CutStyle> {
protected:
    void trial(std::uint64_t seed, Tally& tally);
};

void PowerLoss::trial(std::uint64_t seed, Tally& tally) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const CutStyle& style = GetParam();
    std::mt19937_64 rng(seed);
    TempDir dir;
    const fs::path file = dir.path() / "save.db";

    // committed[i]: the store after the i-th successful commit ([0]: nothing
    // yet); writesAfter[i]: the number of its last write.
    std::vector<StoreMap> committed{StoreMap{}};
    std::vector<std::uint64_t> writesAfter{0};
    StoreMap model;
    bool lastCommitFailed = false;
    std::uint64_t syncedAt = 0;
    std::string cutReport;
    {
        engine::MemoryLogSink log; // after the cut every commit complains
        engine::ScopedLogSink scopedLog(log);
        FaultVfs::Scope vfs;
        vfs->setRealSync(false);
        const PowerCut cut{.atWrite =
                               std::uniform_int_distribution<std::uint64_t>(1, kLatestCut)(rng),
                           .keepUnsynced = style.keepUnsynced,
                           .tearLast = style.tearLast,
                           .seed = rng()};
        vfs->armPowerCut(cut);
        // Small checkpoint thresholds: the log is checkpointed and started
        // over many times in a trial.
        const engine::SqliteStoreTuning tuning{.checkpointPages =
                                                   std::uniform_int_distribution<int>(2, 40)(rng),
                                               .checkpointPeriod = std::chrono::milliseconds(1)};
        auto store =
            std::make_unique<SaveStore>(std::make_unique<SqliteStoreBackend>(file, tuning));
        for (int frame = 0; frame < kFrames && !vfs->dead(); ++frame) {
            playFrame(rng, *store, model);
            lastCommitFailed = !store->commit();
            if (!lastCommitFailed) {
                committed.push_back(model);
                writesAfter.push_back(vfs->lastWriteOfThisThread());
            }
            const int pause = std::uniform_int_distribution<int>(0, 29)(rng);
            if (pause == 0 && !store->hasPendingChanges()) {
                store->quiet();
            } else if (pause < 6) {
                // Let the background checkpoint run between frames.
                std::this_thread::sleep_for(std::chrono::microseconds(100 * pause));
            }
        }
        tally.cutDuringPlay += vfs->dead();
        if (!vfs->dead()) {
            vfs->cutPower(cut);
        }
        syncedAt = vfs->writesAtLastSync("save.db-wal");
        cutReport = vfs->lastCutReport();
        store.reset(); // closes what the dead machine had open
    }
    SCOPED_TRACE(cutReport);

    std::size_t durable = 0; // the newest commit the synced log holds
    for (std::size_t i = 0; i < writesAfter.size(); ++i) {
        if (writesAfter[i] <= syncedAt) {
            durable = i;
        }
    }

    // A store whose creation was cut is removed by the game itself.
    if (fs::exists(file)) {
        Db raw(file);
        EXPECT_EQ(raw.value("PRAGMA integrity_check"), "ok");
    }
    engine::MemoryLogSink log;
    engine::ScopedLogSink scopedLog(log);
    SqliteStoreBackend backend(file);
    StoreMap loaded;
    const engine::StoreOpenReport report = backend.load(loaded);
    ASSERT_TRUE(report.ok) << report.message;
    ASSERT_FALSE(report.movedAside) << report.message;

    // The commit in flight at the cut may have reached the log whole.
    std::vector<const StoreMap*> candidates;
    for (std::size_t i = durable; i < committed.size(); ++i) {
        candidates.push_back(&committed[i]);
    }
    if (lastCommitFailed) {
        candidates.push_back(&model);
    }
    const bool found = std::any_of(candidates.begin(), candidates.end(),
                                   [&loaded](const StoreMap* c) { return *c == loaded; });
    if (!found) {
        const auto older = std::find(committed.begin(), committed.begin() + durable, loaded);
        ADD_FAILURE() << "reopened store (" << loaded.size() << " keys) is no state from commit "
                      << durable << " (the last synced) to " << committed.size() - 1
                      << (older != committed.begin() + durable
                              ? "; it is commit " + std::to_string(older - committed.begin())
                              : std::string("; it is no committed state at all"));
        return;
    }
    // Compared as states: commits that changed nothing leave equal ones.
    tally.lostCommits += loaded != *candidates.back();
    const auto reopened = std::find(committed.begin() + durable, committed.end(), loaded);
    if (reopened != committed.end()) {
        tally.mostLost =
            std::max(tally.mostLost, static_cast<std::size_t>(committed.end() - reopened - 1));
    }
    const bool newerThanSynced = loaded != committed[durable];
    tally.keptUnsynced += newerThanSynced;
    if (style.keepUnsynced == 0 && !style.tearLast) {
        // Every unsynced write dropped: what was synced, exactly.
        EXPECT_FALSE(newerThanSynced) << "commits after the last sync survived";
    }
}

TEST_P(PowerLoss, ReopensIntactWithNothingLostBeforeTheLastSync) {
    Tally tally;
    for (int i = 0; i < kTrialsPerStyle && !HasFailure(); ++i) {
        trial(GetParam().firstSeed + static_cast<std::uint64_t>(i), tally);
    }
    // Trials that never lose anything, or never cut during play, test nothing.
    EXPECT_GT(tally.lostCommits, kTrialsPerStyle / 4);
    EXPECT_GT(tally.cutDuringPlay, kTrialsPerStyle / 2);
    if (GetParam().keepUnsynced > 0) {
        EXPECT_GT(tally.keptUnsynced, 0);
    }
    std::printf("%s: %d trials, %d cut during play, %d lost commits (up to %zu), %d kept "
                "unsynced ones\n",
                GetParam().name, kTrialsPerStyle, tally.cutDuringPlay, tally.lostCommits,
                tally.mostLost, tally.keptUnsynced);
}

INSTANTIATE_TEST_SUITE_P(Cuts, PowerLoss,
                         ::testing::Values(CutStyle{"DropUnsynced", 0.0, false, 1},
                                           CutStyle{"TearTheLast", 0.0, true, 100001},
                                           CutStyle{"SomeUnsyncedSurvive", 0.8, true, 200001}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
