#include "engine/scene/scene_loader.h"

#include "engine/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

#include <cfloat>
#include <climits>
#include <cmath>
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
    std::string file; // named in warnings about the top file's objects
};

SceneDocument::SceneDocument() : m_data(std::make_unique<Data>()) {}
SceneDocument::~SceneDocument() = default;

namespace {

// Entries spliced in from an included file carry its name, so that warnings
// about them name the file the designer has to open.
constexpr const char* kFileKey = "\x01file";
// Deeper trees are refused: the builder and the transforms recurse.
constexpr int kMaxNesting = 100;
constexpr int kMaxIncludeDepth = 8;
// Larger files are refused rather than read until memory runs out.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

bool readFile(const std::filesystem::path& file, std::string& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "cannot read " + file.filename().string() + ": not a file";
        return false;
    }
    if (std::filesystem::file_size(file, ec) > kMaxFileBytes) {
        error = file.filename().string() + " is larger than a scene file can be";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.filename().string();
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
    } catch (const json::exception& e) {
        // parse errors, and numbers beyond a double (1e400)
        error = where + ": " + e.what();
        return false;
    }
    if (!out.is_object()) {
        error = where + ": a scene file holds one JSON object, not " + std::string(out.type_name());
        return false;
    }
    return true;
}

// doc[key] moved out, or an empty list when absent; false when it is not a list.
bool takeList(json& doc, const char* key, const std::string& where, json& out, std::string& error) {
    auto it = doc.find(key);
    if (it == doc.end()) {
        out = json::array();
        return true;
    }
    if (!it->is_array()) {
        error = where + ": \"" + key + "\" should be a list, not " + it->type_name();
        return false;
    }
    out = std::move(*it);
    return true;
}

// Replaces {"include": file} entries by the objects of that file, and
// gathers the included files' templates.
bool expandIncludes(json& list, json& templates, const std::filesystem::path& dir,
                    const std::string& where, int includeDepth, int nesting, std::string& error) {
    if (nesting > kMaxNesting) {
        error = where + ": objects nested deeper than " + std::to_string(kMaxNesting) + " levels";
        return false;
    }
    json out = json::array();
    for (json& entry : list) {
        if (entry.is_object() && entry.contains("include")) {
            if (includeDepth >= kMaxIncludeDepth || !entry["include"].is_string()) {
                error = where + ": bad include (not a file name, or nested too deep)";
                return false;
            }
            const std::filesystem::path file = dir / entry["include"].get<std::string>();
            const std::string name = file.filename().string();
            std::string text;
            json doc;
            json objects;
            json more;
            if (!readFile(file, text, error) || !parseJson(text, name, doc, error) ||
                !takeList(doc, "objects", name, objects, error) ||
                !takeList(doc, "templates", name, more, error) ||
                !expandIncludes(objects, templates, file.parent_path(), name, includeDepth + 1,
                                nesting, error) ||
                !expandIncludes(more, templates, file.parent_path(), name, includeDepth + 1,
                                nesting, error)) {
                return false;
            }
            for (json* part : {&more, &objects}) {
                for (json& o : *part) {
                    if (o.is_object() && !o.contains(kFileKey)) {
                        o[kFileKey] = name;
                    }
                }
            }
            for (json& t : more) {
                templates.push_back(std::move(t));
            }
            for (json& o : objects) {
                out.push_back(std::move(o));
            }
            continue;
        }
        if (entry.is_object()) {
            auto children = entry.find("children");
            // A children entry that is not a list is reported by the builder.
            if (children != entry.end() && children->is_array() &&
                !expandIncludes(*children, templates, dir, where, includeDepth, nesting + 1,
                                error)) {
                return false;
            }
        }
        out.push_back(std::move(entry));
    }
    list = std::move(out);
    return true;
}

enum class Number { Ok, WrongKind, OutOfRange };

// Integers, and numbers written with no fraction (2.0), within int.
Number toInt(const json& j, int& out) {
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT_MAX)) {
            return Number::OutOfRange;
        }
        out = static_cast<int>(u);
        return Number::Ok;
    }
    if (j.is_number_integer()) {
        const auto i = j.get<std::int64_t>();
        if (i < INT_MIN || i > INT_MAX) {
            return Number::OutOfRange;
        }
        out = static_cast<int>(i);
        return Number::Ok;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        if (d != std::floor(d)) {
            return Number::WrongKind;
        }
        if (d < INT_MIN || d > INT_MAX) {
            return Number::OutOfRange;
        }
        out = static_cast<int>(d);
        return Number::Ok;
    }
    return Number::WrongKind;
}

// Finite floats only: 1e300 is a double but no float.
Number toFloat(const json& j, float& out) {
    if (!j.is_number()) {
        return Number::WrongKind;
    }
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
        return Number::OutOfRange;
    }
    out = static_cast<float>(d);
    return Number::Ok;
}

bool readVec(const json& j, float* out, int n) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (toFloat(j[static_cast<std::size_t>(i)], out[i]) != Number::Ok) {
            return false;
        }
    }
    return true;
}

const char* kIntRange = "an integer from -2147483648 to 2147483647";

using IdMap = std::map<std::string, GameObject*, std::less<>>;

class JsonFields : public FieldVisitor {
public:
    JsonFields(const json& desc, const IdMap& ids, std::string context)
        : m_ids(ids), m_context(std::move(context)) {
        m_stack.push_back(&desc);
    }

    void field(std::string_view name, int& v) override {
        if (const json* j = take(name)) {
            int value = 0;
            switch (toInt(*j, value)) {
            case Number::Ok:
                v = value;
                break;
            case Number::WrongKind:
                wrong(name, "an integer");
                break;
            case Number::OutOfRange:
                wrong(name, kIntRange);
                break;
            }
        }
    }
    void field(std::string_view name, float& v) override {
        if (const json* j = take(name)) {
            float value = 0.f;
            switch (toFloat(*j, value)) {
            case Number::Ok:
                v = value;
                break;
            case Number::WrongKind:
                wrong(name, "a number");
                break;
            case Number::OutOfRange:
                wrong(name, "a finite number");
                break;
            }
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
    void field(std::string_view name, std::vector<int>& v) override {
        list(name, v, "a list of integers from -2147483648 to 2147483647",
             [](const json& e, int& out) { return toInt(e, out) == Number::Ok; });
    }
    void field(std::string_view name, std::vector<float>& v) override {
        list(name, v, "a list of finite numbers",
             [](const json& e, float& out) { return toFloat(e, out) == Number::Ok; });
    }
    void field(std::string_view name, std::vector<std::string>& v) override {
        list(name, v, "a list of texts", [](const json& e, std::string& out) {
            if (!e.is_string()) {
                return false;
            }
            out = e.get<std::string>();
            return true;
        });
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
        logWarning("scene: " + m_context + "." + path(name) + ": object '" + object->name() +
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
        m_lists.push_back({j, path(name)});
        return static_cast<int>(j->size());
    }
    void enterElement(int index) override {
        const json* element = &(*m_lists.back().list)[static_cast<std::size_t>(index)];
        m_prefix.push_back(m_lists.back().path + "[" + std::to_string(index) + "]");
        if (!element->is_object()) {
            logWarning("scene: " + m_context + "." + m_prefix.back() +
                       " should be an object; its fields keep their defaults");
        }
        m_stack.push_back(element);
        m_used.emplace_back();
    }
    void leaveElement() override {
        m_stack.pop_back();
        m_used.pop_back();
        m_prefix.pop_back();
    }
    void endList() override { m_lists.pop_back(); }

private:
    struct OpenList {
        const json* list;
        std::string path;
    };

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
    // "steps[1].note" inside a list of records, else the field's name.
    std::string path(std::string_view name) const {
        return m_prefix.empty() ? std::string(name) : m_prefix.back() + "." + std::string(name);
    }
    void wrong(std::string_view name, const char* expected) {
        logWarning("scene: " + m_context + "." + path(name) + " should be " + expected +
                   "; keeping its default");
    }
    void vec(std::string_view name, float* out, int n) {
        if (const json* j = take(name)) {
            float tmp[4];
            if (readVec(*j, tmp, n)) {
                std::copy(tmp, tmp + n, out);
            } else {
                wrong(name, "a list of finite numbers of the right length");
            }
        }
    }
    template <class T, class Read>
    void list(std::string_view name, std::vector<T>& v, const char* what, Read read) {
        const json* j = take(name);
        if (!j) {
            return;
        }
        std::vector<T> values;
        bool ok = j->is_array();
        if (ok) {
            values.resize(j->size());
            for (std::size_t i = 0; ok && i < values.size(); ++i) {
                ok = read((*j)[i], values[i]);
            }
        }
        ok ? void(v = std::move(values)) : wrong(name, what);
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
            logWarning("scene: " + m_context + "." + path(name) + ": no object with id '" +
                       j.get<std::string>() + "'");
            return nullptr;
        }
        return it->second;
    }

    const IdMap& m_ids;
    std::string m_context;
    std::vector<const json*> m_stack;
    std::vector<OpenList> m_lists;
    std::vector<std::string> m_prefix;
    std::vector<std::set<std::string, std::less<>>> m_used{1};
};

struct PendingFields {
    Component* component;
    const json* desc;
    std::string context;
};

class Builder {
public:
    Builder(Scene& scene, std::string file) : m_scene(scene), m_file(std::move(file)) {}

    void buildTemplates(const json& list) {
        for (const json& desc : list) {
            if (!desc.is_object()) {
                logWarning("scene: " + m_file + ": a template entry is not an object; skipped");
                continue;
            }
            const std::string& file = fileOf(desc, m_file);
            GameObject* root = m_scene.createTemplate(text(desc, "name", "Template", file));
            describe(*root, desc, file);
        }
        applyFields();
    }

    void buildObjects(const json& list, GameObject* parent, const std::string& inherited) {
        for (const json& desc : list) {
            if (!desc.is_object()) {
                logWarning("scene: " + inherited + ": an object entry is not an object; skipped");
                continue;
            }
            const std::string& file = fileOf(desc, inherited);
            if (desc.contains("copyOf")) {
                copy(desc, parent, file);
                continue;
            }
            GameObject* o = m_scene.createObject(text(desc, "name", "GameObject", file), parent);
            describe(*o, desc, file);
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
    static const std::string& fileOf(const json& desc, const std::string& inherited) {
        auto it = desc.find(kFileKey);
        return it != desc.end() && it->is_string() ? it->get_ref<const std::string&>() : inherited;
    }

    // A text member (name, id, tag, type) or the default, with a warning
    // when it is there but not a text.
    std::string text(const json& desc, const char* key, const char* fallback,
                     const std::string& file) {
        auto it = desc.find(key);
        if (it == desc.end()) {
            return fallback;
        }
        if (!it->is_string()) {
            const std::string name = key == std::string_view("name")
                                         ? std::string(fallback)
                                         : text(desc, "name", "GameObject", file);
            logWarning("scene: " + file + ": object '" + name + "': \"" + key +
                       "\" should be a text, not " + it->type_name() + "; keeping its default");
            return fallback;
        }
        return it->get<std::string>();
    }

    // A copy takes its name here; a new object was created with it.
    void place(GameObject& o, const json& desc, const std::string& file, bool isCopy) {
        Transform& t = o.transform();
        float v[4];
        if (desc.contains("position")) {
            readVec(desc["position"], v, 3) ? void(t.localPosition = {v[0], v[1], v[2]})
                                            : bad(o, file, "position", "3 finite numbers");
        }
        if (desc.contains("rotation")) {
            // A zero quaternion names no rotation and normalises to NaN.
            if (readVec(desc["rotation"], v, 4) &&
                v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3] > 1e-12f) {
                t.localRotation = glm::normalize(glm::quat(v[3], v[0], v[1], v[2]));
            } else {
                bad(o, file, "rotation", "4 finite numbers x, y, z, w, not all 0");
            }
        }
        if (desc.contains("euler")) {
            readVec(desc["euler"], v, 3) ? t.setLocalEulerAngles({v[0], v[1], v[2]})
                                         : bad(o, file, "euler", "3 finite numbers");
        }
        if (desc.contains("scale")) {
            readVec(desc["scale"], v, 3) ? void(t.localScale = {v[0], v[1], v[2]})
                                         : bad(o, file, "scale", "3 finite numbers");
        }
        if (desc.contains("layer")) {
            int layer = 0;
            if (toInt(desc["layer"], layer) == Number::Ok && layer >= 0 && layer <= 31) {
                o.setLayer(layer);
            } else {
                bad(o, file, "layer", "an integer from 0 to 31");
            }
        }
        if (desc.contains("tag")) {
            o.setTag(text(desc, "tag", o.tag().c_str(), file));
        }
        if (isCopy && desc.contains("name")) {
            o.setName(text(desc, "name", o.name().c_str(), file));
        }
    }

    void bad(const GameObject& o, const std::string& file, const char* what, const char* expected) {
        logWarning("scene: " + file + ": object '" + o.name() + "': \"" + what + "\" should be " +
                   expected + "; keeping its default");
    }

    void registerId(GameObject& o, const json& desc, const std::string& file) {
        const std::string id = text(desc, "id", o.name().c_str(), file);
        if (!m_ids.emplace(id, &o).second && desc.contains("id")) {
            logWarning("scene: " + file + ": the id '" + id +
                       "' is used twice; references find the first");
        }
    }

    void addComponents(GameObject& o, const json& desc, bool overrideExisting,
                       const std::string& file) {
        auto list = desc.find("components");
        if (list == desc.end()) {
            return;
        }
        if (!list->is_array()) {
            bad(o, file, "components", "a list");
            return;
        }
        for (const json& c : *list) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                logWarning("scene: " + file + ": object '" + o.name() +
                           "': a component entry is not an object with a \"type\" text; skipped");
                continue;
            }
            const std::string& type = c["type"].get_ref<const std::string&>();
            const std::string context = file + ": object '" + o.name() + "': " + type;
            if (overrideExisting) {
                if (Component* existing = findByType(o, type)) {
                    m_pending.push_back({existing, &c, context});
                    continue;
                }
            }
            std::unique_ptr<Component> component = ComponentRegistry::global().create(type);
            if (!component) {
                logWarning("scene: " + file + ": object '" + o.name() +
                           "': unknown component type '" + type + "'");
                continue;
            }
            Component* raw = o.addComponent(std::move(component));
            m_pending.push_back({raw, &c, context});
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

    void finish(GameObject& o, const json& desc, const std::string& file) {
        if (auto children = desc.find("children"); children != desc.end()) {
            children->is_array() ? buildObjects(*children, &o, file)
                                 : bad(o, file, "children", "a list");
        }
        if (auto active = desc.find("active"); active != desc.end()) {
            active->is_boolean() ? o.setActive(active->get<bool>())
                                 : bad(o, file, "active", "true or false");
        }
    }

    void describe(GameObject& o, const json& desc, const std::string& file) {
        place(o, desc, file, false);
        registerId(o, desc, file);
        addComponents(o, desc, false, file);
        finish(o, desc, file);
    }

    void copy(const json& desc, GameObject* parent, const std::string& file) {
        const json& from = desc["copyOf"];
        auto it = from.is_string() ? m_ids.find(from.get<std::string>()) : m_ids.end();
        if (it == m_ids.end()) {
            // Appended, not chained with +: GCC 12's -Wrestrict misfires on
            // that in optimised builds.
            std::string what = "scene: ";
            what += file;
            what += ": copyOf names no template: ";
            if (from.is_string()) {
                what += '\'';
                what += from.get<std::string>();
                what += '\'';
            } else {
                what += from.type_name();
            }
            logWarning(what);
            return;
        }
        GameObject* o = m_scene.instantiate(*it->second, parent);
        place(*o, desc, file, true);
        registerId(*o, desc, file);
        addComponents(*o, desc, true, file);
        finish(*o, desc, file);
    }

    Scene& m_scene;
    std::string m_file;
    IdMap m_ids;
    std::vector<PendingFields> m_pending;
};

} // namespace

std::shared_ptr<SceneDocument> SceneDocument::parse(std::string_view text, std::string& error,
                                                    const std::filesystem::path& includeDir,
                                                    std::string_view fileName) {
    const std::string where = fileName.empty() ? std::string("scene") : std::string(fileName);
    json doc;
    std::shared_ptr<SceneDocument> result(new SceneDocument());
    Data& data = *result->m_data;
    data.file = where;
    json extra = json::array();
    if (!parseJson(text, where, doc, error) ||
        !takeList(doc, "objects", where, data.objects, error) ||
        !takeList(doc, "templates", where, data.templates, error) ||
        !expandIncludes(data.objects, extra, includeDir, where, 0, 0, error) ||
        !expandIncludes(data.templates, extra, includeDir, where, 0, 0, error)) {
        return nullptr;
    }
    for (json& t : extra) {
        data.templates.push_back(std::move(t));
    }
    return result;
}

std::shared_ptr<SceneDocument> SceneDocument::load(const std::filesystem::path& file,
                                                   std::string& error) {
    std::string text;
    if (!readFile(file, text, error)) {
        return nullptr;
    }
    return parse(text, error, file.parent_path(), file.filename().string());
}

void SceneDocument::build(Scene& scene) const {
    Scene::Batch batch(scene);
    Builder builder(scene, m_data->file);
    builder.buildTemplates(m_data->templates);
    builder.buildObjects(m_data->objects, nullptr, m_data->file);
    builder.applyFields();
}

SceneBuilder sceneBuilder(std::shared_ptr<const SceneDocument> document) {
    return [document](Scene& scene) { document->build(scene); };
}

} // namespace engine
