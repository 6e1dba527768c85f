#pragma once
// The durable store: one SQLite file in WAL mode with synchronous=NORMAL, a
// commit a transaction. File layout (read by tools and tests):
//   CREATE TABLE store(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL)
// kind is 'int', 'float' or 'text' and value has the matching SQLite type.
//
// The automatic checkpoint is off because it runs inside a commit and costs
// most of a frame; a background thread with its own connection checkpoints
// instead (see Checkpointer in the .cpp), and quiet() empties the log at
// pause and quit.
#include "engine/store/store_backend.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// When the background thread checkpoints. The defaults suit the game; tests
// shrink them to see the log stay bounded.
struct SqliteStoreTuning {
    int checkpointPages = 4000; // new log pages (4 KiB each) that call for a checkpoint
    std::chrono::milliseconds checkpointPeriod{2000}; // else checkpoint this long after the last
    // Bytes free where the save is, looked at by the background thread before
    // each round; empty: the save folder's file system. The log may take a
    // quarter of it, so that it never eats the space its checkpoint needs.
    std::function<std::optional<std::int64_t>()> freeSpace = {};
};

class SqliteStoreBackend : public StoreBackend {
public:
    // Bytes a restarted log is trimmed to (SQLite's journal_size_limit): well
    // above a round's log (4,000 pages, some 16 MB, and what the game writes
    // during the round), so that a restart reuses the file in place. A log
    // that keeps its size is synced without a journal commit of the file
    // system, which costs milliseconds on a busy disk while the game waits.
    static constexpr int kLogSizeLimit = 64 << 20;

    explicit SqliteStoreBackend(std::filesystem::path file, SqliteStoreTuning tuning = {});
    ~SqliteStoreBackend() override;
    SqliteStoreBackend(const SqliteStoreBackend&) = delete;
    SqliteStoreBackend& operator=(const SqliteStoreBackend&) = delete;

    // Opens the file, creating the folder and a new store when there is none.
    // A file that cannot be opened or is damaged (not a database, fails
    // quick_check, another schema) is renamed with its -wal and -shm to
    // "<file>.corrupt-YYYYMMDD-HHMMSS[-n]" and a new store is started.
    StoreOpenReport load(StoreMap& into) override;
    bool commit(const std::vector<StoreChange>& changes) override;
    void quiet() override;
    // Copies through the open connection (SQLite's online backup), so the
    // copy holds the log's frames too; it is a plain file without a log.
    std::optional<std::filesystem::path> copyAside(std::string_view suffix,
                                                   std::string& why) override;
    std::string lastError() const override;
    bool takeLostEverything() override;

    const std::filesystem::path& file() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine
