#include "engine/ui/actions.h"

#include "engine/log.h"

namespace engine {

ActionRegistry& ActionRegistry::global() {
    static ActionRegistry registry;
    return registry;
}

void ActionRegistry::add(std::string name, Accepts accepts, Call call) {
    m_actions[std::move(name)] = Action{std::move(accepts), std::move(call)};
}

Component* ActionRegistry::resolve(std::string_view name, const GameObject& target) const {
    auto it = m_actions.find(name);
    if (it == m_actions.end()) {
        return nullptr;
    }
    for (Component* c : target.getComponents<Component>()) {
        if (it->second.accepts(*c)) {
            return c;
        }
    }
    return nullptr;
}

bool ActionRegistry::invoke(std::string_view name, GameObject& target, int arg) const {
    Component* c = resolve(name, target);
    if (!c) {
        return false;
    }
    // Copied: an action that registers an action of the same name would
    // otherwise destroy the function it is running in.
    const Call call = m_actions.find(name)->second.call;
    call(*c, arg);
    return true;
}

bool ActionBinding::invoke(const ActionRegistry& registry) const {
    GameObject* t = target.get();
    if (t && registry.invoke(call, *t, arg)) {
        return true;
    }
    if (!m_warned) {
        m_warned = true;
        if (!registry.has(call)) {
            logWarning("ui: no action named '" + call + "'");
        } else if (!t) {
            logWarning("ui: action '" + call + "' has no target");
        } else {
            logWarning("ui: action '" + call + "': object '" + t->name() +
                       "' has no component it applies to");
        }
    }
    return false;
}

void invokeAll(const std::vector<ActionBinding>& bindings) {
    // By index, reading the size each time: an action may change the list.
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        bindings[i].invoke();
    }
}

} // namespace engine
