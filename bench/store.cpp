// The save store's hot paths beside their baselines, in one run:
//   get/set against a plain std::unordered_map of the same keys;
//   a frame's commit against one plain SQLite WAL transaction of the same
//   rows (the goal: at most 1.2 times its time) and against SQLite
//   autocommitting every set;
//   the commit times of 100,000 frames on the game thread, p50/p99/p99.9,
//   beside those of the plain transaction (tail);
//   opening a store of 10,000 keys.
// The files go to a fresh folder under the system temp directory (TMPDIR),
// which should be on a real disk for the SQLite figures to mean anything.
#include "engine/log.h"
#include "engine/store/save_store.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path benchDir() {
    static const fs::path dir = [] {
        fs::path d =
            fs::temp_directory_path() / ("formicary-bench-store-" + std::to_string(getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

fs::path freshFile(const std::string& name) {
    const fs::path file = benchDir() / name;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        fs::remove(fs::path(file.string() + suffix));
    }
    return file;
}

// Keys shaped like the game's: a few words, 6 to 24 characters.
const std::vector<std::string>& keys() {
    static const std::vector<std::string> k = [] {
        const char* words[] = {"player", "hp",      "food", "colony",    "larvae", "tunnel",
                               "queen",  "forager", "x",    "best_time", "leaf",   "aphid"};
        std::vector<std::string> out;
        for (int i = 0; i < 256; ++i) {
            out.push_back(std::string(words[i % 12]) + "." + words[(i / 12) % 12] + "." +
                          std::to_string(i));
        }
        return out;
    }();
    return k;
}

std::vector<std::string_view> keyViews() {
    return {keys().begin(), keys().end()};
}

// get / set

// One kind of value: how the store and the plain map read and write it, and
// the two values the set benchmarks alternate between.
struct IntKind {
    using Value = int;
    static Value get(const engine::SaveStore& s, std::string_view k) { return s.getInt(k); }
    static void set(engine::SaveStore& s, std::string_view k, Value v) { s.setInt(k, v); }
    static Value value(std::size_t i) { return static_cast<int>(i); }
};
struct FloatKind {
    using Value = float;
    static Value get(const engine::SaveStore& s, std::string_view k) { return s.getFloat(k); }
    static void set(engine::SaveStore& s, std::string_view k, Value v) { s.setFloat(k, v); }
    static Value value(std::size_t i) { return static_cast<float>(i) * 0.5f; }
};
struct TextKind {
    using Value = std::string; // a copy out of either map, as a script gets
    static Value get(const engine::SaveStore& s, std::string_view k) { return s.getText(k); }
    static void set(engine::SaveStore& s, std::string_view k, const Value& v) { s.setText(k, v); }
    static Value value(std::size_t i) { return i % 2 == 0 ? "worker" : "soldier"; }
};

template <typename Kind> void BM_Get_Store(benchmark::State& state) {
    engine::SaveStore s; // memory backend: only the map is measured
    const auto views = keyViews();
    for (std::size_t i = 0; i < views.size(); ++i) {
        Kind::set(s, views[i], Kind::value(i));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        auto v = Kind::get(s, views[i]);
        benchmark::DoNotOptimize(v);
        i = (i + 1) % views.size();
    }
}

template <typename Kind> void BM_Get_Map(benchmark::State& state) {
    std::unordered_map<std::string, typename Kind::Value> m;
    for (std::size_t i = 0; i < keys().size(); ++i) {
        m[keys()[i]] = Kind::value(i);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        auto it = m.find(keys()[i]);
        auto v = it == m.end() ? typename Kind::Value{} : it->second;
        benchmark::DoNotOptimize(v);
        i = (i + 1) % keys().size();
    }
}

template <typename Kind> void BM_Set_Store(benchmark::State& state) {
    engine::SaveStore s;
    const auto views = keyViews();
    const typename Kind::Value values[] = {Kind::value(0), Kind::value(1)};
    std::size_t i = 0;
    for (auto _ : state) {
        Kind::set(s, views[i], values[i & 1]);
        i = (i + 1) % views.size();
    }
    benchmark::DoNotOptimize(s.size());
}

template <typename Kind> void BM_Set_Map(benchmark::State& state) {
    std::unordered_map<std::string, typename Kind::Value> m;
    const typename Kind::Value values[] = {Kind::value(0), Kind::value(1)};
    std::size_t i = 0;
    for (auto _ : state) {
        m[keys()[i]] = values[i & 1];
        i = (i + 1) % keys().size();
    }
    benchmark::DoNotOptimize(m.size());
}

// SQLite

constexpr int kKeysPerFrame = 5;

const char* const kFrameKeys[kKeysPerFrame] = {"player.x", "player.z", "player.hp", "colony.food",
                                               "clock.seconds"};

void setFrame(engine::SaveStore& s, int n) {
    for (int k = 0; k < kKeysPerFrame; ++k) {
        s.setInt(kFrameKeys[k], n + k);
    }
}

void BM_FrameCommit_Sqlite(benchmark::State& state) {
    engine::SaveStore s(std::make_unique<engine::SqliteStoreBackend>(freshFile("frames.db")));
    int n = 0;
    int held = 0;
    for (auto _ : state) {
        setFrame(s, ++n);
        // A frame held back while the log starts over is retried at once, so
        // the time per frame includes that housekeeping.
        while (!s.commit()) {
            ++held;
        }
    }
    state.counters["held_back_tries"] = held;
    state.SetItemsProcessed(state.iterations() * kKeysPerFrame);
}

// The naive design: one implicit transaction per set. Once with SQLite's
// defaults (rollback journal, synchronous=FULL), once in WAL/NORMAL.
void autocommitPerSet(benchmark::State& state, const char* name, const char* setup) {
    sqlite3* db = nullptr;
    sqlite3_open(freshFile(name).c_str(), &db);
    sqlite3_exec(db, setup, nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE store(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value "
                 "NOT NULL)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO store(key, kind, value) VALUES(?1, 'int', ?2) ON "
                       "CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                       -1, &upsert, nullptr);
    const auto views = keyViews();
    int n = 0;
    for (auto _ : state) {
        const std::string_view key = views[static_cast<std::size_t>(n) % kKeysPerFrame];
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, ++n);
        if (sqlite3_step(upsert) != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        sqlite3_reset(upsert);
    }
    state.SetItemsProcessed(state.iterations());
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
void BM_AutocommitPerSet_SqliteDefaults(benchmark::State& state) {
    autocommitPerSet(state, "naive.db", "");
}
void BM_AutocommitPerSet_SqliteWal(benchmark::State& state) {
    autocommitPerSet(state, "naive-wal.db", "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
}

// The floor for a frame's commit: plain SQLite, its file opened and set up as
// the store's is (same open flags, pragmas and log size limit), one prepared
// BEGIN, the frame's rows through a prepared upsert, COMMIT. Its log starts
// over as the store's does, once it holds a round's pages, with the new log's
// first frame written at once; that housekeeping is the store's background
// work, so here it runs outside the timing.
class PlainWal {
public:
    explicit PlainWal(const fs::path& file) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
                          SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOFOLLOW;
        m_ok = sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr) == SQLITE_OK;
        const std::string setup =
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0; "
            "PRAGMA journal_size_limit=" +
            std::to_string(engine::SqliteStoreBackend::kLogSizeLimit) +
            "; CREATE TABLE store(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT "
            "NULL)";
        m_ok = m_ok && sqlite3_exec(m_db, setup.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        m_ok = m_ok && sqlite3_prepare_v3(m_db, "BEGIN IMMEDIATE", -1, SQLITE_PREPARE_PERSISTENT,
                                          &m_begin, nullptr) == SQLITE_OK;
        m_ok = m_ok && sqlite3_prepare_v3(m_db, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &m_commit,
                                          nullptr) == SQLITE_OK;
        m_ok = m_ok &&
               sqlite3_prepare_v3(m_db,
                                  "INSERT INTO store(key, kind, value) VALUES(?1, ?2, ?3) ON "
                                  "CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = "
                                  "excluded.value",
                                  -1, SQLITE_PREPARE_PERSISTENT, &m_upsert, nullptr) == SQLITE_OK;
        sqlite3_wal_hook(
            m_db,
            [](void* pages, sqlite3*, const char*, int n) {
                *static_cast<int*>(pages) = n;
                return SQLITE_OK;
            },
            &m_logPages);
    }
    ~PlainWal() {
        for (sqlite3_stmt* st : {m_begin, m_commit, m_upsert}) {
            sqlite3_finalize(st);
        }
        sqlite3_close(m_db);
    }
    PlainWal(const PlainWal&) = delete;
    PlainWal& operator=(const PlainWal&) = delete;

    bool ok() const { return m_ok; }
    const char* error() const { return m_db ? sqlite3_errmsg(m_db) : "cannot open"; }

    // The timed part: frame n's rows, as setFrame() sets them in the store.
    bool commitFrame(int n) {
        bool ok = stepReset(m_begin);
        for (int k = 0; k < kKeysPerFrame && ok; ++k) {
            sqlite3_bind_text(m_upsert, 1, kFrameKeys[k], -1, SQLITE_STATIC);
            sqlite3_bind_text(m_upsert, 2, "int", 3, SQLITE_STATIC);
            sqlite3_bind_int(m_upsert, 3, n + k);
            ok = stepReset(m_upsert);
        }
        return ok && stepReset(m_commit);
    }
    bool logWantsRestart() const {
        return m_logPages >= engine::SqliteStoreTuning{}.checkpointPages;
    }
    bool restartLog() {
        m_logPages = 0;
        return sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr,
                                         nullptr) == SQLITE_OK &&
               sqlite3_exec(m_db, "PRAGMA user_version = 0", nullptr, nullptr, nullptr) ==
                   SQLITE_OK;
    }

private:
    static bool stepReset(sqlite3_stmt* st) {
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE;
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    int m_logPages = 0;
    bool m_ok = false;
};

void BM_FrameTransaction_SqliteWal(benchmark::State& state) {
    PlainWal plain(freshFile("frames-plain.db"));
    if (!plain.ok()) {
        state.SkipWithError(plain.error());
        return;
    }
    int n = 0;
    for (auto _ : state) {
        if (!plain.commitFrame(++n)) {
            state.SkipWithError(plain.error());
            break;
        }
        if (plain.logWantsRestart()) {
            state.PauseTiming();
            plain.restartLog();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * kKeysPerFrame);
}

BENCHMARK_TEMPLATE(BM_Get_Store, IntKind);
BENCHMARK_TEMPLATE(BM_Get_Map, IntKind);
BENCHMARK_TEMPLATE(BM_Get_Store, FloatKind);
BENCHMARK_TEMPLATE(BM_Get_Map, FloatKind);
BENCHMARK_TEMPLATE(BM_Get_Store, TextKind);
BENCHMARK_TEMPLATE(BM_Get_Map, TextKind);
BENCHMARK_TEMPLATE(BM_Set_Store, IntKind);
BENCHMARK_TEMPLATE(BM_Set_Map, IntKind);
BENCHMARK_TEMPLATE(BM_Set_Store, FloatKind);
BENCHMARK_TEMPLATE(BM_Set_Map, FloatKind);
BENCHMARK_TEMPLATE(BM_Set_Store, TextKind);
BENCHMARK_TEMPLATE(BM_Set_Map, TextKind);
// The ratio of these two is a goal, and a disk shared with other work makes a
// single run of each wander: repetitions in random order, and their medians.
BENCHMARK(BM_FrameCommit_Sqlite)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameTransaction_SqliteWal)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AutocommitPerSet_SqliteDefaults)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_AutocommitPerSet_SqliteWal)->Unit(benchmark::kMicrosecond);

using CollectingReporter = RatioReporter;

double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    const std::size_t i =
        std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
    return v[i];
}

double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

struct FrameRun {
    std::vector<double> saved; // each commit() that reached the file, microseconds
    int heldTries = 0;         // commit() calls held back while the log started over
    int heldSpells = 0;        // runs of those: the rounds that closed the gate on us
    double heldMs = 0.0;       // time from the first held call of a spell to its end
    double totalMs = 0.0;
    std::uintmax_t largestLog = 0;
};

// Commits frames back to back until `frames` of them reached the file, timing
// each commit() on this thread. A held-back frame is retried at once (a game
// would carry it into its next frame).
FrameRun commitFrames(const fs::path& file, int frames) {
    FrameRun run;
    run.saved.reserve(static_cast<std::size_t>(frames));
    engine::SaveStore s(std::make_unique<engine::SqliteStoreBackend>(file));
    const fs::path wal = file.string() + "-wal";
    const auto begin = Clock::now();
    for (int n = 1; n <= frames; ++n) {
        setFrame(s, n);
        Clock::time_point heldSince{};
        for (;;) {
            const auto start = Clock::now();
            const bool ok = s.commit();
            const auto end = Clock::now();
            if (ok) {
                run.saved.push_back(micros(end - start));
                if (heldSince != Clock::time_point{}) {
                    run.heldMs += micros(start - heldSince) / 1000.0;
                }
                break;
            }
            if (heldSince == Clock::time_point{}) {
                heldSince = start;
                ++run.heldSpells;
            }
            ++run.heldTries;
        }
        if (n % 1000 == 0) {
            std::error_code ec;
            run.largestLog = std::max(run.largestLog, fs::file_size(wal, ec));
        }
    }
    run.totalMs = micros(Clock::now() - begin) / 1000.0;
    return run;
}

// The same frames through the plain transaction, each commit timed; its log's
// restarts fall between the timings.
std::vector<double> plainFrames(const fs::path& file, int frames) {
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(frames));
    PlainWal plain(file);
    for (int n = 1; n <= frames && plain.ok(); ++n) {
        const auto start = Clock::now();
        const bool ok = plain.commitFrame(n);
        times.push_back(micros(Clock::now() - start));
        if (!ok) {
            std::fprintf(stderr, "plain transaction failed: %s\n", plain.error());
            break;
        }
        if (plain.logWantsRestart()) {
            plain.restartLog();
        }
    }
    return times;
}

// Frames at a steady pace, each padded to `frameMicros` by spinning: how many
// commits a round of housekeeping holds back when the game leaves gaps.
struct PacedRun {
    std::vector<double> commits; // microseconds, every commit() call
    int held = 0;
};

PacedRun commitPaced(const fs::path& file, int frames, int frameMicros) {
    PacedRun run;
    engine::SaveStore s(std::make_unique<engine::SqliteStoreBackend>(file));
    for (int n = 1; n <= frames; ++n) {
        const auto frameStart = Clock::now();
        setFrame(s, n);
        const auto start = Clock::now();
        run.held += s.commit() ? 0 : 1;
        run.commits.push_back(micros(Clock::now() - start));
        while (Clock::now() - frameStart < std::chrono::microseconds(frameMicros)) {
        }
    }
    return run;
}

std::vector<double> timeOpens(const fs::path& file, int opens, std::size_t expectKeys) {
    std::vector<double> ms;
    for (int i = 0; i < opens; ++i) {
        const auto start = Clock::now();
        auto s =
            std::make_unique<engine::SaveStore>(std::make_unique<engine::SqliteStoreBackend>(file));
        ms.push_back(micros(Clock::now() - start) / 1000.0);
        if (!s->openReport().ok || s->size() != expectKeys) {
            std::fprintf(stderr, "open of %s went wrong: %s, %zu keys\n", file.c_str(),
                         s->openReport().message.c_str(), s->size());
        }
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    // Interleaved repetitions unless the command line says otherwise (a later
    // flag wins).
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    argc = count;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    engine::MemoryLogSink logLines;
    engine::ScopedLogSink scopedLog(logLines);

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& ns = reporter.ns;

    std::printf("\nmeasuring commit times and opening...\n");
    const FrameRun median = commitFrames(freshFile("median.db"), 5000);
    const FrameRun tail = commitFrames(freshFile("tail.db"), 100000);
    const std::vector<double> plainTail = plainFrames(freshFile("tail-plain.db"), 100000);
    const PacedRun paced = commitPaced(freshFile("paced.db"), 10000, 1000);

    const fs::path big = freshFile("big.db");
    {
        engine::SaveStore s(std::make_unique<engine::SqliteStoreBackend>(big));
        for (int i = 0; i < 10000; ++i) {
            const std::string key = "colony.chamber." + std::to_string(i);
            if (i % 3 == 0) {
                s.setInt(key, i);
            } else if (i % 3 == 1) {
                s.setFloat(key, static_cast<float>(i) * 0.25f);
            } else {
                s.setText(key, "stored text " + std::to_string(i));
            }
        }
        s.commit();
        s.quiet();
    }
    const std::vector<double> opens = timeOpens(big, 15, 10000);

    // A name, or the name with its suffix ("/repeats:9", "/min_time:2.000").
    auto timeOf = [&](const std::string& name) -> std::optional<double> {
        auto found = ns.lower_bound(name);
        if (found != ns.end() && (found->first == name || found->first.rfind(name + "/", 0) == 0)) {
            return found->second;
        }
        return std::nullopt;
    };
    auto ratio = [&](const char* what, const std::string& a, const std::string& b, double target) {
        const std::optional<double> ta = timeOf(a);
        const std::optional<double> tb = timeOf(b);
        if (!ta || !tb) {
            std::printf("ratio %-28s (not run)\n", what);
            return;
        }
        std::printf("ratio %-28s %5.2f  (%.1f ns vs %.1f ns; target <= %.1f)\n", what, *ta / *tb,
                    *ta, *tb, target);
    };
    std::printf("\n== save store figures ==\n");
    for (const char* op : {"Get", "Set"}) {
        for (const char* kind : {"Int", "Float", "Text"}) {
            std::string what = std::string(op) + kind + " store/map:";
            what[0] = static_cast<char>(what[0] - 'A' + 'a');
            const std::string store = "BM_" + std::string(op) + "_Store<" + kind + "Kind>";
            const std::string map = "BM_" + std::string(op) + "_Map<" + kind + "Kind>";
            ratio(what.c_str(), store, map, op[0] == 'G' ? 1.5 : 2.0);
        }
    }

    ratio("frame commit/plain WAL tx:", "BM_FrameCommit_Sqlite", "BM_FrameTransaction_SqliteWal",
          1.2);
    const double frameMedian = percentile(median.saved, 0.5);
    std::printf("frame commit, %d keys, median:      %7.1f us  (target <= 50 us; %zu frames)\n",
                kKeysPerFrame, frameMedian, median.saved.size());
    const double perKeyFrame = frameMedian / kKeysPerFrame;
    for (const auto& [name, label] :
         {std::pair<std::string, const char*>{"BM_AutocommitPerSet_SqliteDefaults",
                                              "autocommit, SQLite defaults"},
          {"BM_AutocommitPerSet_SqliteWal", "autocommit, WAL/NORMAL"}}) {
        auto found = ns.lower_bound(name); // names may carry a /min_time suffix
        if (found != ns.end() && found->first.rfind(name, 0) == 0) {
            const double perSet = found->second / 1000.0;
            std::printf("per changed key: frame %.2f us vs %s %.2f us: %.1fx faster%s\n",
                        perKeyFrame, label, perSet, perSet / perKeyFrame,
                        name == "BM_AutocommitPerSet_SqliteDefaults" ? " (target >= 20x)" : "");
        }
    }
    std::printf("100,000 committed frames back to back, each timed on the game thread:\n");
    auto tailLine = [](const char* what, const std::vector<double>& t) {
        std::printf("  %-28s p50 %6.1f us, p99 %6.1f us, p99.9 %7.1f us, max %8.1f us\n", what,
                    percentile(t, 0.5), percentile(t, 0.99), percentile(t, 0.999),
                    percentile(t, 1.0));
    };
    tailLine("store commit():", tail.saved);
    tailLine("plain WAL tx (restarts apart):", plainTail);
    std::printf("  store p99.9 target < 1000 us\n");
    std::printf("  the log started over %d times with a frame waiting: %.1f ms of %.0f ms held "
                "back (%.1f%%, %.2f ms a time); %d held-back calls, each returning at once\n",
                tail.heldSpells, tail.heldMs, tail.totalMs, 100.0 * tail.heldMs / tail.totalMs,
                tail.heldSpells ? tail.heldMs / tail.heldSpells : 0.0, tail.heldTries);
    std::printf("  largest log seen: %.1f MB\n", static_cast<double>(tail.largestLog) / 1e6);
    std::printf("10,000 frames paced at 1 ms: commit() p50 %.1f us, p99.9 %.1f us, max %.1f us; "
                "%d frames held back to the next one\n",
                percentile(paced.commits, 0.5), percentile(paced.commits, 0.999),
                percentile(paced.commits, 1.0), paced.held);
    std::printf("open a store of 10,000 keys: median %.2f ms, max %.2f ms  (target <= 20 ms; %zu "
                "opens)\n",
                percentile(opens, 0.5), percentile(opens, 1.0), opens.size());
    int errors = 0;
    for (const auto& line : logLines.lines) {
        errors += line.level == engine::LogLevel::Error ? 1 : 0;
    }
    std::printf("log: %zu lines, %d errors\n", logLines.lines.size(), errors);

    std::error_code ec;
    fs::remove_all(benchDir(), ec);
    benchmark::Shutdown();
    return 0;
}
