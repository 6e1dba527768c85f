/*
 * A node of the scene tree that carries a transform, a visibility state and a list of components.
 * The object owns its components, while parent and children are plain pointers to objects that the
 * scene's own list owns. Destruction has two stages: the scene first sets the pending flags, and
 * later tears the object down and frees it. Scene, as a friend, writes those flags, the links and
 * the index directly, so they must stay in step with its lists.
 */
#pragma once
#include "engine/scene/component.h"
#include "engine/scene/transform.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Scene;

class GameObject : public Object {
public:
    using Children = std::vector<GameObject*, PoolAllocator<GameObject*>>;
    using Components =
        std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;

    GameObject(Scene& scene, std::string name);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Scene& scene() const { return *m_scene; }
    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    bool compareTag(std::string_view tag) const { return m_tag == tag; }
    // Physics layer, 0..31: 0 default, 2 ignores rays (kIgnoreRaycastLayer).
    static constexpr int kDefaultLayer = 0;
    static constexpr int kIgnoreRaycastLayer = 2;
    int layer() const { return m_layer; }
    void setLayer(int layer) { m_layer = layer; }

    // Own visibility (show and hide) and the effective one through the parents.
    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void setActive(bool active);

    GameObject* parent() const { return m_parent; }
    // Keeps the world placement unless told otherwise. Child order: appended.
    void setParent(GameObject* parent, bool worldPositionStays = true);
    const Children& children() const { return m_children; }
    int childCount() const { return static_cast<int>(m_children.size()); }
    GameObject* child(int index) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    bool isChildOf(const GameObject* ancestor) const; // true for itself too
    GameObject* findChild(std::string_view name) const;

    template <class T, class... Args> T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        // Read before the move, since the unique_ptr is empty once attach has taken it.
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    Component* addComponent(std::unique_ptr<Component> component) {
        return attach(std::move(component));
    }

    // Matches by dynamic_cast, so T may be a base class, and the first match in list order wins. A
    // component whose destruction was requested stays in the list until Scene::flushDestroyed,
    // hence the check that passes over it.
    template <class T> T* getComponent() const {
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroyPending) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroyPending) {
                out.push_back(t);
            }
        }
        return out;
    }
    // Depth first, starting with this object. Unless includeHidden is set, a hidden object ends
    // the search of its whole branch.
    template <class T> T* getComponentInChildren(bool includeHidden = false) const {
        if (!includeHidden && !m_activeInHierarchy) {
            return nullptr;
        }
        if (T* t = getComponent<T>()) {
            return t;
        }
        for (GameObject* c : m_children) {
            if (T* t = c->getComponentInChildren<T>(includeHidden)) {
                return t;
            }
        }
        return nullptr;
    }
    // Starts with this object and climbs to the root; unlike the search through the children, it
    // takes no account of visibility.
    template <class T> T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->m_parent) {
            if (T* t = o->getComponent<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    const Components& components() const { return m_components; }
    // Room for what a builder knows is coming.
    void reserve(std::size_t components, std::size_t children) {
        // Counted on top of what is there: with 2 components held, a request for 3 makes room for
        // 5.
        m_components.reserve(m_components.size() + components);
        m_children.reserve(m_children.size() + children);
    }

    // Destruction is requested now and carried out at the end of the frame.
    bool destroyPending() const { return m_destroyPending; }
    bool survivesLoads() const { return m_survivesLoads; }
    bool isTemplate() const;

private:
    friend class Scene;
    friend class Component;

    Component* attach(std::unique_ptr<Component> component);
    void refreshActive(bool parentActive);
    void detachFromParent();

    Scene* m_scene;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = kDefaultLayer;
    Transform m_transform;
    bool m_activeSelf = true;
    // Kept rather than worked out on each read. Scene::copyTree sets it to the own flag and the
    // parent's effective one, so a copy shown in itself is still hidden under a hidden parent.
    bool m_activeInHierarchy = true;
    // Scene::markDestroyed sets it on the whole subtree at once, and a second destroy request on a
    // marked object returns early.
    bool m_destroyPending = false;
    // Scene::loadNow reads it on roots only, which is why markSurvivesLoads first takes the object
    // off its parent.
    bool m_survivesLoads = false;
    // Not carried over by Scene::copyTree, so the copy of a template is an ordinary object.
    bool m_templateRoot = false;
    bool m_gone = false; // torn down by a scene load and about to be freed
    // Null for a root. Not owned.
    GameObject* m_parent = nullptr;
    Children m_children;
    Components m_components;
    // Lets a removal reach its slot without a search; the scene renumbers it whenever it squeezes
    // or rebuilds that list.
    std::size_t m_index = 0; // place in the scene's object list
};

// Shows or hides what a handle points at (an object, or a component's
// object); a handle that reads as none is left alone.
inline void setShown(GameObject* object, bool shown) {
    if (object) {
        object->setActive(shown);
    }
}
template <class T> void setShown(const Ref<T>& ref, bool shown) {
    // Has to be decided at compile time: GameObject has no gameObject(), so the other branch must
    // not be instantiated for it.
    if constexpr (std::is_same_v<T, GameObject>) {
        setShown(ref.get(), shown);
    } else if (T* c = ref.get()) {
        c->gameObject().setActive(shown);
    }
}

} // namespace engine
