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
#include <optional>
#include <ostream>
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

void PrintTo(const CutStyle& style, std::ostream* out) {
    *out << style.name;
}

// A power cut at this many writes from the start lands anywhere from the
// store's creation to the end of play; some trials play to the end and are
// cut there.
constexpr std::uint64_t kLatestCut = 500;
constexpr int kFrames = 60;
constexpr int kTrialsPerStyle = 340;

// Counted over rounds, two a trial.
struct Tally {
    int lostCommits = 0;      // rounds that reopened older than their last commit
    int keptUnsynced = 0;     // rounds that reopened newer than their last sync
    int cutDuringPlay = 0;    // rounds cut by the armed write, not at the end
    std::size_t mostLost = 0; // commits lost in one round, at most
};

// One stretch of play between power cuts, and what storage may hold after it.
struct Round {
    // committed[i]: the store after the i-th successful commit ([0]: as the
    // round began, all of it on the disk); writesAfter[i]: the number of its
    // last write.
    std::vector<StoreMap> committed;
    std::vector<std::uint64_t> writesAfter{0};
    StoreMap model;
    bool lastCommitFailed = false;
    std::uint64_t syncedAt = 0; // the write count at the log's last sync
    std::string cutReport;

    explicit Round(const StoreMap& start) : committed{start}, model(start) {}

    // The newest commit the synced log holds.
    std::size_t durable() const {
        std::size_t newest = 0;
        for (std::size_t i = 0; i < writesAfter.size(); ++i) {
            if (writesAfter[i] <= syncedAt) {
                newest = i;
            }
        }
        return newest;
    }
};

// The store's rows as a tool reads them.
StoreMap readRows(Db& db) {
    StoreMap rows;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db.get(), "SELECT key, kind, value FROM store", -1, &st, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db.get());
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        const auto text = [st](int column) {
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                               static_cast<std::size_t>(sqlite3_column_bytes(st, column)));
        };
        const std::string kind = text(1);
        rows.insert_or_assign(text(0), kind == "int" ? StoreValue::ofInt(sqlite3_column_int(st, 2))
                                       : kind == "float" ? StoreValue::ofFloat(static_cast<float>(
                                                               sqlite3_column_double(st, 2)))
                                                         : StoreValue::ofText(text(2)));
    }
    sqlite3_finalize(st);
    return rows;
}

class PowerLoss : public ::testing::TestWithParam<CutStyle> {
protected:
    void trial(std::uint64_t seed, Tally& tally);
    PowerCut nextCut(std::mt19937_64& rng) const;
    // Plays until the armed cut, or cuts the power after the last frame.
    void play(std::mt19937_64& rng, SaveStore& store, Round& round, Tally& tally);
    void expectAllowed(const Round& round, const StoreMap& loaded, Tally& tally);
};

PowerCut PowerLoss::nextCut(std::mt19937_64& rng) const {
    return {.atWrite = std::uniform_int_distribution<std::uint64_t>(1, kLatestCut)(rng),
            .keepUnsynced = GetParam().keepUnsynced,
            .tearLast = GetParam().tearLast,
            .seed = rng()};
}

void PowerLoss::play(std::mt19937_64& rng, SaveStore& store, Round& round, Tally& tally) {
    FaultVfs& vfs = FaultVfs::instance();
    for (int frame = 0; frame < kFrames && !vfs.dead(); ++frame) {
        playFrame(rng, store, round.model);
        round.lastCommitFailed = !store.commit();
        if (!round.lastCommitFailed) {
            round.committed.push_back(round.model);
            round.writesAfter.push_back(vfs.lastWriteOfThisThread());
        }
        const int pause = std::uniform_int_distribution<int>(0, 29)(rng);
        if (pause == 0 && !store.hasPendingChanges()) {
            store.quiet();
        } else if (pause < 6) {
            // Let the background checkpoint run between frames.
            std::this_thread::sleep_for(std::chrono::microseconds(100 * pause));
        }
    }
    tally.cutDuringPlay += vfs.dead();
    if (!vfs.dead()) {
        vfs.cutPower(nextCut(rng));
    }
    round.syncedAt = vfs.writesAtLastSync("save.db-wal");
    round.cutReport = vfs.lastCutReport();
}

void PowerLoss::expectAllowed(const Round& round, const StoreMap& loaded, Tally& tally) {
    const std::size_t durable = round.durable();
    const std::vector<StoreMap>& committed = round.committed;
    // The commit in flight at the cut may have reached the log whole.
    std::vector<const StoreMap*> candidates;
    for (std::size_t i = durable; i < committed.size(); ++i) {
        candidates.push_back(&committed[i]);
    }
    if (round.lastCommitFailed) {
        candidates.push_back(&round.model);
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
    if (GetParam().keepUnsynced == 0 && !GetParam().tearLast) {
        // Every unsynced write dropped: what was synced, exactly.
        EXPECT_FALSE(newerThanSynced) << "commits after the last sync survived";
    }
}

// Two cuts: the first in a new save's play; the second in play on what the
// first left, reopened through the shim, so that it can land in the first
// checkpoint of a log rebuilt after a reboot. Then a reopen without faults.
void PowerLoss::trial(std::uint64_t seed, Tally& tally) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 rng(seed);
    TempDir dir;
    const fs::path file = dir.path() / "save.db";
    // Small checkpoint thresholds: the log is checkpointed and started over
    // many times in a trial.
    const engine::SqliteStoreTuning tuning{.checkpointPages =
                                               std::uniform_int_distribution<int>(2, 40)(rng),
                                           .checkpointPeriod = std::chrono::milliseconds(1)};
    auto open = [&] {
        return std::make_unique<SaveStore>(std::make_unique<SqliteStoreBackend>(file, tuning));
    };
    engine::MemoryLogSink log; // after a cut every commit complains
    engine::ScopedLogSink scopedLog(log);

    Round first{StoreMap{}};
    {
        FaultVfs::Scope vfs;
        vfs->setRealSync(false);
        vfs->armPowerCut(nextCut(rng));
        auto store = open();
        play(rng, *store, first, tally);
    }
    std::optional<Round> second;
    {
        SCOPED_TRACE("after the first cut: " + first.cutReport);
        FaultVfs::Scope vfs;
        vfs->setRealSync(false);
        auto store = open();
        ASSERT_TRUE(store->openReport().ok) << store->openReport().message;
        ASSERT_FALSE(store->openReport().movedAside) << store->openReport().message;
        StoreMap loaded;
        {
            Db raw(file);
            EXPECT_EQ(raw.value("PRAGMA integrity_check"), "ok");
            loaded = readRows(raw);
        }
        expectAllowed(first, loaded, tally);
        if (HasFailure()) {
            return;
        }
        second.emplace(loaded);
        vfs->armPowerCut(nextCut(rng));
        play(rng, *store, *second, tally);
    }
    SCOPED_TRACE("after the second cut: " + second->cutReport);
    {
        Db raw(file);
        EXPECT_EQ(raw.value("PRAGMA integrity_check"), "ok");
    }
    SqliteStoreBackend backend(file);
    StoreMap loaded;
    const engine::StoreOpenReport report = backend.load(loaded);
    ASSERT_TRUE(report.ok) << report.message;
    ASSERT_FALSE(report.movedAside) << report.message;
    expectAllowed(*second, loaded, tally);
}

TEST_P(PowerLoss, ReopensIntactWithNothingLostBeforeTheLastSync) {
    Tally tally;
    for (int i = 0; i < kTrialsPerStyle && !HasFailure(); ++i) {
        trial(GetParam().firstSeed + static_cast<std::uint64_t>(i), tally);
    }
    // Trials that never lose anything, or never cut during play, test nothing.
    constexpr int rounds = 2 * kTrialsPerStyle;
    EXPECT_GT(tally.lostCommits, rounds / 4);
    EXPECT_GT(tally.cutDuringPlay, rounds / 2);
    if (GetParam().keepUnsynced > 0) {
        EXPECT_GT(tally.keptUnsynced, 0);
    }
    std::printf("%s: %d trials, %d cuts, %d of them during play; %d reopened older than their "
                "last commit (up to %zu commits older), %d newer than their last sync\n",
                GetParam().name, kTrialsPerStyle, rounds, tally.cutDuringPlay, tally.lostCommits,
                tally.mostLost, tally.keptUnsynced);
}

INSTANTIATE_TEST_SUITE_P(Cuts, PowerLoss,
                         ::testing::Values(CutStyle{"DropUnsynced", 0.0, false, 1},
                                           CutStyle{"TearTheLast", 0.0, true, 100001},
                                           CutStyle{"SomeUnsyncedSurvive", 0.8, true, 200001}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
