/*
 * Supplies the storage pieces that need no file: kind names, value comparison, the default refusal
 * to copy, and a backend held in a map. Loading copies that map out and committing applies a batch
 * to it, so a store reopened on the same backend object sees what earlier commits left.
 */
#include "engine/store/store_backend.h"

namespace engine {

std::string_view storeKindName(StoreKind kind) {
    switch (kind) {
    case StoreKind::Int:
        return "int";
    case StoreKind::Float:
        return "float";
    case StoreKind::Text:
        return "text";
    }
    return "?";
}

bool operator==(const StoreValue& a, const StoreValue& b) {
    if (a.kind != b.kind) {
        return false;
    }
    switch (a.kind) {
    case StoreKind::Int:
        return a.i == b.i;
    case StoreKind::Float:
        // A NaN is unequal even to itself, while 0.0 and -0.0 are equal.
        return a.f == b.f;
    case StoreKind::Text:
        return a.text == b.text;
    }
    return false;
}

std::optional<std::filesystem::path> StoreBackend::copyAside(std::string_view, std::string& why) {
    why = "this store keeps no file";
    return std::nullopt;
}

StoreOpenReport MemoryStoreBackend::load(StoreMap& into) {
    into = m_contents;
    StoreOpenReport report;
    report.ok = true;
    return report;
}

bool MemoryStoreBackend::commit(const std::vector<StoreChange>& changes) {
    // Tested before the first change is touched, so a refused batch leaves the map and the count
    // as they were.
    if (m_failCommits) {
        return false;
    }
    for (const StoreChange& change : changes) {
        if (change.value) {
            m_contents.insert_or_assign(std::string(change.key), *change.value);
        } else if (auto it = m_contents.find(change.key); it != m_contents.end()) {
            // Deleting a key that is not there is no error; the batch still succeeds and counts.
            m_contents.erase(it);
        }
    }
    ++m_commitCount;
    return true;
}

std::string MemoryStoreBackend::lastError() const {
    return m_failCommits ? "memory backend told to fail" : "";
}

} // namespace engine
