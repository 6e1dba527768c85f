/*
 * Forwards reads and writes of the stored property types to the store, by key. A handle holds just
 * its key and default, and constructing one writes nothing, so the default does not enter the save
 * that way. The compound operators read through get and write through the plain assignment.
 */
#include "engine/store/stored.h"

#include "engine/store/save_store.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace engine {

namespace {
// Clamps to the int range: 2147483648 comes back as 2147483647.
int saturated(std::int64_t v) {
    if (v > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (v < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(v);
}
} // namespace

StoredInt::StoredInt(std::string key, int defaultValue)
    : m_key(std::move(key)), m_default(defaultValue) {}

int StoredInt::get() const {
    return store().getInt(m_key, m_default);
}

StoredInt& StoredInt::operator=(int value) {
    store().setInt(m_key, value);
    return *this;
}

StoredInt& StoredInt::operator+=(int delta) {
    // The sum is made in 64 bits, where two ints cannot overflow; as an int sum it could overflow
    // before saturated sees it.
    return *this = saturated(std::int64_t{get()} + delta);
}

StoredInt& StoredInt::operator-=(int delta) {
    // Subtracts directly instead of adding -delta, since the lowest int has no negation that fits
    // an int.
    return *this = saturated(std::int64_t{get()} - delta);
}

StoredFloat::StoredFloat(std::string key, float defaultValue)
    : m_key(std::move(key)), m_default(defaultValue) {}

float StoredFloat::get() const {
    return store().getFloat(m_key, m_default);
}

StoredFloat& StoredFloat::operator=(float value) {
    store().setFloat(m_key, value);
    return *this;
}

StoredText::StoredText(std::string key, std::string defaultValue)
    : m_key(std::move(key)), m_default(std::move(defaultValue)) {}

std::string StoredText::get() const {
    return store().getText(m_key, m_default);
}

StoredText& StoredText::operator=(std::string_view value) {
    store().setText(m_key, value);
    return *this;
}

} // namespace engine
