#pragma once
// Stored properties for scripts: a member that reads as its value and assigns
// by writing it, so that `hp = 100;` and `if (food <= 30)` go to the save.
// Every read asks SaveStore::current() and every assignment writes it; nothing
// is cached, so the store stays the one truth. Copying one makes a second
// handle on the same key; assigning one stored property to another copies the
// value, as with the plain values they stand for.
#include <string>
#include <string_view>

namespace engine {

class StoredInt {
public:
    StoredInt(std::string key, int defaultValue = 0);
    StoredInt(const StoredInt&) = default;
    StoredInt& operator=(const StoredInt& other) { return *this = other.get(); }

    operator int() const { return get(); }
    StoredInt& operator=(int value);
    // Saturate at the int range instead of overflowing.
    StoredInt& operator+=(int delta);
    StoredInt& operator-=(int delta);
    StoredInt& operator++() { return *this += 1; }
    StoredInt& operator--() { return *this -= 1; }

    int get() const;
    const std::string& key() const { return m_key; }
    int defaultValue() const { return m_default; }

private:
    std::string m_key;
    int m_default;
};

class StoredFloat {
public:
    StoredFloat(std::string key, float defaultValue = 0.f);
    StoredFloat(const StoredFloat&) = default;
    StoredFloat& operator=(const StoredFloat& other) { return *this = other.get(); }

    operator float() const { return get(); }
    StoredFloat& operator=(float value);
    StoredFloat& operator+=(float delta) { return *this = get() + delta; }
    StoredFloat& operator-=(float delta) { return *this = get() - delta; }

    float get() const;
    const std::string& key() const { return m_key; }
    float defaultValue() const { return m_default; }

private:
    std::string m_key;
    float m_default;
};

class StoredText {
public:
    StoredText(std::string key, std::string defaultValue = {});
    StoredText(const StoredText&) = default;
    StoredText& operator=(const StoredText& other) { return *this = std::string_view(other.get()); }

    operator std::string() const { return get(); }
    StoredText& operator=(std::string_view value);
    friend bool operator==(const StoredText& a, std::string_view b) { return a.get() == b; }

    std::string get() const;
    const std::string& key() const { return m_key; }
    const std::string& defaultValue() const { return m_default; }

private:
    std::string m_key;
    std::string m_default;
};

} // namespace engine
