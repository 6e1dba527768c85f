/*
 * Keeps saved values in a hash map and hands the changed ones to a storage backend in batches.
 * Sets and deletions flag an entry dirty and list its node in m_dirty; commit() builds a batch
 * from that list and clears the flags only once the backend has accepted it, so a failed commit
 * can be repeated. When the backend reports that it started over empty, all entries are listed
 * again. Alongside this, m_saving and m_notice track what the player is told, while
 * m_failedCommits paces the log.
 */
#include "engine/store/save_store.h"

#include "engine/log.h"

#include <cassert>
#include <cmath>
#include <string>
#include <utility>

namespace engine {

namespace {
SaveStore* g_current = nullptr;

// A long outage (disk full) fails every frame; one line per this many
// failures keeps the log readable.
constexpr int kFailureLogInterval = 600;
} // namespace

SaveStore::SaveStore(std::unique_ptr<StoreBackend> backend) : m_backend(std::move(backend)) {
    assert(m_backend);
    StoreMap loaded;
    m_report = m_backend->load(loaded);
    m_entries.reserve(loaded.size());
    // Map keys are const, so looping over the map would copy each key; an extracted node lets key
    // and value be moved out. Entries start present and not dirty, as storage already holds them.
    while (!loaded.empty()) {
        auto node = loaded.extract(loaded.begin());
        m_entries.emplace(std::move(node.key()), Entry{std::move(node.mapped()), true, false});
    }
    m_size = m_entries.size();
    if (!m_report.ok) {
        logError("save store: " + m_report.message);
        notify(false, m_report.message);
    } else if (m_report.movedAside) {
        logWarning("save store: " + m_report.message);
        notify(true, m_report.message);
    }
}

SaveStore::~SaveStore() {
    // Compared first, so that destroying one store does not uninstall another.
    if (g_current == this) {
        g_current = nullptr;
    }
    // The last chance: a commit that failed at quit may go through now (the
    // quiet moment before it may have made room).
    if (hasPendingChanges() && m_report.ok) {
        commit();
    }
    if (hasPendingChanges() && m_report.ok) {
        const std::string reason = m_backend->lastError();
        logError("save store: quitting with " + std::to_string(m_dirty.size()) +
                 " changed keys that could not be saved (" +
                 (reason.empty() ? "unknown error" : reason) + "); they are lost");
    }
}

// A notice nobody has taken yet is overwritten: only the latest state matters to the player.
void SaveStore::notify(bool saving, std::string text) {
    m_saving = saving;
    m_notice = Notice{saving, std::move(text)};
}

std::optional<SaveStore::Notice> SaveStore::takeNotice() {
    // Moving out of an optional leaves it engaged, so the exchange is what makes each notice
    // appear once.
    return std::exchange(m_notice, std::nullopt);
}

const StoreValue* SaveStore::find(std::string_view key, StoreKind kind) const {
    auto it = m_entries.find(key);
    // A deleted key stays in the map until its deletion is committed, so being found is not
    // enough.
    if (it == m_entries.end() || !it->second.present) {
        return nullptr;
    }
    const Entry& entry = it->second;
    if (entry.value.kind != kind) {
        if (!entry.warnedKind) {
            entry.warnedKind = true;
            logWarning("save store: key '" + it->first + "' holds " +
                       std::string(storeKindName(entry.value.kind)) + ", read as " +
                       std::string(storeKindName(kind)) + "; using the default");
        }
        return nullptr;
    }
    return &entry.value;
}

int SaveStore::getInt(std::string_view key, int defaultValue) const {
    const StoreValue* v = find(key, StoreKind::Int);
    return v ? v->i : defaultValue;
}

float SaveStore::getFloat(std::string_view key, float defaultValue) const {
    const StoreValue* v = find(key, StoreKind::Float);
    return v ? v->f : defaultValue;
}

std::string SaveStore::getText(std::string_view key, std::string_view defaultValue) const {
    const StoreValue* v = find(key, StoreKind::Text);
    return v ? v->text : std::string(defaultValue);
}

bool SaveStore::hasKey(std::string_view key) const {
    auto it = m_entries.find(key);
    return it != m_entries.end() && it->second.present;
}

// Returns the value for the caller to overwrite, with its entry present and queued. An entry is
// queued once however often it is set: five sets between commits make one change holding the last
// value. Deleting and then setting a stored key takes m_size from 3 to 2 and back to 3, still with
// one node in m_dirty.
StoreValue& SaveStore::touch(std::string_view key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        it = m_entries.emplace(std::string(key), Entry{}).first;
    }
    Entry& entry = it->second;
    if (!entry.present) {
        entry.present = true;
        ++m_size;
    }
    if (!entry.dirty) {
        entry.dirty = true;
        m_dirty.push_back(&*it);
    }
    return entry.value;
}

void SaveStore::setInt(std::string_view key, int value) {
    StoreValue& v = touch(key);
    v.kind = StoreKind::Int;
    v.i = value;
    // A key that held text before would otherwise keep the old string in memory.
    v.text.clear();
}

void SaveStore::setFloat(std::string_view key, float value) {
    // Only NaN is refused; infinities are stored.
    if (std::isnan(value)) {
        logWarning("save store: NaN for key '" + std::string(key) + "' ignored");
        return;
    }
    StoreValue& v = touch(key);
    v.kind = StoreKind::Float;
    v.f = value;
    v.text.clear();
}

void SaveStore::setText(std::string_view key, std::string_view value) {
    StoreValue& v = touch(key);
    v.kind = StoreKind::Text;
    v.text.assign(value);
}

void SaveStore::deleteKey(std::string_view key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end() || !it->second.present) {
        return;
    }
    Entry& entry = it->second;
    // The entry is flagged rather than erased because the next batch needs its key to delete the
    // stored row; commitOnce() erases it afterwards.
    entry.present = false;
    --m_size;
    if (!entry.dirty) {
        entry.dirty = true;
        m_dirty.push_back(&*it);
    }
}

void SaveStore::markEverythingDirty() {
    for (auto& node : m_entries) {
        // A node must not be in m_dirty twice: commitOnce() would visit a deleted one again after
        // erasing it.
        if (!node.second.dirty) {
            node.second.dirty = true;
            m_dirty.push_back(&node);
        }
    }
}

// Makes at most two attempts. The second follows only when the backend says it lost everything,
// and asking also resets that answer in the SQLite backend.
bool SaveStore::commit() {
    if (commitOnce()) {
        return true;
    }
    if (!m_backend->takeLostEverything()) {
        reportFailure();
        return false;
    }
    // Storage started over empty: it gets everything, in this commit.
    markEverythingDirty();
    if (commitOnce()) {
        return true;
    }
    reportFailure();
    return false;
}

bool SaveStore::commitOnce() {
    // With nothing changed the backend is not called at all.
    if (m_dirty.empty()) {
        return true;
    }
    m_batch.clear();
    m_batch.reserve(m_dirty.size());
    for (const EntryMap::value_type* node : m_dirty) {
        const Entry& entry = node->second;
        // The batch refers to values inside m_entries, and a null value means deletion; m_entries
        // must stay unchanged until the backend returns.
        m_batch.push_back({node->first, entry.present ? &entry.value : nullptr});
    }
    if (!m_backend->commit(m_batch)) {
        return false;
    }
    // Erasing a node leaves pointers to the other nodes valid, so the loop can go on; m_dirty is
    // emptied right after, before its stale pointers can be used.
    for (EntryMap::value_type* node : m_dirty) {
        node->second.dirty = false;
        if (!node->second.present) {
            m_entries.erase(m_entries.find(node->first));
        }
    }
    m_dirty.clear();
    if (m_failedCommits > 0) {
        log("save store: saving works again after " + std::to_string(m_failedCommits) +
            " failed commits");
        m_failedCommits = 0;
    }
    // A store that could not be opened keeps m_saving false and never announces a recovery.
    if (!m_saving && m_report.ok) {
        notify(true, "Saving works again; nothing was lost.");
    }
    return true;
}

void SaveStore::reportFailure() {
    // A deferred commit is not counted as a failure and changes no notice, though commit() still
    // returns false.
    if (m_backend->lastCommitDeferred()) {
        return;
    }
    ++m_failedCommits;
    // notify() sets m_saving to false, so later failures in the same run add no further notice.
    if (m_saving && m_report.ok) {
        notify(false, "Your progress cannot be saved right now (" + m_backend->lastError() +
                          "). The game keeps it and saves it as soon as it can.");
    }
    // With an interval of 600, a run of 1500 failures logs at the 1st, 600th and 1200th.
    if (m_failedCommits == 1 || m_failedCommits % kFailureLogInterval == 0) {
        std::string reason = m_backend->lastError();
        logError(
            "save store: could not save " + std::to_string(m_dirty.size()) + " changed keys (" +
            (reason.empty() ? "unknown error" : reason) + "); keeping them in memory, will retry" +
            (m_failedCommits > 1 ? " (" + std::to_string(m_failedCommits) + " failures)" : ""));
    }
}

void SaveStore::quiet() {
    commit();
    m_backend->quiet();
    // The backend's quiet() may itself find the file gone and start a new one, so this is asked
    // after it and the commit below refills the file.
    if (m_backend->takeLostEverything()) {
        markEverythingDirty();
    }
    if (hasPendingChanges()) {
        commit();
    }
}

void SaveStore::forEachText(
    const std::function<void(const std::string& key, const std::string& text)>& visit) const {
    // The visiting order is unspecified. The callback must not add keys or commit: a rehash or an
    // erased node would break this loop.
    for (const auto& [key, entry] : m_entries) {
        if (entry.present && entry.value.kind == StoreKind::Text) {
            visit(key, entry.value.text);
        }
    }
}

std::optional<std::filesystem::path> SaveStore::copyAside(std::string_view suffix,
                                                          std::string& why) {
    return m_backend->copyAside(suffix, why);
}

SaveStore* SaveStore::current() {
    return g_current;
}
// The store is not owned; the caller keeps it alive, and null uninstalls it.
void SaveStore::setCurrent(SaveStore* store) {
    g_current = store;
}

SaveStore& store() {
    // The assert is gone in NDEBUG builds, so code that may run without a store should test
    // current() instead.
    assert(g_current && "no SaveStore installed");
    return *g_current;
}

} // namespace engine
