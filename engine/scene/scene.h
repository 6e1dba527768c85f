#pragma once
// The objects of the running game and the calls the frame loop makes into
// them. Lists are never changed while they are walked: new components wait
// for their start call, destroyed ones stay until the end of the frame.
#include "engine/scene/game_object.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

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
    template <class T> T* findComponent() const {
        for (const auto& o : m_objects) {
            if (o && o->activeInHierarchy() && !o->isTemplate()) {
                if (T* t = o->getComponent<T>()) {
                    return t;
                }
            }
        }
        return nullptr;
    }
    std::size_t objectCount() const;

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
        const std::size_t n = m_components.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = m_components[i];
            if (c && c->m_started && runs(*c)) {
                fn(*c);
            }
        }
    }

private:
    friend class GameObject;
    friend class Component;

    void registerComponent(Component& c);
    void awaken(Component& c);
    void finishCreation(Component& c);
    void setLive(Component& c, bool live);
    void markDestroyed(GameObject& o);
    void destroyNow(GameObject& root);
    void tearDown(GameObject& o);
    void eraseObject(GameObject& o);
    void forget(Component& c); // out of the frame's lists
    void compact();            // drops freed slots and renumbers objects
    static bool runs(const Component& c) {
        return c.m_live && !c.m_destroyPending && !c.m_object->m_destroyPending;
    }
    GameObject* copyTree(const GameObject& original, GameObject* parent, CloneRemap& remap,
                         std::vector<std::pair<const Component*, Component*>>& copies);

    std::vector<std::unique_ptr<GameObject>> m_objects; // slots; null when freed
    std::vector<std::size_t> m_freeSlots;
    std::vector<Component*> m_components; // creation order; null when removed
    std::vector<Component*> m_unstarted;
    std::vector<Component*> m_awaitingAwake;
    std::vector<Ref<Object>> m_destroyQueue;
    int m_batchDepth = 0;
    std::map<int, SceneBuilder> m_builders;
    std::optional<int> m_requestedLoad;
    int m_currentIndex = -1;
    int m_loadCount = 0;
    bool m_tearingDown = false;
};

} // namespace engine
