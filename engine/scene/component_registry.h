#pragma once
// Script types by the names that scene data uses.
#include "engine/scene/component.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    // A registered type. It stays valid, and follows a later add under the
    // same name, for the registry's lifetime: a reader may keep it.
    struct Entry {
        Factory create;
        std::function<bool(const Component&)> matches;
    };

    static ComponentRegistry& global();

    template <class T> void add(std::string name) {
        m_entries[std::move(name)] = {
            [] { return std::make_unique<T>(); },
            [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }};
    }
    std::unique_ptr<Component> create(std::string_view name) const;
    bool has(std::string_view name) const;
    // Whether a component is of the named type (or derives from it).
    bool matches(std::string_view name, const Component& component) const;
    const Entry* find(std::string_view name) const; // none when not registered

private:
    std::map<std::string, Entry, std::less<>> m_entries;
};

} // namespace engine
