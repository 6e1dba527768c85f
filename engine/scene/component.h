#pragma once
// Components: the scripts the scene calls at fixed moments.
//
// Lifecycle: awake when created (whether or not the object is shown) ->
// afterAwake once the whole creation has woken -> onEnable -> start before
// its first frame -> update / fixedUpdate / lateUpdate -> onDisable ->
// onDestroy. A component that is switched off, or
// whose object or an ancestor is hidden, gets no frame or physics step.
#include "engine/scene/ref.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class GameObject;
class Transform;
class FieldVisitor;
struct ComponentTypeList;

class Component : public Object {
public:
    Component() = default;
    // A copy keeps the enabled flag and the fields, never the lifecycle state.
    Component(const Component& other) : Object(other), m_enabled(other.m_enabled) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject& gameObject() const { return *m_object; }
    Transform& transform() const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // Destroyed in this frame: still there until the frame's end.
    bool destroyPending() const { return m_destroyPending; }
    bool started() const { return m_started; }

    virtual void awake() {}
    // After every awake of the same creation (a scene build or a copy), and
    // only if the object is not being destroyed by then. A manager takes its
    // class-wide reference here, so that a copy removed while it is created
    // never takes it, wherever its components sit on the object.
    virtual void afterAwake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // The defaults note that the script has no such step, so that the frame
    // loop stops visiting it there.
    virtual void update() { m_lacks |= kLacksUpdate; }
    virtual void fixedUpdate() { m_lacks |= kLacksFixedUpdate; }
    virtual void lateUpdate() { m_lacks |= kLacksLateUpdate; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool /*paused*/) {}
    // The application is closing; the store is committed right after.
    virtual void onApplicationQuit() {}

    // Scene values, in declaration order; the scene builder fills them.
    virtual void fields(FieldVisitor& /*visitor*/) {}

    virtual std::unique_ptr<Component> clone() const = 0;

private:
    friend class GameObject;
    friend class Scene;

    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
    static constexpr std::uint8_t kLacksFixedUpdate = 1;
    static constexpr std::uint8_t kLacksUpdate = 2;
    static constexpr std::uint8_t kLacksLateUpdate = 4;

    GameObject* m_object = nullptr;
    // Places in the scene's lists (creation order, the three steps, its
    // type), so that removal is a constant-time clear of the place.
    std::size_t m_slot = kNoSlot;
    std::size_t m_stepSlot[3] = {kNoSlot, kNoSlot, kNoSlot};
    std::size_t m_typeSlot = kNoSlot;
    ComponentTypeList* m_typeList = nullptr; // the scene's list of its exact type
    std::uint64_t m_serial = 0;              // creation order in the scene
    std::uint8_t m_lacks = 0;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_live = false; // onEnable delivered and onDisable not yet
    bool m_destroyPending = false;
    // Not started and out of the scene's start list while it cannot run (its
    // object hidden, itself switched off): back in when it goes live.
    bool m_parked = false;
};

// Base for concrete scripts: copying a template copies the script with its
// copy constructor.
template <class Self> class Script : public Component {
public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
};

} // namespace engine
