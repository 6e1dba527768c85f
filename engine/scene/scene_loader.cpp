#include "engine/scene/scene_loader.h"

#include "engine/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace engine {

using nlohmann::json;

struct SceneDocument::Data {
    json objects = json::array();
    json templates = json::array();
};

SceneDocument::SceneDocument() : m_data(std::make_unique<Data>()) {}
SceneDocument::~SceneDocument() = default;

namespace {

bool readFile(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool parseJson(std::string_view text, const std::string& where, json& out, std::string& error) {
    try {
        out = json::parse(text);
        return true;
    } catch (const json::parse_error& e) {
        error = where + ": " + e.what();
        return false;
    }
}

// Replaces {"include": file} entries by the objects of that file, and
// gathers the included files' templates.
bool expandIncludes(json& list, json& templates, const std::filesystem::path& dir, int depth,
                    std::string& error) {
    if (!list.is_array()) {
        error = "\"objects\" and \"children\" must be arrays";
        return false;
    }
    json out = json::array();
    for (json& entry : list) {
        if (entry.is_object() && entry.contains("include")) {
            if (depth > 8 || !entry["include"].is_string()) {
                error = "bad include (not a file name, or nested too deep)";
                return false;
            }
            const std::filesystem::path file = dir / entry["include"].get<std::string>();
            std::string text;
            if (!readFile(file, text)) {
                error = "cannot read included file " + file.filename().string();
                return false;
            }
            json doc;
            if (!parseJson(text, file.filename().string(), doc, error)) {
                return false;
            }
            json objects = doc.value("objects", json::array());
            if (!expandIncludes(objects, templates, file.parent_path(), depth + 1, error)) {
                return false;
            }
            json more = doc.value("templates", json::array());
            if (!expandIncludes(more, templates, file.parent_path(), depth + 1, error)) {
                return false;
            }
            for (json& t : more) {
                templates.push_back(std::move(t));
            }
            for (json& o : objects) {
                out.push_back(std::move(o));
            }
            continue;
        }
        if (entry.is_object() && entry.contains("children")) {
            if (!expandIncludes(entry["children"], templates, dir, depth + 1, error)) {
                return false;
            }
        }
        out.push_back(std::move(entry));
    }
    list = std::move(out);
    return true;
}

bool readVec(const json& j, float* out, int n) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!j[static_cast<std::size_t>(i)].is_number()) {
            return false;
        }
        out[i] = j[static_cast<std::size_t>(i)].get<float>();
    }
    return true;
}

using IdMap = std::map<std::string, GameObject*, std::less<>>;

class JsonFields : public FieldVisitor {
public:
    JsonFields(const json& desc, const IdMap& ids, std::string context)
        : m_ids(ids), m_context(std::move(context)) {
        m_stack.push_back(&desc);
    }

    void field(std::string_view name, int& v) override {
        if (const json* j = take(name)) {
            if (j->is_number_integer() ||
                (j->is_number() && j->get<double>() == std::floor(j->get<double>()))) {
                v = j->get<int>();
            } else {
                wrong(name, "an integer");
            }
        }
    }
    void field(std::string_view name, float& v) override {
        if (const json* j = take(name)) {
            j->is_number() ? void(v = j->get<float>()) : wrong(name, "a number");
        }
    }
    void field(std::string_view name, bool& v) override {
        if (const json* j = take(name)) {
            j->is_boolean() ? void(v = j->get<bool>()) : wrong(name, "true or false");
        }
    }
    void field(std::string_view name, std::string& v) override {
        if (const json* j = take(name)) {
            j->is_string() ? void(v = j->get<std::string>()) : wrong(name, "a text");
        }
    }
    void field(std::string_view name, glm::vec2& v) override { vec(name, &v.x, 2); }
    void field(std::string_view name, glm::vec3& v) override { vec(name, &v.x, 3); }
    void field(std::string_view name, glm::vec4& v) override { vec(name, &v.x, 4); }
    void field(std::string_view name, std::vector<int>& v) override { list(name, v, "integers"); }
    void field(std::string_view name, std::vector<float>& v) override { list(name, v, "numbers"); }
    void field(std::string_view name, std::vector<std::string>& v) override {
        list(name, v, "texts");
    }
    void field(std::string_view name, Ref<GameObject>& v) override { readObject(name, v); }
    void field(std::string_view name, std::vector<Ref<GameObject>>& v) override {
        readObjectList(name, v);
    }

    void warnUnused() const {
        const json& desc = *m_stack.front();
        for (auto it = desc.begin(); it != desc.end(); ++it) {
            if (it.key() != "type" && !m_used.front().contains(it.key())) {
                logWarning("scene: " + m_context + " has no field '" + it.key() + "'");
            }
        }
    }

protected:
    bool readObject(std::string_view name, Ref<GameObject>& out) override {
        const json* j = take(name);
        if (!j) {
            return false;
        }
        out = resolve(name, *j);
        return true;
    }
    bool readObjectList(std::string_view name, std::vector<Ref<GameObject>>& out) override {
        const json* j = take(name);
        if (!j) {
            return false;
        }
        if (!j->is_array()) {
            wrong(name, "a list of object ids");
            return false;
        }
        out.clear();
        for (const json& e : *j) {
            out.emplace_back(resolve(name, e));
        }
        return true;
    }
    void missingComponent(std::string_view name, GameObject* object) override {
        logWarning("scene: " + m_context + "." + std::string(name) + ": object '" + object->name() +
                   "' lacks the component the field needs");
    }
    int beginList(std::string_view name) override {
        const json* j = take(name);
        if (!j) {
            return -1;
        }
        if (!j->is_array()) {
            wrong(name, "a list");
            return -1;
        }
        m_lists.push_back(j);
        return static_cast<int>(j->size());
    }
    void enterElement(int index) override {
        m_stack.push_back(&(*m_lists.back())[static_cast<std::size_t>(index)]);
        m_used.emplace_back();
    }
    void leaveElement() override {
        m_stack.pop_back();
        m_used.pop_back();
    }
    void endList() override { m_lists.pop_back(); }

private:
    const json* take(std::string_view name) {
        const json& desc = *m_stack.back();
        if (!desc.is_object()) {
            return nullptr;
        }
        auto it = desc.find(name);
        if (it == desc.end()) {
            return nullptr;
        }
        m_used.back().emplace(name);
        return &*it;
    }
    void wrong(std::string_view name, const char* expected) {
        logWarning("scene: " + m_context + "." + std::string(name) + " should be " + expected +
                   "; keeping its default");
    }
    void vec(std::string_view name, float* out, int n) {
        if (const json* j = take(name)) {
            float tmp[4];
            if (readVec(*j, tmp, n)) {
                std::copy(tmp, tmp + n, out);
            } else {
                wrong(name, "a list of numbers of the right length");
            }
        }
    }
    template <class T> void list(std::string_view name, std::vector<T>& v, const char* what) {
        if (const json* j = take(name)) {
            try {
                v = j->get<std::vector<T>>();
            } catch (const json::exception&) {
                wrong(name, (std::string("a list of ") + what).c_str());
            }
        }
    }
    GameObject* resolve(std::string_view name, const json& j) {
        if (j.is_null()) {
            return nullptr;
        }
        if (!j.is_string()) {
            wrong(name, "an object id");
            return nullptr;
        }
        auto it = m_ids.find(j.get<std::string>());
        if (it == m_ids.end()) {
            logWarning("scene: " + m_context + "." + std::string(name) + ": no object with id '" +
                       j.get<std::string>() + "'");
            return nullptr;
        }
        return it->second;
    }

    const IdMap& m_ids;
    std::string m_context;
    std::vector<const json*> m_stack;
    std::vector<const json*> m_lists;
    std::vector<std::set<std::string, std::less<>>> m_used{1};
};

struct PendingFields {
    Component* component;
    const json* desc;
    std::string context;
};

class Builder {
public:
    explicit Builder(Scene& scene) : m_scene(scene) {}

    void buildTemplates(const json& list) {
        for (const json& desc : list) {
            if (!desc.is_object()) {
                continue;
            }
            GameObject* root = m_scene.createTemplate(desc.value("name", std::string("Template")));
            describe(*root, desc);
        }
        applyFields();
    }

    void buildObjects(const json& list, GameObject* parent) {
        for (const json& desc : list) {
            if (!desc.is_object()) {
                logWarning("scene: an object entry is not an object; skipped");
                continue;
            }
            if (desc.contains("copyOf")) {
                copy(desc, parent);
                continue;
            }
            GameObject* o =
                m_scene.createObject(desc.value("name", std::string("GameObject")), parent);
            describe(*o, desc);
        }
    }

    void applyFields() {
        for (const PendingFields& p : m_pending) {
            JsonFields visitor(*p.desc, m_ids, p.context);
            p.component->fields(visitor);
            visitor.warnUnused();
        }
        m_pending.clear();
    }

private:
    void place(GameObject& o, const json& desc) {
        Transform& t = o.transform();
        float v[4];
        if (desc.contains("position")) {
            readVec(desc["position"], v, 3) ? void(t.localPosition = {v[0], v[1], v[2]})
                                            : bad(o, "position");
        }
        if (desc.contains("rotation")) {
            readVec(desc["rotation"], v, 4)
                ? void(t.localRotation = glm::normalize(glm::quat(v[3], v[0], v[1], v[2])))
                : bad(o, "rotation");
        }
        if (desc.contains("euler")) {
            readVec(desc["euler"], v, 3) ? t.setLocalEulerAngles({v[0], v[1], v[2]})
                                         : bad(o, "euler");
        }
        if (desc.contains("scale")) {
            readVec(desc["scale"], v, 3) ? void(t.localScale = {v[0], v[1], v[2]})
                                         : bad(o, "scale");
        }
        if (desc.contains("layer") && desc["layer"].is_number_integer()) {
            o.setLayer(desc["layer"].get<int>());
        }
        if (desc.contains("tag") && desc["tag"].is_string()) {
            o.setTag(desc["tag"].get<std::string>());
        }
        if (desc.contains("name") && desc["name"].is_string()) {
            o.setName(desc["name"].get<std::string>());
        }
    }

    void bad(const GameObject& o, const char* what) {
        logWarning("scene: object '" + o.name() + "' has a malformed \"" + what + "\"; ignored");
    }

    void registerId(GameObject& o, const json& desc) {
        const std::string id = desc.contains("id") && desc["id"].is_string()
                                   ? desc["id"].get<std::string>()
                                   : o.name();
        if (!m_ids.emplace(id, &o).second && desc.contains("id")) {
            logWarning("scene: the id '" + id + "' is used twice; references find the first");
        }
    }

    void addComponents(GameObject& o, const json& desc, bool overrideExisting) {
        if (!desc.contains("components")) {
            return;
        }
        for (const json& c : desc["components"]) {
            const std::string type = c.is_object() ? c.value("type", std::string()) : std::string();
            if (overrideExisting) {
                if (Component* existing = findByType(o, type)) {
                    m_pending.push_back({existing, &c, o.name() + "." + type});
                    continue;
                }
            }
            std::unique_ptr<Component> component = ComponentRegistry::global().create(type);
            if (!component) {
                logWarning("scene: object '" + o.name() + "': unknown component type '" + type +
                           "'");
                continue;
            }
            Component* raw = o.addComponent(std::move(component));
            m_pending.push_back({raw, &c, o.name() + "." + type});
        }
    }

    Component* findByType(GameObject& o, const std::string& type) {
        for (const auto& c : o.components()) {
            if (ComponentRegistry::global().matches(type, *c)) {
                return c.get();
            }
        }
        return nullptr;
    }

    void describe(GameObject& o, const json& desc) {
        place(o, desc);
        registerId(o, desc);
        addComponents(o, desc, false);
        if (desc.contains("children")) {
            buildObjects(desc["children"], &o);
        }
        if (desc.contains("active") && desc["active"].is_boolean()) {
            o.setActive(desc["active"].get<bool>());
        }
    }

    void copy(const json& desc, GameObject* parent) {
        const json& from = desc["copyOf"];
        auto it = from.is_string() ? m_ids.find(from.get<std::string>()) : m_ids.end();
        if (it == m_ids.end()) {
            logWarning("scene: copyOf names no template: " + from.dump());
            return;
        }
        GameObject* o = m_scene.instantiate(*it->second, parent);
        place(*o, desc);
        registerId(*o, desc);
        addComponents(*o, desc, true);
        if (desc.contains("children")) {
            buildObjects(desc["children"], o);
        }
        if (desc.contains("active") && desc["active"].is_boolean()) {
            o->setActive(desc["active"].get<bool>());
        }
    }

    Scene& m_scene;
    IdMap m_ids;
    std::vector<PendingFields> m_pending;
};

} // namespace

std::shared_ptr<SceneDocument> SceneDocument::parse(std::string_view text, std::string& error,
                                                    const std::filesystem::path& includeDir) {
    json doc;
    if (!parseJson(text, "scene", doc, error)) {
        return nullptr;
    }
    if (!doc.is_object()) {
        error = "a scene file holds one JSON object";
        return nullptr;
    }
    std::shared_ptr<SceneDocument> result(new SceneDocument());
    result->m_data->objects = doc.value("objects", json::array());
    result->m_data->templates = doc.value("templates", json::array());
    json& templates = result->m_data->templates;
    json extra = json::array();
    if (!expandIncludes(result->m_data->objects, extra, includeDir, 0, error) ||
        !expandIncludes(templates, extra, includeDir, 0, error)) {
        return nullptr;
    }
    for (json& t : extra) {
        templates.push_back(std::move(t));
    }
    return result;
}

std::shared_ptr<SceneDocument> SceneDocument::load(const std::filesystem::path& file,
                                                   std::string& error) {
    std::string text;
    if (!readFile(file, text)) {
        error = "cannot read " + file.string();
        return nullptr;
    }
    auto doc = parse(text, error, file.parent_path());
    if (!doc) {
        error = file.filename().string() + ": " + error;
    }
    return doc;
}

void SceneDocument::build(Scene& scene) const {
    Scene::Batch batch(scene);
    Builder builder(scene);
    builder.buildTemplates(m_data->templates);
    builder.buildObjects(m_data->objects, nullptr);
    builder.applyFields();
}

SceneBuilder sceneBuilder(std::shared_ptr<const SceneDocument> document) {
    return [document](Scene& scene) { document->build(scene); };
}

} // namespace engine
