#pragma once
// Actions that scene data binds to buttons and sliders by name. The game
// registers "Class.method" names; a binding in scene data names a target
// object and an action, and the action runs on the first component of the
// target that it accepts (for a method, a component of the method's class):
//
//   "onClick": [ { "target": "Player", "call": "PlayerInformation.but_die" },
//                { "target": "Hotbar", "call": "HotbarSlots.button_slot", "arg": 4 } ]
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/scene/game_object.h"

#include <concepts>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class ActionRegistry {
public:
    using Call = std::function<void(Component&, int arg)>;
    using Accepts = std::function<bool(const Component&)>;

    static ActionRegistry& global();

    void add(std::string name, Accepts accepts, Call call);
    // A call on components of type T.
    template <class T, class Fn>
    requires std::derived_from<T, Component> && std::invocable<Fn&, T&, int>
    void add(std::string name, Fn fn) {
        add(
            std::move(name),
            [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
            [fn = std::move(fn)](Component& c, int arg) mutable { fn(dynamic_cast<T&>(c), arg); });
    }
    template <class T>
    requires std::derived_from<T, Component>
    void add(std::string name, void (T::*method)()) {
        add<T>(std::move(name), [method](T& t, int) { (t.*method)(); });
    }
    template <class T>
    requires std::derived_from<T, Component>
    void add(std::string name, void (T::*method)(int)) {
        add<T>(std::move(name), [method](T& t, int arg) { (t.*method)(arg); });
    }

    bool has(std::string_view name) const { return m_actions.contains(name); }
    // The first component of target that the named action accepts, or null.
    Component* resolve(std::string_view name, const GameObject& target) const;
    // False when the action is unknown or target has no component it accepts.
    bool invoke(std::string_view name, GameObject& target, int arg) const;

private:
    struct Action {
        Accepts accepts;
        Call call;
    };
    std::map<std::string, Action, std::less<>> m_actions;
};

// One bound action of a button or slider, as scene data lists it.
class ActionBinding {
public:
    Ref<GameObject> target;
    std::string call; // "Class.method"
    int arg = 0;

    void fields(FieldVisitor& v) {
        v.field("target", target);
        v.field("call", call);
        v.field("arg", arg);
    }

    // Runs the action; a binding that cannot run says so in the log once.
    bool invoke(const ActionRegistry& registry = ActionRegistry::global()) const;

private:
    mutable bool m_warned = false;
};

void invokeAll(const std::vector<ActionBinding>& bindings);

} // namespace engine
