/*
 * Looks up component types by name in one map. Its transparent comparison lets a string_view
 * search without building a string, and an unknown name gives null or false.
 */
#include "engine/scene/component_registry.h"

namespace engine {

ComponentRegistry& ComponentRegistry::global() {
    // Built on the first call, so code running during static initialisation can already register
    // types.
    static ComponentRegistry registry;
    return registry;
}

std::unique_ptr<Component> ComponentRegistry::create(std::string_view name) const {
    auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : it->second.create();
}

bool ComponentRegistry::has(std::string_view name) const {
    return m_entries.contains(name);
}

bool ComponentRegistry::matches(std::string_view name, const Component& component) const {
    auto it = m_entries.find(name);
    return it != m_entries.end() && it->second.matches(component);
}

const ComponentRegistry::Entry* ComponentRegistry::find(std::string_view name) const {
    auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : &it->second;
}

} // namespace engine
