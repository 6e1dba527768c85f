#pragma once
// The objects of the running game and the calls the frame loop makes into
// them. Lists are never changed while they are walked: new components wait
// for their start call, destroyed ones stay until the end of the frame.
#include "engine/scene/game_object.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {

// A list of components in creation order whose removed places are cleared
// and squeezed out later, so that a removal costs the same at any size.
struct ComponentList {
    std::vector<Component*> items;
    std::size_t holes = 0;
};

// The components of one exact type, and how many of the scene's type
// queries have been answered for that type (see Scene::TypeQuery).
struct ComponentTypeList : ComponentList {
    std::size_t tested = 0;
};

class Scene;
using SceneBuilder = std::function<void(Scene&)>;

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    GameObject* createObject(std::string name = "GameObject", GameObject* parent = nullptr);
    // A template: a detached, inactive tree that is copied, never run.
    GameObject* createTemplate(std::string name);
    // Copies a tree; handles inside it are moved onto the copy, handles to the
    // outside stay. The copy's components are created at once and start before
    // their next frame.
    GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject* instantiate(const GameObject& original, const glm::vec3& position,
                            const glm::quat& rotation, GameObject* parent = nullptr);

    void destroy(GameObject* object);
    void destroy(Component* component);
    void markSurvivesLoads(GameObject* object);

    // Shown objects only, templates never; objects awaiting destruction are
    // still found until the end of the frame.
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    GameObject* findWithTag(std::string_view tag) const;
    GameObject* find(std::string_view name) const;
    // Through the scene's index by type: the cost follows the number of
    // components of type T, not the size of the scene. The first shown
    // object in creation order that holds a T, as a walk of the objects
    // would find it.
    template <class T> T* findComponent() const {
        const GameObject* best = nullptr;
        const auto& lists = query<T>().lists;
        for (std::size_t l = 0; l < lists.size(); ++l) {
            for (Component* c : lists[l]->items) {
                if (!c || c->m_destroyPending) {
                    continue;
                }
                const GameObject* o = c->m_object;
                if (o->activeInHierarchy() && (!best || o->m_index < best->m_index) &&
                    !o->isTemplate()) {
                    best = o;
                }
            }
        }
        return best ? best->getComponent<T>() : nullptr;
    }
    // Every live component (started, switched on, shown, not being
    // destroyed) of type T or derived from it; in creation order within each
    // exact type. fn may return false to stop.
    template <class T, class Fn> void forEachLive(Fn&& fn) const {
        // By index: fn may create components, types and queries.
        const auto& lists = query<T>().lists;
        for (std::size_t l = 0; l < lists.size(); ++l) {
            ComponentTypeList* list = lists[l];
            const std::size_t n = list->items.size();
            for (std::size_t i = 0; i < n; ++i) {
                Component* c = list->items[i];
                if (c && c->m_started && runs(*c)) {
                    if constexpr (std::is_same_v<decltype(fn(*static_cast<T*>(c))), bool>) {
                        if (!fn(*static_cast<T*>(c))) {
                            return;
                        }
                    } else {
                        fn(*static_cast<T*>(c));
                    }
                }
            }
        }
    }
    std::size_t objectCount() const;
    // Room for a batch of objects and components about to be created, so
    // that a large scene's lists grow once.
    void reserve(std::size_t objects, std::size_t components);

    // Scene loading. Builders are registered by index; a request is carried
    // out at the end of the frame.
    void registerScene(int index, SceneBuilder builder);
    void requestLoad(int index) { m_requestedLoad = index; }
    bool loadRequested() const { return m_requestedLoad.has_value(); }
    int currentSceneIndex() const { return m_currentIndex; }
    int loadCount() const { return m_loadCount; }
    // Replaces every object that does not survive loads by the scene's own.
    void loadNow(int index);

    // While a batch is open, awake calls wait, so that a whole scene or copy
    // exists (with its fields set) before any of it runs.
    class Batch {
    public:
        explicit Batch(Scene& scene);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Scene& m_scene;
    };

    // Frame phases, in the order the loop calls them.
    void runStarts();
    void runFixedUpdate();
    void runUpdate();
    void runLateUpdate();
    void flushDestroyed();
    bool runRequestedLoad();
    void broadcastPause(bool paused);
    void broadcastQuit();

    template <class Fn> void forEachLiveComponent(Fn&& fn) {
        const std::size_t n = m_components.items.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = m_components.items[i];
            if (c && c->m_started && runs(*c)) {
                fn(*c);
            }
        }
    }

private:
    friend class GameObject;
    friend class Component;

    void registerComponent(Component& c);
    ComponentTypeList& typeList(const std::type_info& info);
    void awaken(Component& c);
    void finishCreation(Component& c);
    void setLive(Component& c, bool live);
    void markDestroyed(GameObject& o);
    void destroyNow(GameObject& root);
    void retire(const std::vector<GameObject*>& roots);
    void bury(GameObject& o, std::vector<GameObject*>& gone);
    void relist();
    void tearDown(GameObject& o);
    void eraseObject(GameObject& o);
    void forget(Component& c); // out of the frame's lists
    void awaitStart(Component& c);
    static bool createdBefore(const Component* a, const Component* b);
    void compact(); // drops freed places once there are many
    void runStep(int step, void (Component::*call)(), std::uint8_t lacks);

    // Which exact types are a T (or derive from it); filled as types appear.
    struct TypeQuery {
        bool (*matches)(const Component&);
        std::vector<ComponentTypeList*> lists;
    };
    template <class T> const TypeQuery& query() const {
        static_assert(std::is_base_of_v<Component, T>);
        return queryFor(typeid(T), [](const Component& c) {
            if constexpr (std::is_same_v<T, Component>) {
                return true;
            } else {
                return dynamic_cast<const T*>(&c) != nullptr;
            }
        });
    }
    const TypeQuery& queryFor(std::type_index type, bool (*matches)(const Component&)) const;
    void testQueries(ComponentTypeList& list, const Component& sample) const;
    static bool runs(const Component& c) {
        return c.m_live && !c.m_destroyPending && !c.m_object->m_destroyPending;
    }
    GameObject* copyTree(const GameObject& original, GameObject* parent, CloneRemap& remap,
                         std::vector<std::pair<const Component*, Component*>>& copies);

    std::vector<std::unique_ptr<GameObject>> m_objects; // creation order; null when freed
    std::size_t m_objectHoles = 0;
    ComponentList m_components; // creation order; null when removed
    ComponentList m_steps[3];   // those that may have a physics, frame, late step
    mutable std::unordered_map<std::type_index, std::unique_ptr<ComponentTypeList>> m_types;
    struct TypeCacheEntry {
        const std::type_info* info = nullptr;
        ComponentTypeList* list = nullptr;
    };
    TypeCacheEntry m_typeCache[64];
    mutable std::vector<ComponentTypeList*> m_typeOrder;
    mutable std::unordered_map<std::type_index, std::size_t> m_queryIndex;
    mutable std::deque<TypeQuery> m_queries; // stable: walks may add queries
    std::vector<Component*> m_unstarted;     // in creation order
    std::uint64_t m_serials = 0;
    std::vector<Component*> m_awaitingAwake;
    std::vector<Ref<Object>> m_destroyQueue;
    int m_batchDepth = 0;
    std::map<int, SceneBuilder> m_builders;
    std::optional<int> m_requestedLoad;
    int m_currentIndex = -1;
    int m_loadCount = 0;
    bool m_tearingDown = false;
    std::vector<GameObject*> m_gone; // kept between loads: a large scene's list is large
};

} // namespace engine
