#pragma once
// The game's saved state: ints, floats and texts by key, held in memory and
// written through a backend. Reads and writes are hash-map operations; the
// frame loop calls commit() at the end of every frame with changes, which
// persists all of them in one transaction.
#include "engine/store/sqlite_store_backend.h"
#include "engine/store/store_backend.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class SaveStore {
public:
    explicit SaveStore(
        std::unique_ptr<StoreBackend> backend = std::make_unique<MemoryStoreBackend>());
    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    // ok=false only when a new store could not be started at all (the folder
    // cannot be written...); the store then still works from memory.
    const StoreOpenReport& openReport() const { return m_report; }

    // A key stored with another kind reads as the default, with one warning
    // per key in the log.
    int getInt(std::string_view key, int defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.f) const;
    std::string getText(std::string_view key, std::string_view defaultValue = "") const;
    // A set replaces any earlier value of any kind. setFloat ignores NaN (with
    // a warning): it cannot be stored, and a batch holding it would never commit.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setText(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key); // absent key: nothing happens

    // Persists every change since the last successful commit in one
    // transaction. On failure the changes stay in memory and the next commit
    // retries them, merged with newer ones; the failure is logged (the first
    // of a run of failures, then now and then). Returns whether the changes
    // reached storage.
    bool commit();
    bool hasPendingChanges() const { return !m_dirty.empty(); }
    // Pause and quit: commit, let the backend tidy up (which may make room on
    // a full disk), and commit again what is still waiting.
    void quiet();

    // What the player should be told about saving, once per change: saving
    // has stopped (or the save could not be used at open, or was set aside),
    // or it works again. The game shows the text; `saving` says which it is.
    struct Notice {
        bool saving = true;
        std::string text;
    };
    std::optional<Notice> takeNotice();
    // False from a failed commit (or an open that left no save to write)
    // until a commit reaches storage again.
    bool isSaving() const { return m_saving; }
    std::size_t size() const { return m_size; }

    // Every text value, for engine passes over the whole store; the game only
    // reads the keys it knows.
    void forEachText(
        const std::function<void(const std::string& key, const std::string& text)>& visit) const;
    // A consistent copy of what storage holds (not the changes still waiting
    // for a commit) beside it; see StoreBackend::copyAside.
    std::optional<std::filesystem::path> copyAside(std::string_view suffix, std::string& why);

    // The store the game's scripts use, installed by the runtime or a test.
    static SaveStore* current();
    static void setCurrent(SaveStore* store);

private:
    struct Entry {
        StoreValue value;
        bool present = false; // false: deleted, kept until storage has the deletion
        bool dirty = false;   // in m_dirty, waiting for a commit
        mutable bool warnedKind = false;
    };
    using EntryMap = std::unordered_map<std::string, Entry, StoreKeyHash, std::equal_to<>>;

    const StoreValue* find(std::string_view key, StoreKind kind) const;
    StoreValue& touch(std::string_view key);
    void reportFailure();
    void markEverythingDirty();
    bool commitOnce();
    void notify(bool saving, std::string text);

    std::unique_ptr<StoreBackend> m_backend;
    StoreOpenReport m_report;
    EntryMap m_entries;
    // Nodes of m_entries changed since the last successful commit. Node
    // addresses survive rehashing; iterators would not.
    std::vector<EntryMap::value_type*> m_dirty;
    std::vector<StoreChange> m_batch;
    std::size_t m_size = 0;
    int m_failedCommits = 0; // in a row
    bool m_saving = true;
    std::optional<Notice> m_notice;
};

// The installed store; asserts that there is one.
SaveStore& store();

} // namespace engine
