#include "engine/scene/scene.h"

#include "engine/log.h"

#include <algorithm>
#include <iterator>

namespace engine {

namespace {

constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

void place(ComponentList& list, Component& c, std::size_t& slot) {
    slot = list.items.size();
    list.items.push_back(&c);
}

void clearSlot(ComponentList& list, std::size_t& slot) {
    if (slot != kNoSlot) {
        list.items[slot] = nullptr;
        slot = kNoSlot;
        ++list.holes;
    }
}

// Squeezes the cleared places out once they are a quarter of the list, so
// that the cost of it spreads over the removals.
template <class SlotOf> void squeeze(ComponentList& list, SlotOf slotOf) {
    if (list.holes == 0 || list.holes * 4 < list.items.size()) {
        return;
    }
    std::size_t kept = 0;
    for (Component* c : list.items) {
        if (c) {
            slotOf(*c) = kept;
            list.items[kept++] = c;
        }
    }
    list.items.resize(kept);
    list.holes = 0;
}

} // namespace

Scene::Scene() = default;

Scene::~Scene() {
    m_tearingDown = true;
    for (auto& o : m_objects) {
        if (o && !o->m_parent) {
            tearDown(*o);
        }
    }
    m_components.items.clear();
    for (ComponentList& list : m_steps) {
        list.items.clear();
    }
    m_typeOrder.clear();
    m_queries.clear();
    m_queryIndex.clear();
    m_types.clear();
    m_objects.clear();
}

GameObject* Scene::createObject(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = object.get();
    raw->m_index = m_objects.size();
    m_objects.push_back(std::move(object));
    if (parent) {
        raw->setParent(parent, false);
    }
    return raw;
}

GameObject* Scene::createTemplate(std::string name) {
    GameObject* t = createObject(std::move(name));
    t->m_templateRoot = true;
    t->refreshActive(true);
    return t;
}

std::size_t Scene::objectCount() const {
    return m_objects.size() - m_objectHoles;
}

void Scene::reserve(std::size_t objects, std::size_t components) {
    m_objects.reserve(m_objects.size() + objects);
    m_components.items.reserve(m_components.items.size() + components);
    for (ComponentList& list : m_steps) {
        list.items.reserve(list.items.size() + components);
    }
    m_unstarted.reserve(m_unstarted.size() + components);
    if (m_batchDepth > 0) {
        m_awaitingAwake.reserve(m_awaitingAwake.size() + components);
    }
}

const Scene::TypeQuery& Scene::queryFor(std::type_index type,
                                        bool (*matches)(const Component&)) const {
    if (auto it = m_queryIndex.find(type); it != m_queryIndex.end()) {
        return m_queries[it->second];
    }
    m_queryIndex.emplace(type, m_queries.size());
    m_queries.push_back(TypeQuery{matches, {}});
    // A type with no component now is asked when its next one comes.
    for (ComponentTypeList* list : m_typeOrder) {
        for (Component* c : list->items) {
            if (c) {
                testQueries(*list, *c);
                break;
            }
        }
    }
    return m_queries.back();
}

void Scene::testQueries(ComponentTypeList& list, const Component& sample) const {
    for (; list.tested < m_queries.size(); ++list.tested) {
        TypeQuery& q = m_queries[list.tested];
        if (q.matches(sample)) {
            q.lists.push_back(&list);
        }
    }
}

ComponentTypeList& Scene::typeList(const std::type_info& info) {
    // A scene's objects come in runs of the same few types: a small cache by
    // the type's address spares hashing its name for nearly every component.
    TypeCacheEntry& cached =
        m_typeCache[(reinterpret_cast<std::uintptr_t>(&info) >> 4) % std::size(m_typeCache)];
    if (cached.info == &info) {
        return *cached.list;
    }
    std::unique_ptr<ComponentTypeList>& type = m_types[std::type_index(info)];
    if (!type) {
        type = std::make_unique<ComponentTypeList>();
        m_typeOrder.push_back(type.get());
    }
    cached = {&info, type.get()};
    return *type;
}

void Scene::registerComponent(Component& c) {
    if (c.m_object->isTemplate()) {
        return; // template scripts wake and run in their copies only
    }
    place(m_components, c, c.m_slot);
    for (int step = 0; step < 3; ++step) {
        place(m_steps[step], c, c.m_stepSlot[step]);
    }
    ComponentTypeList& type = typeList(typeid(c));
    c.m_typeList = &type;
    place(type, c, c.m_typeSlot);
    testQueries(type, c);
    c.m_serial = ++m_serials;
    m_unstarted.push_back(&c);
    if (m_batchDepth > 0) {
        m_awaitingAwake.push_back(&c);
    } else {
        awaken(c);
        finishCreation(c);
    }
}

void Scene::finishCreation(Component& c) {
    if (c.m_awoken && !c.m_destroyPending && !c.m_object->m_destroyPending) {
        c.afterAwake();
    }
}

void Scene::awaken(Component& c) {
    if (c.m_awoken) {
        return;
    }
    c.m_awoken = true;
    c.awake();
    GameObject& o = *c.m_object;
    setLive(c, o.activeInHierarchy() && c.m_enabled && !c.m_destroyPending && !o.destroyPending());
}

bool Scene::createdBefore(const Component* a, const Component* b) {
    return a->m_serial < b->m_serial;
}

void Scene::awaitStart(Component& c) {
    c.m_parked = false;
    m_unstarted.insert(std::upper_bound(m_unstarted.begin(), m_unstarted.end(), &c, createdBefore),
                       &c);
}

void Scene::setLive(Component& c, bool live) {
    if (c.m_live == live || !c.m_awoken) {
        return;
    }
    c.m_live = live;
    if (live && c.m_parked) {
        awaitStart(c);
    }
    if (live) {
        c.onEnable();
    } else {
        c.onDisable();
    }
}

Scene::Batch::Batch(Scene& scene) : m_scene(scene) {
    ++m_scene.m_batchDepth;
}

Scene::Batch::~Batch() {
    if (--m_scene.m_batchDepth > 0) {
        return;
    }
    // Awake calls may open batches of their own (copies made in awake), which
    // append here; walk by index.
    for (std::size_t i = 0; i < m_scene.m_awaitingAwake.size(); ++i) {
        m_scene.awaken(*m_scene.m_awaitingAwake[i]);
    }
    // Only now is it known which objects the creation itself removed.
    std::vector<Component*> created;
    created.swap(m_scene.m_awaitingAwake);
    for (Component* c : created) {
        m_scene.finishCreation(*c);
    }
}

GameObject* Scene::copyTree(const GameObject& original, GameObject* parent, CloneRemap& remap,
                            std::vector<std::pair<const Component*, Component*>>& copies) {
    GameObject* copy = createObject(original.m_name);
    copy->m_tag = original.m_tag;
    copy->m_layer = original.m_layer;
    copy->m_activeSelf = original.m_activeSelf;
    copy->m_transform.localPosition = original.m_transform.localPosition;
    copy->m_transform.localRotation = original.m_transform.localRotation;
    copy->m_transform.localScale = original.m_transform.localScale;
    if (parent) {
        copy->m_parent = parent;
        parent->m_children.push_back(copy);
    }
    copy->m_activeInHierarchy = copy->m_activeSelf && (parent ? parent->m_activeInHierarchy : true);
    remap.map(const_cast<GameObject*>(&original), copy);
    for (const auto& c : original.m_components) {
        if (c->m_destroyPending) {
            continue;
        }
        std::unique_ptr<Component> cc = c->clone();
        remap.map(c.get(), cc.get());
        copies.emplace_back(c.get(), cc.get());
        copy->attach(std::move(cc));
    }
    for (const GameObject* child : original.m_children) {
        if (!child->m_destroyPending) {
            copyTree(*child, copy, remap, copies);
        }
    }
    return copy;
}

GameObject* Scene::instantiate(const GameObject& original, GameObject* parent) {
    Batch batch(*this);
    std::vector<std::pair<const Component*, Component*>> copies;
    GameObject* root = nullptr;
    {
        CloneRemap remap;
        root = copyTree(original, nullptr, remap, copies);
        remap.apply();
    }
    if (parent) {
        root->setParent(parent, false);
    }
    return root;
}

GameObject* Scene::instantiate(const GameObject& original, const glm::vec3& position,
                               const glm::quat& rotation, GameObject* parent) {
    Batch batch(*this);
    GameObject* root = instantiate(original, parent);
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
    return root;
}

void Scene::markDestroyed(GameObject& o) {
    o.m_destroyPending = true;
    for (GameObject* c : o.m_children) {
        markDestroyed(*c);
    }
}

void Scene::destroy(GameObject* object) {
    if (!object || object->m_destroyPending || m_tearingDown) {
        return;
    }
    markDestroyed(*object);
    m_destroyQueue.emplace_back(object);
}

void Scene::destroy(Component* component) {
    if (!component || component->m_destroyPending || m_tearingDown) {
        return;
    }
    component->m_destroyPending = true;
    m_destroyQueue.emplace_back(component);
}

void Scene::markSurvivesLoads(GameObject* object) {
    if (!object) {
        return;
    }
    if (object->m_parent) {
        object->setParent(nullptr, true);
    }
    object->m_survivesLoads = true;
}

void Scene::tearDown(GameObject& o) {
    if (o.m_gone) {
        return; // moved into this tree after its own had gone
    }
    for (auto& c : o.m_components) {
        if (c->m_live) {
            c->m_live = false;
            c->onDisable();
        }
    }
    for (auto& c : o.m_components) {
        if (c->m_awoken) {
            c->onDestroy();
        }
    }
    // Index loop: an onDestroy may not add children, but be safe against it.
    for (std::size_t i = 0; i < o.m_children.size(); ++i) {
        tearDown(*o.m_children[i]);
    }
}

void Scene::eraseObject(GameObject& o) {
    for (GameObject* c : o.m_children) {
        c->m_parent = nullptr;
        eraseObject(*c);
    }
    o.m_children.clear();
    for (auto& c : o.m_components) {
        forget(*c);
    }
    m_objects[o.m_index].reset();
    ++m_objectHoles;
}

void Scene::forget(Component& c) {
    // Cleared rather than erased: a walk over the lists may be under way.
    clearSlot(m_components, c.m_slot);
    for (int step = 0; step < 3; ++step) {
        clearSlot(m_steps[step], c.m_stepSlot[step]);
    }
    if (c.m_typeList) {
        clearSlot(*c.m_typeList, c.m_typeSlot);
        c.m_typeList = nullptr;
    }
    // Only the few not yet started or woken wait in these.
    if (!c.m_started && !c.m_parked) {
        auto it = std::lower_bound(m_unstarted.begin(), m_unstarted.end(), &c, createdBefore);
        if (it != m_unstarted.end() && *it == &c) {
            m_unstarted.erase(it);
        }
    }
    if (!c.m_awoken) {
        std::erase(m_awaitingAwake, &c);
    }
}

void Scene::compact() {
    squeeze(m_components, [](Component& c) -> std::size_t& { return c.m_slot; });
    for (int step = 0; step < 3; ++step) {
        squeeze(m_steps[step], [step](Component& c) -> std::size_t& { return c.m_stepSlot[step]; });
    }
    for (ComponentTypeList* list : m_typeOrder) {
        squeeze(*list, [](Component& c) -> std::size_t& { return c.m_typeSlot; });
    }
    if (m_objectHoles == 0 || m_objectHoles * 4 < m_objects.size()) {
        return;
    }
    std::erase(m_objects, nullptr);
    m_objectHoles = 0;
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        m_objects[i]->m_index = i;
    }
}

void Scene::destroyNow(GameObject& root) {
    markDestroyed(root);
    tearDown(root);
    root.detachFromParent();
    eraseObject(root);
}

// The old scene at a load. The trees get their calls root by root as
// destroyNow gives them, and each is out of reach once its calls are done
// (handles read none, finds miss it); but the scene's lists are rebuilt once
// from what stays, and the objects are freed together at the end, instead of
// each one leaving every list on its own.
void Scene::retire(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*> gone;
    gone.swap(m_gone);
    gone.clear();
    gone.reserve(m_objects.size() - m_objectHoles);
    for (GameObject* r : roots) {
        if (r->m_gone) {
            continue; // a script moved it into a tree that went before it
        }
        markDestroyed(*r);
        tearDown(*r);
        r->detachFromParent();
        bury(*r, gone);
    }
    relist();
    // Children before their parents, each already cut from its parent, as
    // destroyNow frees them.
    for (GameObject* o : gone) {
        o->m_parent = nullptr;
        delete o;
    }
    gone.clear();
    m_gone.swap(gone);
}

void Scene::bury(GameObject& o, std::vector<GameObject*>& gone) {
    for (GameObject* c : o.m_children) {
        if (!c->m_gone) {
            bury(*c, gone);
        }
    }
    o.m_gone = true;
    for (auto& c : o.m_components) {
        c->m_destroyPending = true;
        c->cutHandles();
    }
    o.cutHandles();
    m_objects[o.m_index].release();
    ++m_objectHoles;
    gone.push_back(&o);
}

// The lists from the objects that stay, in creation order: they are few at a
// load, however large the scene that went.
void Scene::relist() {
    std::erase(m_objects, nullptr);
    m_objectHoles = 0;
    std::vector<Component*> kept;
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        GameObject& o = *m_objects[i];
        o.m_index = i;
        // A script may have moved a gone object under one that stays, or
        // this one under a gone object.
        if (o.m_parent && o.m_parent->m_gone) {
            o.m_parent = nullptr;
        }
        std::erase_if(o.m_children, [](const GameObject* c) { return c->m_gone; });
        for (const auto& c : o.m_components) {
            kept.push_back(c.get());
        }
    }
    std::sort(kept.begin(), kept.end(), createdBefore);
    std::erase_if(m_awaitingAwake, [](const Component* c) { return c->m_object->m_gone; });
    auto reset = [](ComponentList& list) {
        list.items.clear();
        list.holes = 0;
    };
    reset(m_components);
    for (ComponentList& list : m_steps) {
        reset(list);
    }
    for (ComponentTypeList* list : m_typeOrder) {
        reset(*list);
    }
    m_unstarted.clear();
    for (Component* c : kept) {
        if (c->m_slot == kNoSlot) {
            continue; // a template's, never listed
        }
        place(m_components, *c, c->m_slot);
        for (int step = 0; step < 3; ++step) {
            if (c->m_stepSlot[step] != kNoSlot) {
                place(m_steps[step], *c, c->m_stepSlot[step]);
            }
        }
        if (c->m_typeList) {
            place(*c->m_typeList, *c, c->m_typeSlot);
        }
        if (!c->m_started && !c->m_parked) {
            m_unstarted.push_back(c);
        }
    }
}

void Scene::flushDestroyed() {
    bool removedAny = false;
    // onDestroy may destroy more; keep going until the queue stays empty.
    while (!m_destroyQueue.empty()) {
        std::vector<Ref<Object>> queue;
        queue.swap(m_destroyQueue);
        for (Ref<Object>& ref : queue) {
            Object* target = ref.get();
            if (!target) {
                continue; // went with an ancestor
            }
            removedAny = true;
            if (auto* o = dynamic_cast<GameObject*>(target)) {
                destroyNow(*o);
            } else if (auto* c = dynamic_cast<Component*>(target)) {
                GameObject& owner = *c->m_object;
                if (c->m_live) {
                    c->m_live = false;
                    c->onDisable();
                }
                if (c->m_awoken) {
                    c->onDestroy();
                }
                forget(*c);
                auto& list = owner.m_components;
                list.erase(std::find_if(list.begin(), list.end(),
                                        [c](const auto& p) { return p.get() == c; }));
            }
        }
    }
    if (removedAny) {
        compact();
    }
}

void Scene::registerScene(int index, SceneBuilder builder) {
    m_builders[index] = std::move(builder);
}

void Scene::loadNow(int index) {
    auto it = m_builders.find(index);
    if (it == m_builders.end()) {
        logError("scene " + std::to_string(index) + " is not registered; load ignored");
        return;
    }
    std::vector<GameObject*> roots;
    for (auto& o : m_objects) {
        if (o && !o->m_parent && !o->m_survivesLoads) {
            roots.push_back(o.get());
        }
    }
    retire(roots);
    m_currentIndex = index;
    ++m_loadCount;
    {
        Batch batch(*this);
        it->second(*this);
    }
    // Whatever the new scene removed in its creation (a second copy of a
    // surviving object) goes before anything of it runs.
    flushDestroyed();
}

bool Scene::runRequestedLoad() {
    if (!m_requestedLoad) {
        return false;
    }
    const int index = *m_requestedLoad;
    m_requestedLoad.reset();
    loadNow(index);
    return true;
}

void Scene::runStarts() {
    // A start may create objects; those start in this same pass so that they
    // too run before the frame's steps.
    for (int guard = 0; guard < 16 && !m_unstarted.empty(); ++guard) {
        std::vector<Component*> pending;
        pending.swap(m_unstarted);
        std::vector<Component*> waiting;
        bool startedAny = false;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            Component* c = pending[i];
            if (!c->m_awoken) {
                waiting.push_back(c);
                continue;
            }
            if (!runs(*c)) {
                // Hidden objects' scripts wait outside the list, so that a
                // frame with nothing to start costs nothing however many wait.
                c->m_parked = true;
                continue;
            }
            c->m_started = true;
            startedAny = true;
            c->start();
        }
        // Both in creation order: those still waiting, and those created or
        // gone live during the starts.
        std::vector<Component*> next;
        next.reserve(waiting.size() + m_unstarted.size());
        std::merge(waiting.begin(), waiting.end(), m_unstarted.begin(), m_unstarted.end(),
                   std::back_inserter(next), createdBefore);
        m_unstarted.swap(next);
        if (!startedAny) {
            break;
        }
    }
}

void Scene::runStep(int step, void (Component::*call)(), std::uint8_t lacks) {
    // Creation order. A script whose step turns out to be the empty default
    // leaves this list for good; new components wait for their start.
    ComponentList& list = m_steps[step];
    const std::size_t n = list.items.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list.items[i];
        if (c && c->m_started && runs(*c)) {
            (c->*call)();
            if (c->m_lacks & lacks) {
                clearSlot(list, c->m_stepSlot[step]);
            }
        }
    }
    squeeze(list, [step](Component& c) -> std::size_t& { return c.m_stepSlot[step]; });
}

void Scene::runFixedUpdate() {
    runStep(0, &Component::fixedUpdate, Component::kLacksFixedUpdate);
}

void Scene::runUpdate() {
    runStep(1, &Component::update, Component::kLacksUpdate);
}

void Scene::runLateUpdate() {
    runStep(2, &Component::lateUpdate, Component::kLacksLateUpdate);
}

void Scene::broadcastPause(bool paused) {
    forEachLiveComponent([paused](Component& c) { c.onApplicationPause(paused); });
}

void Scene::broadcastQuit() {
    forEachLiveComponent([](Component& c) { c.onApplicationQuit(); });
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : m_objects) {
        if (o && o->activeInHierarchy() && o->compareTag(tag)) {
            out.push_back(o.get());
        }
    }
    return out;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    for (const auto& o : m_objects) {
        if (o && o->activeInHierarchy() && o->compareTag(tag)) {
            return o.get();
        }
    }
    return nullptr;
}

GameObject* Scene::find(std::string_view name) const {
    const auto slash = name.find('/');
    const std::string_view head = name.substr(0, slash);
    for (const auto& o : m_objects) {
        if (o && !o->m_parent && o->m_name == head && !o->isTemplate()) {
            if (slash == std::string_view::npos) {
                if (o->activeInHierarchy()) {
                    return o.get();
                }
            } else if (GameObject* c = o->findChild(name.substr(slash + 1))) {
                return c;
            }
        }
    }
    if (slash != std::string_view::npos) {
        return nullptr;
    }
    for (const auto& o : m_objects) {
        if (o && o->activeInHierarchy() && o->m_name == name) {
            return o.get();
        }
    }
    return nullptr;
}

} // namespace engine
