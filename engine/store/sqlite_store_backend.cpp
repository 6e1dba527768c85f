#include "engine/store/sqlite_store_backend.h"

#include "engine/clock.h"
#include "engine/log.h"

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(250);
// After a round could not start the log over, wait this long before trying
// again.
constexpr auto kRestartRetry = std::chrono::seconds(5);
constexpr int kShortLogPages = 32; // a round's pages once the disk was found full
constexpr int kMinRoundPages = 8;
// A round copies the log in PASSIVE steps while the game goes on, each taking
// what the game wrote during the one before, until a step has at most this
// many pages to copy; only what is left then is copied with the gate closed.
constexpr int kGatedPages = 32;
constexpr int kMaxPassiveSteps = 4;
// The gate closes just after a game commit, so that it is open again before
// the next one if the game leaves a gap; a game that commits no more within
// this time (paused) does not hold the round back any longer.
constexpr auto kQuietMomentWait = std::chrono::milliseconds(20);
// The free space is looked at again after this many new log pages (or a
// poll), so that a disk filling up meanwhile shortens the next round.
constexpr int kLookEveryPages = 32;
constexpr std::int64_t kPageBytes = 4096 + 24; // a log frame
// The background connection retries a lock every 50 us for up to 50 ms: the
// game's commits hold it for some 20 us, and SQLite's own busy timeout would
// sleep a whole millisecond first, with the game's commits held back meanwhile.
constexpr auto kCheckpointBusyPause = std::chrono::microseconds(50);
constexpr int kCheckpointBusyTries = 1000;
// The longest a commit waits for a round to open the gate before it tries
// anyway (a round takes a few milliseconds).
constexpr auto kGateWait = std::chrono::milliseconds(500);
constexpr int kOpenBusyMs = 200;
constexpr int kQuietBusyMs = 200;
constexpr int kSkippedRowsLogged = 10;
// How often a commit looks whether the save file is still where it was (a
// stat): a folder deleted during play is noticed within this time.
constexpr auto kMovedCheckPeriod = std::chrono::milliseconds(500);
constexpr int kOpenFlags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOFOLLOW;

constexpr const char* kCreateSql =
    "CREATE TABLE store(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL)";
constexpr const char* kSideSuffixes[] = {"", "-wal", "-shm", "-journal"};

fs::path withSuffix(const fs::path& file, const char* suffix) {
    fs::path p = file;
    p += suffix;
    return p;
}

bool pathExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// base, or base-1, base-2...: the first name that neither a database nor
// one of its side files has.
fs::path unusedName(const fs::path& base) {
    auto taken = [](const fs::path& p) {
        for (const char* suffix : kSideSuffixes) {
            if (pathExists(withSuffix(p, suffix))) {
                return true;
            }
        }
        return false;
    };
    fs::path name = base;
    for (int n = 1; taken(name); ++n) {
        // Appended, not "-" + text: GCC 12's -Wrestrict misfires on the
        // operator+ form in optimised builds.
        std::string suffix = "-";
        suffix += std::to_string(n);
        name = withSuffix(base, suffix.c_str());
    }
    return name;
}

std::string columnText(sqlite3_stmt* st, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(st, column)))
                : std::string();
}

// Steps a statement that returns no rows and makes it ready for the next
// use; on failure, says why.
bool stepOnce(sqlite3* db, sqlite3_stmt* st, std::string* why = nullptr) {
    const bool done = sqlite3_step(st) == SQLITE_DONE;
    if (!done && why) {
        *why = sqlite3_errmsg(db);
    }
    sqlite3_reset(st);
    return done;
}

class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int prepare(sqlite3* db, const char* sql, unsigned flags = 0) {
        finalize();
        return sqlite3_prepare_v3(db, sql, -1, flags, &m_stmt, nullptr);
    }
    void finalize() {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

int retrySoon(void*, int tries) {
    if (tries >= kCheckpointBusyTries) {
        return 0;
    }
    std::this_thread::sleep_for(kCheckpointBusyPause);
    return 1;
}

// The first frame written to an emptied log syncs the log's header, on
// whichever thread writes it. Rewriting user_version as it stands writes that
// frame here, so that the game's next commit only appends.
int startLogOver(sqlite3* db) {
    int version = 0;
    auto readVersion = [](void* out, int, char** values, char**) {
        *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : 0;
        return 0;
    };
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    rc = sqlite3_exec(db, "PRAGMA user_version", readVersion, &version, nullptr);
    if (rc == SQLITE_OK) {
        const std::string rewrite = "PRAGMA user_version = " + std::to_string(version);
        rc = sqlite3_exec(db, rewrite.c_str(), nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return rc;
}

// Checkpoints the log on its own connection and thread so that the game's
// commits never wait for one.
//
// A round copies the log into the file (PASSIVE: no locks the game needs) and
// then starts the log over. Left alone, SQLite starts the log over in the
// first writer that finds it fully copied, which is the game, and with a sync
// of the log's header: a stall. And a game committing without pause never
// finds it fully copied, so the log would grow without bound. So the round
// closes a gate, copies the last frames, writes the new log's first frame
// itself, and opens the gate again: a few milliseconds, two or three syncs.
// A game commit that meets the closed gate waits for it to open and then goes
// out in its own frame: holding it for the next frame would leave two frames
// to lose to a kill.
class Checkpointer {
public:
    static std::unique_ptr<Checkpointer>
    start(const fs::path& file, const SqliteStoreTuning& tuning, std::string& error) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | kOpenFlags, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_handler(db, retrySoon, nullptr);
            // The restart writes through this connection: it needs the same
            // durability and log size limit as the game's. And a fresh
            // connection finds the log only once it has read the file.
            const std::string setup = "PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=" +
                                      std::to_string(SqliteStoreBackend::kLogSizeLimit) +
                                      "; SELECT count(*) FROM sqlite_schema";
            rc = sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK) {
            error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close_v2(db);
            return nullptr;
        }
        fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
        return std::unique_ptr<Checkpointer>(new Checkpointer(db, tuning, std::move(folder)));
    }

    ~Checkpointer() {
        {
            std::lock_guard lock(m_wakeMutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_committed.notify_all();
        m_thread.join();
        sqlite3_close_v2(m_db);
    }

    // Game thread, after each commit: the log now holds this many pages.
    void noteLogPages(int pages) {
        if (m_logPages.exchange(pages, std::memory_order_relaxed) > pages) {
            // The commit started the log over itself (a step had copied it
            // all): the counts of the old log no longer apply.
            m_checkpointedTo.store(0, std::memory_order_relaxed);
            m_lookedAt.store(0, std::memory_order_relaxed);
        }
        // Sequentially consistent with awaitQuietMoment(): either it sees this
        // count, or this sees it waiting.
        m_commits.fetch_add(1);
        if (m_awaitingCommit.load()) {
            std::lock_guard lock(m_wakeMutex);
            m_committed.notify_one();
        }
        if (freshPages() >= roundPages() || pagesSinceLook() >= kLookEveryPages) {
            m_wake.notify_one();
        }
    }
    void noteLogStartedOver() {
        m_logPages.store(0, std::memory_order_relaxed);
        m_lookedAt.store(0, std::memory_order_relaxed);
        m_checkpointedTo.store(0, std::memory_order_relaxed);
    }

    // After the disk was found full: rounds come after a few pages and cut
    // the log to nothing, so that it never holds more than a little space.
    void keepLogShort() {
        m_short.store(true, std::memory_order_relaxed);
        m_wake.notify_one();
    }

    // Held while a round runs, so that quiet() can run its own.
    std::mutex& exclusive() { return m_exclusive; }

    bool gateClosed() const { return m_gateClosed.load(std::memory_order_acquire); }
    // Game thread: waits until the round opens the gate, at most `limit`.
    bool waitForGate(std::chrono::milliseconds limit) {
        std::unique_lock lock(m_gateMutex);
        return m_gateOpened.wait_for(lock, limit, [this] { return !gateClosed(); });
    }

    // The background thread may not log (sinks are not thread-safe); the game
    // thread collects its complaint here.
    std::optional<std::string> takeError() {
        if (!m_hasError.load(std::memory_order_relaxed)) {
            return std::nullopt;
        }
        std::lock_guard lock(m_errorMutex);
        m_hasError = false;
        return std::move(m_error);
    }

private:
    Checkpointer(sqlite3* db, const SqliteStoreTuning& tuning, fs::path folder)
        : m_db(db), m_tuning(tuning), m_budgetPages(tuning.checkpointPages),
          m_folder(std::move(folder)), m_thread([this] { run(); }) {
        lookAtFreeSpace();
    }

    int roundPages() const {
        const int budget = m_budgetPages.load(std::memory_order_relaxed);
        const int pages = std::min(m_tuning.checkpointPages, budget);
        return m_short.load(std::memory_order_relaxed) ? std::min(pages, kShortLogPages) : pages;
    }
    bool tight() const {
        return m_short.load(std::memory_order_relaxed) ||
               m_budgetPages.load(std::memory_order_relaxed) < m_tuning.checkpointPages;
    }

    // How many pages the log may grow by before a round: a quarter of the
    // free space, so that the round's checkpoint still has room to copy them.
    int pagesSinceLook() const {
        const int pages = m_logPages.load(std::memory_order_relaxed);
        const int looked = m_lookedAt.load(std::memory_order_relaxed);
        return pages >= looked ? pages - looked : pages;
    }

    void lookAtFreeSpace() {
        m_lookedAt.store(m_logPages.load(std::memory_order_relaxed), std::memory_order_relaxed);
        std::optional<std::int64_t> free;
        if (m_tuning.freeSpace) {
            free = m_tuning.freeSpace();
        } else {
            struct statvfs fsInfo {};
            if (::statvfs(m_folder.c_str(), &fsInfo) == 0) {
                free = static_cast<std::int64_t>(fsInfo.f_bavail) *
                       static_cast<std::int64_t>(fsInfo.f_frsize);
            }
        }
        const std::int64_t pages =
            free ? std::max<std::int64_t>(*free / 4 / kPageBytes, kMinRoundPages)
                 : m_tuning.checkpointPages;
        m_budgetPages.store(
            static_cast<int>(std::min<std::int64_t>(pages, m_tuning.checkpointPages)),
            std::memory_order_relaxed);
    }

    int freshPages() const {
        const int pages = m_logPages.load(std::memory_order_relaxed);
        const int done = m_checkpointedTo.load(std::memory_order_relaxed);
        return pages >= done ? pages - done : pages; // smaller: the log was started over
    }

    void run() {
        auto last = std::chrono::steady_clock::now();
        for (;;) {
            {
                std::unique_lock lock(m_wakeMutex);
                m_wake.wait_for(lock, kPollInterval, [this] {
                    return m_stop || freshPages() >= roundPages() ||
                           pagesSinceLook() >= kLookEveryPages;
                });
                if (m_stop) {
                    return;
                }
            }
            const int fresh = freshPages();
            const auto now = std::chrono::steady_clock::now();
            lookAtFreeSpace();
            if (fresh >= roundPages() || (fresh > 0 && now - last >= m_tuning.checkpointPeriod)) {
                round();
                last = std::chrono::steady_clock::now();
            }
        }
    }

    void setGate(bool closed) {
        {
            std::lock_guard lock(m_gateMutex);
            m_gateClosed.store(closed, std::memory_order_release);
        }
        if (!closed) {
            m_gateOpened.notify_all();
        }
    }

    // Waits until a game commit ends (or the game seems to have stopped).
    void awaitQuietMoment() {
        std::unique_lock lock(m_wakeMutex);
        const unsigned seen = m_commits.load();
        m_awaitingCommit.store(true);
        m_committed.wait_for(lock, kQuietMomentWait,
                             [&] { return m_stop || m_commits.load() != seen; });
        m_awaitingCommit.store(false);
    }

    void round() {
        std::lock_guard guard(m_exclusive);
        lookAtFreeSpace();
        int rc = SQLITE_OK;
        int previousDone = 0;
        for (int step = 0; step < kMaxPassiveSteps; ++step) {
            int logPages = 0;
            int donePages = 0;
            rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages,
                                           &donePages);
            if (rc != SQLITE_OK) {
                break;
            }
            m_checkpointedTo.store(donePages, std::memory_order_relaxed);
            // Smaller than before: the game's own commit started the log over.
            const int copied = donePages >= previousDone ? donePages - previousDone : donePages;
            previousDone = donePages;
            if (copied <= kGatedPages) {
                break;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (rc == SQLITE_OK && now >= m_nextRestart) {
            awaitQuietMoment();
            setGate(true);
            // RESTART waits (busy handler) for a commit already under way and
            // for readers, so that the write below starts the log over.
            const int mode = tight() ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_RESTART;
            rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, mode, nullptr, nullptr);
            if (rc == SQLITE_OK) {
                rc = startLogOver(m_db);
            }
            if (rc == SQLITE_OK) {
                noteLogStartedOver();
            }
            setGate(false);
            if (rc != SQLITE_OK) {
                // Likely a reader (a tool) in the way: the gate is costly
                // while it waits, so leave the log to grow for a while.
                m_nextRestart = now + kRestartRetry;
            }
        }
        // A full disk is the game's commits' to report, once.
        if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_FULL) {
            std::lock_guard lock(m_errorMutex);
            m_error = sqlite3_errmsg(m_db);
            m_hasError = true;
        }
    }

    sqlite3* m_db;
    const SqliteStoreTuning m_tuning;
    std::chrono::steady_clock::time_point m_nextRestart{};
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::condition_variable m_committed; // a game commit ended, while m_awaitingCommit
    std::atomic<unsigned> m_commits{0};
    std::atomic<bool> m_awaitingCommit{false};
    bool m_stop = false;
    std::atomic<int> m_logPages{0};
    std::atomic<int> m_checkpointedTo{0};
    std::mutex m_exclusive;
    std::mutex m_errorMutex;
    std::string m_error;
    std::atomic<bool> m_hasError{false};
    std::atomic<bool> m_gateClosed{false};
    std::atomic<bool> m_short{false};
    std::atomic<int> m_budgetPages{0};
    std::atomic<int> m_lookedAt{0}; // log pages when the free space was last looked at
    fs::path m_folder;
    std::mutex m_gateMutex;
    std::condition_variable m_gateOpened;
    std::thread m_thread; // last: starts once everything above exists
};

// The game's connection meets a lock: while a round has the gate closed, wait
// for it (the round holds the lock for a few milliseconds); any other holder
// (a tool) fails the commit at once and the next frame retries.
int waitForRound(void* checkpointer, int tries) {
    constexpr int kGateTries = 20;
    auto* c = static_cast<Checkpointer*>(checkpointer);
    if (!c || tries >= kGateTries) {
        return 0;
    }
    if (c->gateClosed()) {
        c->waitForGate(std::chrono::milliseconds(50));
        return 1;
    }
    // The round may open the gate just before it lets go of the lock.
    if (tries == 0) {
        std::this_thread::sleep_for(kCheckpointBusyPause);
        return 1;
    }
    return 0;
}

int onLogCommitted(void* checkpointer, sqlite3*, const char*, int pages) {
    static_cast<Checkpointer*>(checkpointer)->noteLogPages(pages);
    return SQLITE_OK;
}

enum class Outcome { Ok, Empty, Damaged, Unavailable };

struct Probe {
    Outcome outcome;
    std::string reason;
};

// Only SQLite's own verdict makes a save damaged. Anything else that stops us
// reading it (a lock, permissions, a log we may not open, a failing disk) says
// nothing about its contents: it is left as it is.
Probe failure(int rc, std::string reason) {
    const int primary = rc & 0xff;
    const bool damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    return {damaged ? Outcome::Damaged : Outcome::Unavailable, std::move(reason)};
}

// Links in the save folder are not followed: the save and its side files are
// ours, and a link could point the game's writes anywhere.
std::optional<std::string> linkedSideFile(const fs::path& file) {
    for (const char* suffix : kSideSuffixes) {
        std::error_code ec;
        const fs::path p = withSuffix(file, suffix);
        if (fs::is_symlink(fs::symlink_status(p, ec))) {
            return p.filename().string() + " is a symbolic link";
        }
    }
    return std::nullopt;
}

// A file SQLite would take for an empty database (shorter than its header)
// would be overwritten by a new save; one that does not start with SQLite's
// header is not a save at all. Either is damaged, and kept.
std::optional<std::string> notADatabase(const fs::path& file) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(file, ec))) {
        return "a folder is in its place";
    }
    std::FILE* in = std::fopen(file.c_str(), "rbe");
    if (!in) {
        return std::nullopt; // SQLite's open says why
    }
    static constexpr char kMagic[] = "SQLite format 3"; // and its terminating zero
    char head[sizeof kMagic] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, in);
    std::fclose(in);
    if (got == 0) {
        return std::nullopt; // an empty file: nothing to lose
    }
    if (got < sizeof head || std::memcmp(head, kMagic, sizeof head) != 0) {
        return "it is not a save database (" + std::to_string(got) +
               (got < sizeof head ? " bytes)" : "+ bytes without the header)");
    }
    return std::nullopt;
}

} // namespace

struct SqliteStoreBackend::Impl {
    fs::path file;
    SqliteStoreTuning tuning;
    sqlite3* db = nullptr;
    Statement begin;
    Statement commitTx;
    Statement rollback;
    Statement upsert;
    Statement erase;
    std::string unusable; // why the save is not written (left as it was found)
    std::chrono::steady_clock::time_point nextMovedCheck{};
    bool vanished = false;       // the file is gone and could not be started again yet
    bool lostEverything = false; // a new file was started: everything is to be written
    std::string lastError;
    std::unique_ptr<Checkpointer> checkpointer;

    Impl(fs::path f, const SqliteStoreTuning& t) : file(std::move(f)), tuning(t) {}
    ~Impl() { close(); }

    void close() {
        checkpointer.reset();
        for (Statement* st : {&begin, &commitTx, &rollback, &upsert, &erase}) {
            st->finalize();
        }
        sqlite3_close_v2(db);
        db = nullptr;
    }

    std::string error() const { return db ? sqlite3_errmsg(db) : "no database"; }

    StoreOpenReport load(StoreMap& into);
    Probe openExisting(StoreMap& into);
    Probe checkSchema();
    Probe readRows(StoreMap& into);
    bool configure(std::string& error);
    bool createSchema(std::string& error);
    bool createNew(std::string& error);
    bool finishOpen(std::string& error);
    bool readOnlyLoad(StoreMap& into);
    int stepRc(sqlite3_stmt* st) {
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc;
    }
    int write(const std::vector<StoreChange>& changes);
    bool makeRoom();
    bool checkFileStillThere(bool now);
    std::optional<fs::path> moveAside(std::string& error);
    std::optional<fs::path> copyAside(std::string_view suffix, std::string& error);
};

Probe SqliteStoreBackend::Impl::openExisting(StoreMap& into) {
    if (std::optional<std::string> link = linkedSideFile(file)) {
        return {Outcome::Unavailable, *link + " (not followed)"};
    }
    if (std::optional<std::string> notDb = notADatabase(file)) {
        return {Outcome::Damaged, *notDb};
    }
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | kOpenFlags, nullptr);
    if (rc != SQLITE_OK) {
        return failure(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        return {Outcome::Unavailable, "it may not be written"};
    }
    // Closing the last connection checkpoints into the file; a file we may
    // set aside must keep its bytes.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, kOpenBusyMs);

    {
        // Scoped: an unfinished statement holds a read transaction, and the
        // journal mode cannot change inside one.
        Statement check;
        int step = check.prepare(db, "PRAGMA quick_check");
        if (step == SQLITE_OK) {
            step = sqlite3_step(check.get());
        }
        if (step != SQLITE_ROW) {
            return failure(step, error());
        }
        const std::string verdict = columnText(check.get(), 0);
        if (verdict != "ok") {
            return {Outcome::Damaged, "failed the integrity check: " + verdict};
        }
    }
    Probe schema = checkSchema();
    if (schema.outcome == Outcome::Empty) {
        std::string why;
        if (!configure(why) || !createSchema(why)) {
            return {Outcome::Unavailable, why};
        }
    } else if (schema.outcome != Outcome::Ok) {
        return schema;
    } else {
        std::string why;
        if (!configure(why)) {
            // A read-only folder still lets us play from what we read; the
            // commits will fail and say so.
            logWarning("save store: " + why);
        }
    }
    Probe rows = readRows(into);
    if (rows.outcome == Outcome::Ok) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    }
    return rows;
}

Probe SqliteStoreBackend::Impl::checkSchema() {
    Statement objects;
    // Tools may add indexes, views or triggers beside the table: the table is
    // the interface. Another table means the file is something else.
    int rc = objects.prepare(db, "SELECT type, name FROM sqlite_schema "
                                 "WHERE substr(name, 1, 7) <> 'sqlite_' AND type = 'table'");
    if (rc != SQLITE_OK) {
        return failure(rc, error());
    }
    int count = 0; // tables
    bool hasStore = false;
    while ((rc = sqlite3_step(objects.get())) == SQLITE_ROW) {
        ++count;
        hasStore = hasStore || (columnText(objects.get(), 0) == "table" &&
                                columnText(objects.get(), 1) == "store");
    }
    if (rc != SQLITE_DONE) {
        return failure(rc, error());
    }
    if (count == 0) {
        return {Outcome::Empty, {}};
    }
    if (count != 1 || !hasStore) {
        return {Outcome::Damaged, "it holds other tables than the save's"};
    }

    struct Column {
        const char* name;
        const char* type;
        bool primaryKey;
    };
    static constexpr Column kColumns[] = {
        {"key", "TEXT", true}, {"kind", "TEXT", false}, {"value", "", false}};
    Statement info;
    rc = info.prepare(db, "PRAGMA table_info(store)");
    if (rc != SQLITE_OK) {
        return failure(rc, error());
    }
    std::size_t n = 0;
    bool matches = true;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
        if (n >= std::size(kColumns)) {
            matches = false;
            break;
        }
        const Column& want = kColumns[n++];
        matches = matches && columnText(info.get(), 1) == want.name &&
                  strcasecmp(columnText(info.get(), 2).c_str(), want.type) == 0 &&
                  sqlite3_column_int(info.get(), 3) == 1 &&
                  (sqlite3_column_int(info.get(), 5) != 0) == want.primaryKey;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        return failure(rc, error());
    }
    if (!matches || n != std::size(kColumns)) {
        return {Outcome::Damaged, "its store table has other columns than the save's"};
    }
    return {Outcome::Ok, {}};
}

Probe SqliteStoreBackend::Impl::readRows(StoreMap& into) {
    Statement rows;
    int rc = rows.prepare(db, "SELECT key, kind, value FROM store");
    if (rc != SQLITE_OK) {
        return failure(rc, error());
    }
    int skipped = 0;
    auto skip = [&](const std::string& key, std::string_view why) {
        if (++skipped <= kSkippedRowsLogged) {
            logWarning("save store: skipped the stored key '" + key.substr(0, 80) +
                       "': " + std::string(why));
        }
    };
    sqlite3_stmt* st = rows.get();
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // Types first: reading a column as text converts it in place.
        const bool textual =
            sqlite3_column_type(st, 0) == SQLITE_TEXT && sqlite3_column_type(st, 1) == SQLITE_TEXT;
        const int type = sqlite3_column_type(st, 2);
        std::string key = columnText(st, 0);
        if (!textual) {
            skip(key, "key or kind is not text");
            continue;
        }
        const std::string kind = columnText(st, 1);
        if (kind == "int" && type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v < std::numeric_limits<std::int32_t>::min() ||
                v > std::numeric_limits<std::int32_t>::max()) {
                skip(key, "int out of range");
                continue;
            }
            into.insert_or_assign(std::move(key), StoreValue::ofInt(static_cast<std::int32_t>(v)));
        } else if (kind == "float" && type == SQLITE_FLOAT) {
            const double v = sqlite3_column_double(st, 2);
            if (std::isfinite(v) && std::fabs(v) > FLT_MAX) {
                skip(key, "float out of range");
                continue;
            }
            into.insert_or_assign(std::move(key), StoreValue::ofFloat(static_cast<float>(v)));
        } else if (kind == "text" && type == SQLITE_TEXT) {
            into.insert_or_assign(std::move(key), StoreValue::ofText(columnText(st, 2)));
        } else {
            skip(key, "kind '" + kind.substr(0, 20) + "' does not match its value");
        }
    }
    if (rc != SQLITE_DONE) {
        into.clear();
        return failure(rc, error());
    }
    if (skipped > kSkippedRowsLogged) {
        logWarning("save store: skipped " + std::to_string(skipped) + " stored keys in all");
    }
    return {Outcome::Ok, {}};
}

bool SqliteStoreBackend::Impl::configure(std::string& why) {
    std::string mode;
    auto readMode = [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) = values[0] ? values[0] : "";
        return 0;
    };
    const std::string sizeLimit =
        "PRAGMA journal_size_limit=" + std::to_string(SqliteStoreBackend::kLogSizeLimit);
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", readMode, &mode, nullptr) != SQLITE_OK ||
        mode != "wal") {
        why = "cannot switch the save to WAL mode: " + (mode.empty() ? error() : "got " + mode);
        return false;
    }
    if (sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, sizeLimit.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        why = "cannot configure the save: " + error();
        return false;
    }
    return true;
}

bool SqliteStoreBackend::Impl::createSchema(std::string& why) {
    const std::string sql = std::string("BEGIN IMMEDIATE; ") + kCreateSql + "; COMMIT";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        why = "cannot create the save's table: " + error();
        if (!sqlite3_get_autocommit(db)) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return false;
    }
    return true;
}

bool SqliteStoreBackend::Impl::createNew(std::string& why) {
    const int rc = sqlite3_open_v2(
        file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kOpenFlags, nullptr);
    if (rc != SQLITE_OK) {
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return false;
    }
    return configure(why) && createSchema(why);
}

bool SqliteStoreBackend::Impl::finishOpen(std::string& why) {
    const struct {
        Statement* statement;
        const char* sql;
    } statements[] = {
        {&begin, "BEGIN IMMEDIATE"},
        {&commitTx, "COMMIT"},
        {&rollback, "ROLLBACK"},
        {&upsert, "INSERT INTO store(key, kind, value) VALUES(?1, ?2, ?3) "
                  "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&erase, "DELETE FROM store WHERE key = ?1"},
    };
    for (const auto& s : statements) {
        if (s.statement->prepare(db, s.sql, SQLITE_PREPARE_PERSISTENT) != SQLITE_OK) {
            why = "cannot prepare the save's statements: " + error();
            return false;
        }
    }
    std::string checkpointError;
    checkpointer = Checkpointer::start(file, tuning, checkpointError);
    sqlite3_busy_handler(db, waitForRound, checkpointer.get());
    if (checkpointer) {
        sqlite3_wal_hook(db, onLogCommitted, checkpointer.get());
    } else {
        logWarning("save store: no background checkpoints (" + checkpointError +
                   "); the log is trimmed at pause and quit only");
    }
    return true;
}

bool SqliteStoreBackend::Impl::readOnlyLoad(StoreMap& into) {
    if (linkedSideFile(file)) {
        return false;
    }
    auto read = [&](const std::string& name, int flags) {
        bool ok = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | kOpenFlags | flags,
                                  nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            ok = checkSchema().outcome == Outcome::Ok && readRows(into).outcome == Outcome::Ok;
        }
        close();
        if (!ok) {
            into.clear();
        }
        return ok;
    };
    if (read(file.string(), 0)) {
        return true;
    }
    // Without a log that holds anything, the file alone is the whole save, and
    // it can be read without the shared memory a log needs (a read-only folder
    // where none was left).
    std::error_code ec;
    const auto logBytes = fs::file_size(withSuffix(file, "-wal"), ec);
    if (!ec && logBytes > 0) {
        return false;
    }
    char* uri = sqlite3_mprintf("file:%s?immutable=1", file.c_str());
    const bool ok = uri && read(uri, SQLITE_OPEN_URI);
    sqlite3_free(uri);
    return ok;
}

std::optional<fs::path> SqliteStoreBackend::Impl::moveAside(std::string& why) {
    const LocalDateTime t = SystemClock().now();
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, ".corrupt-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    const fs::path target = unusedName(withSuffix(file, stamp));
    for (const char* suffix : kSideSuffixes) {
        const fs::path from = withSuffix(file, suffix);
        if (!pathExists(from)) {
            continue;
        }
        std::error_code ec;
        fs::rename(from, withSuffix(target, suffix), ec);
        if (ec) {
            why = "cannot rename " + from.string() + ": " + ec.message();
            return std::nullopt;
        }
    }
    return target;
}

std::optional<fs::path> SqliteStoreBackend::Impl::copyAside(std::string_view suffix,
                                                            std::string& why) {
    if (!db) {
        why = "no save file is open";
        return std::nullopt;
    }
    const fs::path target = unusedName(withSuffix(file, std::string(suffix).c_str()));
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(target.c_str(), &copy,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kOpenFlags, nullptr);
    if (rc == SQLITE_OK) {
        // One read transaction of the game's connection: the file and the
        // frames still in the log, as the game sees them.
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db, "main");
        if (!backup) {
            rc = sqlite3_errcode(copy);
        } else {
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finished : rc;
        }
    }
    if (rc == SQLITE_OK) {
        // The copied pages say WAL, as the save's do; a copy that is only kept
        // is better off as one file without a log beside it.
        rc = sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        why = "cannot copy the save to " + target.string() + ": " +
              (copy ? sqlite3_errmsg(copy) : sqlite3_errstr(rc));
    }
    sqlite3_close_v2(copy);
    if (rc != SQLITE_OK) {
        for (const char* side : kSideSuffixes) {
            std::error_code ec;
            fs::remove(withSuffix(target, side), ec);
        }
        return std::nullopt;
    }
    return target;
}

StoreOpenReport SqliteStoreBackend::Impl::load(StoreMap& into) {
    StoreOpenReport report;
    close();
    into.clear();

    const fs::path folder = file.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            report.message =
                "Cannot create the save folder " + folder.string() + ": " + ec.message();
            return report;
        }
    }

    std::string damage;
    if (pathExists(file)) {
        const Probe probe = openExisting(into);
        std::string why;
        if (probe.outcome == Outcome::Ok) {
            if (!finishOpen(why)) {
                close();
                into.clear();
                report.message = "Cannot use the save file " + file.string() + ": " + why;
                return report;
            }
            report.ok = true;
            return report;
        }
        close();
        into.clear();
        if (probe.outcome == Outcome::Unavailable) {
            // Left exactly as it is; the game plays on from what could be read.
            unusable = "the save file cannot be used: " + probe.reason;
            report.readOnly = readOnlyLoad(into);
            report.message = "Your save cannot be " +
                             std::string(report.readOnly ? "written" : "read") + " (" +
                             probe.reason + "). It is left as it is" +
                             (report.readOnly ? "; this game goes on from it but is not saved."
                                              : "; this game is not saved.");
            return report;
        }
        damage = probe.reason;
        const std::optional<fs::path> aside = moveAside(why);
        if (!aside) {
            report.message = "The save file " + file.string() + " is damaged (" + damage +
                             ") and cannot be set aside: " + why;
            return report;
        }
        report.movedAside = true;
        report.movedTo = *aside;
    } else {
        // A log or journal without its database would be replayed into the
        // new one; keep it, out of the way.
        bool orphans = false;
        for (const char* suffix : kSideSuffixes) {
            orphans = orphans || pathExists(withSuffix(file, suffix));
        }
        std::string why;
        if (orphans) {
            const std::optional<fs::path> aside = moveAside(why);
            if (!aside) {
                report.message = "Cannot start a new save: " + why;
                return report;
            }
            logWarning("save store: set aside a log without its save as " + aside->string());
        }
    }

    std::string why;
    if (!createNew(why) || !finishOpen(why)) {
        close();
        // Nothing of ours may be left half-written; nothing else was here.
        for (const char* suffix : kSideSuffixes) {
            std::error_code ec;
            fs::remove(withSuffix(file, suffix), ec);
        }
        report.message = "Cannot start a new save in " +
                         (folder.empty() ? std::string(".") : folder.string()) + ": " + why;
        return report;
    }
    report.ok = true;
    if (report.movedAside) {
        report.message = "Your save file was damaged (" + damage + "). It has been kept as " +
                         report.movedTo.filename().string() + " and a new save was started.";
    }
    return report;
}

SqliteStoreBackend::SqliteStoreBackend(fs::path file, SqliteStoreTuning tuning)
    : m_impl(std::make_unique<Impl>(std::move(file), tuning)) {}

SqliteStoreBackend::~SqliteStoreBackend() = default;

const fs::path& SqliteStoreBackend::file() const {
    return m_impl->file;
}

StoreOpenReport SqliteStoreBackend::load(StoreMap& into) {
    return m_impl->load(into);
}

int SqliteStoreBackend::Impl::write(const std::vector<StoreChange>& changes) {
    auto fail = [this](int rc) {
        lastError = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db)) {
            stepOnce(db, rollback.get());
        }
        return rc == SQLITE_OK ? SQLITE_ERROR : rc;
    };
    int rc = stepRc(begin.get());
    if (rc != SQLITE_DONE) {
        return fail(rc);
    }
    for (const StoreChange& change : changes) {
        sqlite3_stmt* st = change.value ? upsert.get() : erase.get();
        sqlite3_bind_text(st, 1, change.key.data(), static_cast<int>(change.key.size()),
                          SQLITE_STATIC);
        if (change.value) {
            const StoreValue& v = *change.value;
            const std::string_view kind = storeKindName(v.kind);
            sqlite3_bind_text(st, 2, kind.data(), static_cast<int>(kind.size()), SQLITE_STATIC);
            switch (v.kind) {
            case StoreKind::Int:
                sqlite3_bind_int(st, 3, v.i);
                break;
            case StoreKind::Float:
                sqlite3_bind_double(st, 3, v.f);
                break;
            case StoreKind::Text:
                sqlite3_bind_text(st, 3, v.text.data(), static_cast<int>(v.text.size()),
                                  SQLITE_STATIC);
                break;
            }
        }
        if ((rc = stepRc(st)) != SQLITE_DONE) {
            return fail(rc);
        }
    }
    if ((rc = stepRc(commitTx.get())) != SQLITE_DONE) {
        return fail(rc);
    }
    return SQLITE_OK;
}

// The disk is full: the log is what can give space back. Copy it into the
// file and cut it to nothing, and from now on keep it short, so that it never
// again grows into the last free space.
bool SqliteStoreBackend::Impl::makeRoom() {
    std::unique_lock<std::mutex> background;
    if (checkpointer) {
        background = std::unique_lock(checkpointer->exclusive(), std::try_to_lock);
        if (!background) {
            return false; // a round is under way and will do the same
        }
        checkpointer->keepLogShort();
    }
    const int rc =
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc == SQLITE_OK && checkpointer) {
        checkpointer->noteLogStartedOver();
    }
    return rc == SQLITE_OK;
}

// The folder or the file was deleted under us (or replaced): what we write
// goes nowhere. A new file is started; the store writes everything again.
bool SqliteStoreBackend::Impl::checkFileStillThere(bool now) {
    const auto t = std::chrono::steady_clock::now();
    if (!now && t < nextMovedCheck) {
        return !vanished;
    }
    nextMovedCheck = t + kMovedCheckPeriod;
    // Only a file known to be gone counts: a look that fails says nothing.
    int moved = 0;
    if (db &&
        (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved)) {
        return true;
    }
    if (db) {
        logWarning("save store: the save file " + file.string() +
                   " is gone; starting it again from what the game holds");
    }
    close();
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::string why;
    const bool taken = pathExists(file);
    if (!ec && !taken) {
        // Side files of the file that is gone; the new one must not replay them.
        for (const char* suffix : kSideSuffixes) {
            std::error_code ignored;
            fs::remove(withSuffix(file, suffix), ignored);
        }
    }
    if (ec || taken || !createNew(why) || !finishOpen(why)) {
        close();
        lastError = "the save file is gone and cannot be started again: " +
                    (ec            ? ec.message()
                     : why.empty() ? "something else is in its place"
                                   : why);
        return false;
    }
    lostEverything = true;
    return true;
}

bool SqliteStoreBackend::commit(const std::vector<StoreChange>& changes) {
    Impl& s = *m_impl;
    if (s.vanished || s.db) {
        if (!s.checkFileStillThere(false)) {
            s.vanished = true;
            return false;
        }
        s.vanished = false;
        if (s.lostEverything) {
            s.lastError = "the save file was started again";
            return false; // the store hands over everything it holds
        }
    }
    if (!s.db) {
        s.lastError = s.unusable.empty() ? "no save file is open" : s.unusable;
        return false;
    }
    if (s.checkpointer) {
        if (std::optional<std::string> e = s.checkpointer->takeError()) {
            logWarning("save store: background checkpoint failed: " + *e);
        }
    }
    if (changes.empty()) {
        return true;
    }
    if (s.checkpointer && s.checkpointer->gateClosed()) {
        // A round is starting the log over: stand aside at once rather than
        // race it for the lock, which would leave it more of the log to copy
        // while the gate is closed.
        s.checkpointer->waitForGate(kGateWait);
    }
    int rc = s.write(changes);
    if ((rc & 0xff) == SQLITE_FULL && s.makeRoom()) {
        rc = s.write(changes);
    }
    return rc == SQLITE_OK;
}

bool SqliteStoreBackend::takeLostEverything() {
    return std::exchange(m_impl->lostEverything, false);
}

void SqliteStoreBackend::quiet() {
    Impl& s = *m_impl;
    if (s.db || s.vanished) {
        s.vanished = !s.checkFileStillThere(true);
    }
    if (!s.db) {
        return;
    }
    std::unique_lock<std::mutex> background;
    if (s.checkpointer) {
        background = std::unique_lock(s.checkpointer->exclusive());
    }
    sqlite3_busy_timeout(s.db, kQuietBusyMs);
    int rc = sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        rc = startLogOver(s.db); // here, rather than in the first commit after the pause
    }
    sqlite3_busy_handler(s.db, waitForRound, s.checkpointer.get());
    if (rc == SQLITE_OK) {
        if (s.checkpointer) {
            s.checkpointer->noteLogStartedOver();
        }
    } else {
        logWarning("save store: checkpoint at a quiet moment failed: " + s.error());
    }
}

std::optional<fs::path> SqliteStoreBackend::copyAside(std::string_view suffix, std::string& why) {
    return m_impl->copyAside(suffix, why);
}

std::string SqliteStoreBackend::lastError() const {
    return m_impl->lastError;
}

} // namespace engine
