#pragma once
// What SaveStore keeps and the durable side it writes through. The store
// holds three kinds of value; a backend loads them all at open and then takes
// batches of changes, one batch per transaction.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

enum class StoreKind { Int, Float, Text };

std::string_view storeKindName(StoreKind kind); // "int", "float", "text": the durable spelling

struct StoreValue {
    StoreKind kind = StoreKind::Int;
    std::int32_t i = 0; // when kind is Int
    float f = 0.f;      // when kind is Float
    std::string text;   // when kind is Text

    static StoreValue ofInt(std::int32_t v) { return {StoreKind::Int, v, 0.f, {}}; }
    static StoreValue ofFloat(float v) { return {StoreKind::Float, 0, v, {}}; }
    static StoreValue ofText(std::string v) { return {StoreKind::Text, 0, 0.f, std::move(v)}; }

    // Compares the field the kind selects; the others are leftovers.
    friend bool operator==(const StoreValue& a, const StoreValue& b);
};

// Hashes std::string and std::string_view alike, so lookups by view do not
// build a std::string.
struct StoreKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept {
        return std::hash<std::string_view>{}(key);
    }
};

using StoreMap = std::unordered_map<std::string, StoreValue, StoreKeyHash, std::equal_to<>>;

// Points into the store's own entries, valid for the commit it is handed to:
// a frame's batch copies no key or value.
struct StoreChange {
    std::string_view key;
    const StoreValue* value = nullptr; // null: the key was deleted
};

struct StoreOpenReport {
    bool ok = false;         // false: no store could be started; message says why
    bool movedAside = false; // a damaged save was renamed to movedTo and a new one started
    // ok=false, but the save (left as it is) was read: the game goes on from
    // it in memory, without saving.
    bool readOnly = false;
    std::filesystem::path movedTo;
    std::string message; // for the player; empty when there is nothing to tell
};

class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    // Reads everything at open.
    virtual StoreOpenReport load(StoreMap& into) = 0;
    // Writes one batch of changes in one transaction; false on failure, and
    // then nothing of the batch was applied.
    virtual bool commit(const std::vector<StoreChange>& changes) = 0;
    // A good moment for housekeeping; called on pause and quit.
    virtual void quiet() {}
    // Keeps a consistent copy of what storage holds beside it, under the
    // storage's name plus suffix (plus "-n" when that is taken). nullopt, and
    // why, when there is no file to copy or the copy fails; nothing is left.
    virtual std::optional<std::filesystem::path> copyAside(std::string_view suffix,
                                                           std::string& why);
    // Why the last commit failed, for the log.
    virtual std::string lastError() const { return {}; }
    // True when the last commit was only held back for the backend's own
    // housekeeping: retried like a failure, but not an error to log.
    virtual bool lastCommitDeferred() const { return false; }
    // True once after the backend lost what it had written (its file was
    // deleted under it) and started over empty: the store then hands it every
    // value it holds.
    virtual bool takeLostEverything() { return false; }
};

// Keeps the "durable" contents in memory. For tests: it can be told to fail
// commits, and it counts the ones that went through.
class MemoryStoreBackend : public StoreBackend {
public:
    MemoryStoreBackend() = default;
    explicit MemoryStoreBackend(StoreMap contents) : m_contents(std::move(contents)) {}

    StoreOpenReport load(StoreMap& into) override;
    bool commit(const std::vector<StoreChange>& changes) override;
    std::string lastError() const override;

    void setFailCommits(bool fail) { m_failCommits = fail; }
    const StoreMap& contents() const { return m_contents; }
    int commitCount() const { return m_commitCount; } // successful ones
    int quietCount() const { return m_quietCount; }
    void quiet() override { ++m_quietCount; }

private:
    StoreMap m_contents;
    bool m_failCommits = false;
    int m_commitCount = 0;
    int m_quietCount = 0;
};

} // namespace engine
