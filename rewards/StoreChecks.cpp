/*
 * Finds a value's kind by reading it twice with different defaults: only a value of another kind,
 * or a missing key, gives back both.
 */
#include "rewards/StoreChecks.h"

#include "engine/log.h"
#include "engine/store/save_store.h"

#include <climits>
#include <string>

namespace rewards {

bool HoldsOtherThanInt(std::string_view key) {
    const engine::SaveStore& store = engine::store();
    // A stored int equals at most one of two different defaults.
    return store.hasKey(key) && store.getInt(key, INT_MIN) == INT_MIN &&
           store.getInt(key, INT_MAX) == INT_MAX;
}

bool HoldsOtherThanText(std::string_view key) {
    const engine::SaveStore& store = engine::store();
    return store.hasKey(key) && store.getText(key, "a") == "a" && store.getText(key, "b") == "b";
}

namespace {
bool drop(std::string_view key, std::string_view owner, const char* kind) {
    engine::logWarning(std::string(owner) + ": \"" + std::string(key) + "\" holds no " + kind +
                       "; dropped");
    engine::store().deleteKey(key);
    // Always true, so the callers' && reports whether a key was deleted.
    return true;
}
} // namespace

bool DropUnlessInt(std::string_view key, std::string_view owner) {
    return HoldsOtherThanInt(key) && drop(key, owner, "int");
}

bool DropUnlessText(std::string_view key, std::string_view owner) {
    return HoldsOtherThanText(key) && drop(key, owner, "text");
}

} // namespace rewards
