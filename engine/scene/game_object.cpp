/*
 * Keeps the object tree and the active state that flows down it. Parent and child point at each
 * other without owning, so both sides must change together, while an object owns its components.
 * Changes to an object's own flag or its parent end in refreshActive, which tells the scene which
 * components go live or stop.
 */
#include "engine/scene/game_object.h"

#include "engine/log.h"
#include "engine/scene/scene.h"

#include <algorithm>

namespace engine {

GameObject::GameObject(Scene& scene, std::string name)
    : m_scene(&scene), m_name(std::move(name)), m_transform(*this) {}

GameObject::~GameObject() = default;

void GameObject::setActive(bool active) {
    m_activeSelf = active;
    refreshActive(m_parent ? m_parent->m_activeInHierarchy : true);
}

void GameObject::refreshActive(bool parentActive) {
    const bool now = parentActive && m_activeSelf && !m_templateRoot;
    // An unchanged result ends the walk, as nothing below can change either. Under a hidden
    // parent, setActive(true) only stores the flag; the object shows once the parent does.
    if (now == m_activeInHierarchy) {
        return;
    }
    m_activeInHierarchy = now;
    // Index loop: an onEnable may add components to this object.
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        // This refers to the component itself, not its slot, so it holds even if the vector grows
        // during setLive.
        Component& c = *m_components[i];
        if (c.m_awoken) {
            m_scene->setLive(c, now && c.m_enabled && !c.m_destroyPending && !m_destroyPending);
        }
    }
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        m_children[i]->refreshActive(now);
    }
}

bool GameObject::isChildOf(const GameObject* ancestor) const {
    // The walk starts at the object itself, so it counts as its own child; setParent relies on
    // this to refuse an object as its own parent.
    for (const GameObject* o = this; o; o = o->m_parent) {
        if (o == ancestor) {
            return true;
        }
    }
    return false;
}

void GameObject::detachFromParent() {
    if (!m_parent) {
        return;
    }
    auto& siblings = m_parent->m_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    m_parent = nullptr;
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
    if (parent == m_parent) {
        return;
    }
    if (parent && parent->isChildOf(this)) {
        logError("setParent: '" + m_name + "' cannot become a child of its own descendant '" +
                 parent->m_name + "'");
        return;
    }
    // Read only when kept: a scene build parents every object in place.
    glm::vec3 worldPos{};
    glm::quat worldRot{};
    glm::vec3 worldScale{};
    if (worldPositionStays) {
        worldPos = m_transform.position();
        worldRot = m_transform.rotation();
        worldScale = m_transform.lossyScale();
    }

    detachFromParent();
    m_parent = parent;
    if (parent) {
        parent->m_children.push_back(this);
    }
    if (worldPositionStays) {
        m_transform.setPosition(worldPos);
        m_transform.setRotation(worldRot);
        const glm::vec3 parentScale = parent ? parent->m_transform.lossyScale() : glm::vec3(1.f);
        // A world scale of 6 under a parent scale of 2 gives a local 3. An axis the parent
        // flattens to 0 gets 0, which avoids dividing by zero.
        m_transform.localScale =
            glm::vec3(parentScale.x != 0.f ? worldScale.x / parentScale.x : 0.f,
                      parentScale.y != 0.f ? worldScale.y / parentScale.y : 0.f,
                      parentScale.z != 0.f ? worldScale.z / parentScale.z : 0.f);
    }
    // Comes last so that a component enabled by the move finds the new parent and transform in
    // place.
    refreshActive(parent ? parent->m_activeInHierarchy : true);
}

GameObject* GameObject::child(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    return m_children[static_cast<std::size_t>(index)];
}

int GameObject::siblingIndex() const {
    if (!m_parent) {
        return 0;
    }
    const auto& s = m_parent->m_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void GameObject::setSiblingIndex(int index) {
    if (!m_parent) {
        return;
    }
    auto& s = m_parent->m_children;
    s.erase(std::find(s.begin(), s.end(), this));
    // Clamped after the removal: with four siblings three remain, so an index of 9 becomes 3, the
    // last place.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

GameObject* GameObject::findChild(std::string_view name) const {
    // "a/b" walks down by names.
    const auto slash = name.find('/');
    const std::string_view head = name.substr(0, slash);
    for (GameObject* c : m_children) {
        if (c->m_name == head) {
            // Only the first child of that name is searched: if two are called "a" and just the
            // second holds "b", "a/b" finds nothing.
            return slash == std::string_view::npos ? c : c->findChild(name.substr(slash + 1));
        }
    }
    return nullptr;
}

bool GameObject::isTemplate() const {
    const GameObject* o = this;
    while (o->m_parent) {
        o = o->m_parent;
    }
    return o->m_templateRoot;
}

Component* GameObject::attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->m_object = this;
    m_components.push_back(std::move(component));
    // The object link and ownership are set before the scene learns of the component, so
    // registration can already use both.
    m_scene->registerComponent(*raw);
    return raw;
}

} // namespace engine
