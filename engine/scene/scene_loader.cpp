#include "engine/scene/scene_loader.h"

#include "engine/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

namespace engine {

using nlohmann::json;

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

// A member of a JSON object. A short list of finite numbers (a vector,
// a colour) is read once, here, rather than on every build.
struct FieldEntry {
    std::string_view key;
    std::uint64_t head; // the key's first 8 bytes: most compares end here
    const json* value;
    int vecSize = -1; // the list's length when it is such a list
    float vec[4] = {};
};

// The members of a JSON object in its own (sorted) order, found by a short
// linear search: far cheaper than the object's map for the few fields a
// component has.
using FieldTable = std::vector<FieldEntry>;

std::uint64_t headOf(std::string_view key) {
    std::uint64_t head = 0;
    std::memcpy(&head, key.data(), std::min<std::size_t>(key.size(), sizeof head));
    return head;
}

void fillTable(const json& j, FieldTable& table) {
    table.clear();
    if (j.is_object()) {
        table.reserve(j.size());
        for (auto it = j.begin(); it != j.end(); ++it) {
            FieldEntry& e = table.emplace_back(FieldEntry{it.key(), headOf(it.key()), &it.value()});
            const json& v = it.value();
            if (v.is_array() && v.size() <= 4 && readVec(v, e.vec, static_cast<int>(v.size()))) {
                e.vecSize = static_cast<int>(v.size());
            }
        }
    }
}

enum class Kind : std::uint8_t { Absent, Ok, Wrong };

// A document is read once into this form and built from it on every load:
// the members an object uses are looked up and checked here, the warnings
// they draw are given (in the same order) by each build.
struct PreparedComponent {
    const std::string* type = nullptr; // none: the entry is no object with a type text
    FieldTable fields;
    // Looked up by the first build that finds the type registered.
    mutable const ComponentRegistry::Entry* entry = nullptr;

    const ComponentRegistry::Entry* registered() const {
        if (!entry) {
            entry = ComponentRegistry::global().find(*type);
        }
        return entry;
    }
};

struct PreparedObject {
    const json* desc = nullptr;        // none: the entry is not an object
    const std::string* file = nullptr; // named in its warnings
    const json* name = nullptr;        // each member, when present
    const json* id = nullptr;
    const json* tag = nullptr;
    const json* copyOf = nullptr;
    Kind position = Kind::Absent;
    Kind rotation = Kind::Absent;
    Kind euler = Kind::Absent;
    Kind scale = Kind::Absent;
    Kind layer = Kind::Absent;
    Kind active = Kind::Absent;
    Kind components = Kind::Absent;
    Kind children = Kind::Absent;
    bool activeValue = true;
    int layerValue = 0;
    glm::vec3 positionValue{0.f};
    glm::quat rotationValue{1.f, 0.f, 0.f, 0.f};
    glm::vec3 eulerValue{0.f};
    glm::vec3 scaleValue{1.f};
    // Beside the rest rather than in the document's scattered texts.
    std::string nameText;
    bool nameIsText = false;
    std::vector<PreparedComponent> componentList;
    std::vector<PreparedObject> childList;
};

const json* member(const json& desc, const char* key) {
    auto it = desc.find(key);
    return it == desc.end() ? nullptr : &*it;
}

Kind readVec3(const json* j, glm::vec3& out) {
    if (!j) {
        return Kind::Absent;
    }
    float v[3];
    if (!readVec(*j, v, 3)) {
        return Kind::Wrong;
    }
    out = {v[0], v[1], v[2]};
    return Kind::Ok;
}

void prepareComponents(const json& list, std::vector<PreparedComponent>& out) {
    out.reserve(list.size());
    for (const json& c : list) {
        PreparedComponent& p = out.emplace_back();
        if (!c.is_object()) {
            continue;
        }
        const json* type = member(c, "type");
        if (!type || !type->is_string()) {
            continue;
        }
        p.type = &type->get_ref<const std::string&>();
        fillTable(c, p.fields);
    }
}

void prepareObjects(const json& list, const std::string& inherited,
                    std::vector<PreparedObject>& out) {
    out.reserve(list.size());
    for (const json& desc : list) {
        PreparedObject& p = out.emplace_back();
        p.file = &inherited;
        if (!desc.is_object()) {
            continue;
        }
        p.desc = &desc;
        if (const json* f = member(desc, kFileKey); f && f->is_string()) {
            p.file = &f->get_ref<const std::string&>();
        }
        p.name = member(desc, "name");
        if (p.name && p.name->is_string()) {
            p.nameText = p.name->get_ref<const std::string&>();
            p.nameIsText = true;
        }
        p.id = member(desc, "id");
        p.tag = member(desc, "tag");
        p.copyOf = member(desc, "copyOf");
        p.position = readVec3(member(desc, "position"), p.positionValue);
        if (const json* r = member(desc, "rotation")) {
            float v[4];
            // A zero quaternion names no rotation and normalises to NaN.
            if (readVec(*r, v, 4) &&
                v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3] > 1e-12f) {
                p.rotation = Kind::Ok;
                p.rotationValue = glm::normalize(glm::quat(v[3], v[0], v[1], v[2]));
            } else {
                p.rotation = Kind::Wrong;
            }
        }
        p.euler = readVec3(member(desc, "euler"), p.eulerValue);
        p.scale = readVec3(member(desc, "scale"), p.scaleValue);
        if (const json* l = member(desc, "layer")) {
            int layer = 0;
            const bool ok = toInt(*l, layer) == Number::Ok && layer >= 0 && layer <= 31;
            p.layer = ok ? Kind::Ok : Kind::Wrong;
            p.layerValue = layer;
        }
        if (const json* a = member(desc, "active")) {
            p.active = a->is_boolean() ? Kind::Ok : Kind::Wrong;
            p.activeValue = a->is_boolean() && a->get<bool>();
        }
        if (const json* c = member(desc, "components")) {
            p.components = c->is_array() ? Kind::Ok : Kind::Wrong;
            if (c->is_array()) {
                prepareComponents(*c, p.componentList);
            }
        }
        if (const json* c = member(desc, "children")) {
            p.children = c->is_array() ? Kind::Ok : Kind::Wrong;
            if (c->is_array()) {
                prepareObjects(*c, *p.file, p.childList);
            }
        }
    }
}

// Ids are views of texts that outlive the build: the document's, or the
// names of the objects built.
using IdMap = std::unordered_map<std::string_view, GameObject*>;

// The context of a component's warnings ("file: object 'o': Type"), put
// together only when there is one to give.
struct FieldsContext {
    const std::string* file;
    const GameObject* object;
    const std::string* type;

    std::string text() const { return *file + ": object '" + object->name() + "': " + *type; }
};

// One visitor reads every component of a build: its buffers are kept.
class JsonFields : public FieldVisitor {
public:
    explicit JsonFields(const IdMap& ids) : m_ids(ids) {}

    void reset(const FieldTable& fields, const FieldsContext& context) {
        m_context = context;
        m_depth = 0;
        m_lists.clear();
        m_prefix.clear();
        push(fields);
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
            j->is_string() ? void(v = j->get_ref<const std::string&>()) : wrong(name, "a text");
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
            out = e.get_ref<const std::string&>();
            return true;
        });
    }
    void field(std::string_view name, Ref<GameObject>& v) override { readObject(name, v); }
    void field(std::string_view name, std::vector<Ref<GameObject>>& v) override {
        readObjectList(name, v);
    }

    void warnUnused() const {
        const Frame& top = m_frames.front();
        for (std::size_t i = 0; i < top.fields->size(); ++i) {
            const std::string_view key = (*top.fields)[i].key;
            if (!top.used[i] && key != "type") {
                logWarning("scene: " + m_context.text() + " has no field '" + std::string(key) +
                           "'");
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
        logWarning("scene: " + m_context.text() + "." + path(name) + ": object '" + object->name() +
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
            logWarning("scene: " + m_context.text() + "." + m_prefix.back() +
                       " should be an object; its fields keep their defaults");
        }
        if (m_elements.size() < m_depth) {
            m_elements.resize(m_depth);
        }
        FieldTable& table = m_elements[m_depth - 1];
        fillTable(*element, table);
        push(table);
    }
    void leaveElement() override {
        --m_depth;
        m_prefix.pop_back();
    }
    void endList() override { m_lists.pop_back(); }

private:
    struct OpenList {
        const json* list;
        std::string path;
    };
    struct Frame {
        const FieldTable* fields;
        std::vector<char> used;
    };

    const FieldEntry* find(std::string_view name) {
        Frame& frame = m_frames[m_depth - 1];
        const FieldTable& fields = *frame.fields;
        const std::uint64_t head = headOf(name);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // The keys' texts lie all over the document: read them only for
            // a name longer than the head.
            const std::string_view key = fields[i].key;
            if (fields[i].head == head && key.size() == name.size() &&
                (name.size() <= sizeof head ||
                 key.substr(sizeof head) == name.substr(sizeof head))) {
                frame.used[i] = 1;
                return &fields[i];
            }
        }
        return nullptr;
    }
    const json* take(std::string_view name) {
        const FieldEntry* e = find(name);
        return e ? e->value : nullptr;
    }
    // "steps[1].note" inside a list of records, else the field's name.
    std::string path(std::string_view name) const {
        return m_prefix.empty() ? std::string(name) : m_prefix.back() + "." + std::string(name);
    }
    void wrong(std::string_view name, const char* expected) {
        logWarning("scene: " + m_context.text() + "." + path(name) + " should be " + expected +
                   "; keeping its default");
    }
    void vec(std::string_view name, float* out, int n) {
        if (const FieldEntry* e = find(name)) {
            if (e->vecSize == n) {
                std::copy(e->vec, e->vec + n, out);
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
        const std::string& id = j.get_ref<const std::string&>();
        auto it = m_ids.find(id);
        if (it == m_ids.end()) {
            logWarning("scene: " + m_context.text() + "." + path(name) + ": no object with id '" +
                       id + "'");
            return nullptr;
        }
        return it->second;
    }

    const IdMap& m_ids;
    void push(const FieldTable& fields) {
        if (m_depth == m_frames.size()) {
            m_frames.emplace_back();
        }
        Frame& frame = m_frames[m_depth++];
        frame.fields = &fields;
        frame.used.assign(fields.size(), 0);
    }

    FieldsContext m_context{};
    std::vector<Frame> m_frames; // the first m_depth are open: the component, its records
    std::size_t m_depth = 0;
    std::deque<FieldTable> m_elements; // tables of the records being read, by depth
    std::vector<OpenList> m_lists;
    std::vector<std::string> m_prefix;
};

struct PendingFields {
    Component* component;
    const PreparedComponent* desc;
    const GameObject* object;
    const std::string* file;
};

class Builder {
public:
    Builder(Scene& scene, const std::string& file, std::size_t objects, std::size_t components)
        : m_scene(scene), m_file(file) {
        m_ids.reserve(objects);
        m_pending.reserve(components);
        m_scene.reserve(objects, components);
    }

    void buildTemplates(const std::vector<PreparedObject>& list) {
        for (const PreparedObject& p : list) {
            if (!p.desc) {
                logWarning("scene: " + m_file + ": a template entry is not an object; skipped");
                continue;
            }
            GameObject* root = m_scene.createTemplate(text(p, p.name, "name", "Template"));
            describe(*root, p);
        }
        applyFields();
    }

    void buildObjects(const std::vector<PreparedObject>& list, GameObject* parent) {
        for (const PreparedObject& p : list) {
            if (!p.desc) {
                logWarning("scene: " + *p.file + ": an object entry is not an object; skipped");
                continue;
            }
            if (p.copyOf) {
                copy(p, parent);
                continue;
            }
            GameObject* o = m_scene.createObject(text(p, p.name, "name", "GameObject"), parent);
            describe(*o, p);
        }
    }

    void applyFields() {
        JsonFields visitor(m_ids);
        for (const PendingFields& p : m_pending) {
            visitor.reset(p.desc->fields, {p.file, p.object, p.desc->type});
            p.component->fields(visitor);
            visitor.warnUnused();
        }
        m_pending.clear();
    }

private:
    // A text member (name, id, tag, type) or the default, with a warning
    // when it is there but not a text.
    std::string text(const PreparedObject& p, const json* j, const char* key,
                     const char* fallback) {
        if (!j) {
            return fallback;
        }
        if (j == p.name && p.nameIsText) {
            return p.nameText;
        }
        if (!j->is_string()) {
            const std::string name = key == std::string_view("name")
                                         ? std::string(fallback)
                                         : text(p, p.name, "name", "GameObject");
            logWarning("scene: " + *p.file + ": object '" + name + "': \"" + key +
                       "\" should be a text, not " + j->type_name() + "; keeping its default");
            return fallback;
        }
        return j->get_ref<const std::string&>();
    }

    // A copy takes its name here; a new object was created with it.
    void place(GameObject& o, const PreparedObject& p, bool isCopy) {
        Transform& t = o.transform();
        const std::string& file = *p.file;
        if (p.position != Kind::Absent) {
            p.position == Kind::Ok ? void(t.localPosition = p.positionValue)
                                   : bad(o, file, "position", "3 finite numbers");
        }
        if (p.rotation != Kind::Absent) {
            p.rotation == Kind::Ok
                ? void(t.localRotation = p.rotationValue)
                : bad(o, file, "rotation", "4 finite numbers x, y, z, w, not all 0");
        }
        if (p.euler != Kind::Absent) {
            p.euler == Kind::Ok ? t.setLocalEulerAngles(p.eulerValue)
                                : bad(o, file, "euler", "3 finite numbers");
        }
        if (p.scale != Kind::Absent) {
            p.scale == Kind::Ok ? void(t.localScale = p.scaleValue)
                                : bad(o, file, "scale", "3 finite numbers");
        }
        if (p.layer != Kind::Absent) {
            p.layer == Kind::Ok ? o.setLayer(p.layerValue)
                                : bad(o, file, "layer", "an integer from 0 to 31");
        }
        if (p.tag) {
            o.setTag(text(p, p.tag, "tag", o.tag().c_str()));
        }
        if (isCopy && p.name) {
            o.setName(text(p, p.name, "name", o.name().c_str()));
        }
    }

    void bad(const GameObject& o, const std::string& file, const char* what, const char* expected) {
        logWarning("scene: " + file + ": object '" + o.name() + "': \"" + what + "\" should be " +
                   expected + "; keeping its default");
    }

    void registerId(GameObject& o, const PreparedObject& p) {
        std::string_view id = o.name();
        if (p.id && p.id->is_string()) {
            id = p.id->get_ref<const std::string&>();
        } else if (p.id) {
            text(p, p.id, "id", ""); // the warning; the name stands in
        }
        if (!m_ids.emplace(id, &o).second && p.id) {
            logWarning("scene: " + *p.file + ": the id '" + std::string(id) +
                       "' is used twice; references find the first");
        }
    }

    void addComponents(GameObject& o, const PreparedObject& p, bool overrideExisting) {
        if (p.components == Kind::Absent) {
            return;
        }
        const std::string& file = *p.file;
        if (p.components == Kind::Wrong) {
            bad(o, file, "components", "a list");
            return;
        }
        for (const PreparedComponent& c : p.componentList) {
            if (!c.type) {
                logWarning("scene: " + file + ": object '" + o.name() +
                           "': a component entry is not an object with a \"type\" text; skipped");
                continue;
            }
            const ComponentRegistry::Entry* type = c.registered();
            if (overrideExisting && type) {
                if (Component* existing = findByType(o, *type)) {
                    m_pending.push_back({existing, &c, &o, &file});
                    continue;
                }
            }
            std::unique_ptr<Component> component = type ? type->create() : nullptr;
            if (!component) {
                logWarning("scene: " + file + ": object '" + o.name() +
                           "': unknown component type '" + *c.type + "'");
                continue;
            }
            Component* raw = o.addComponent(std::move(component));
            m_pending.push_back({raw, &c, &o, &file});
        }
    }

    Component* findByType(GameObject& o, const ComponentRegistry::Entry& type) {
        for (const auto& c : o.components()) {
            if (type.matches(*c)) {
                return c.get();
            }
        }
        return nullptr;
    }

    void finish(GameObject& o, const PreparedObject& p) {
        if (p.children != Kind::Absent) {
            p.children == Kind::Ok ? buildObjects(p.childList, &o)
                                   : bad(o, *p.file, "children", "a list");
        }
        if (p.active != Kind::Absent) {
            p.active == Kind::Ok ? o.setActive(p.activeValue)
                                 : bad(o, *p.file, "active", "true or false");
        }
    }

    void describe(GameObject& o, const PreparedObject& p) {
        o.reserve(p.componentList.size(), p.childList.size());
        place(o, p, false);
        registerId(o, p);
        addComponents(o, p, false);
        finish(o, p);
    }

    void copy(const PreparedObject& p, GameObject* parent) {
        const json& from = *p.copyOf;
        auto it = from.is_string() ? m_ids.find(from.get_ref<const std::string&>()) : m_ids.end();
        if (it == m_ids.end()) {
            // Appended, not chained with +: GCC 12's -Wrestrict misfires on
            // that in optimised builds.
            std::string what = "scene: ";
            what += *p.file;
            what += ": copyOf names no template: ";
            if (from.is_string()) {
                what += '\'';
                what += from.get_ref<const std::string&>();
                what += '\'';
            } else {
                what += from.type_name();
            }
            logWarning(what);
            return;
        }
        GameObject* o = m_scene.instantiate(*it->second, parent);
        place(*o, p, true);
        registerId(*o, p);
        addComponents(*o, p, true);
        finish(*o, p);
    }

    Scene& m_scene;
    const std::string& m_file;
    IdMap m_ids;
    std::vector<PendingFields> m_pending;
};

// Objects and components, counted once so that every build can size its
// maps and lists up front.
void countObjects(const std::vector<PreparedObject>& list, std::size_t& objects,
                  std::size_t& components) {
    objects += list.size();
    for (const PreparedObject& p : list) {
        components += p.componentList.size();
        countObjects(p.childList, objects, components);
    }
}

} // namespace

struct SceneDocument::Data {
    json objects = json::array();
    json templates = json::array();
    std::string file; // named in warnings about the top file's objects
    // Point into the JSON above, which stays as read.
    std::vector<PreparedObject> preparedObjects;
    std::vector<PreparedObject> preparedTemplates;
    std::size_t objectCount = 0;
    std::size_t componentCount = 0;
};

SceneDocument::SceneDocument() : m_data(std::make_unique<Data>()) {}
SceneDocument::~SceneDocument() = default;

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
    prepareObjects(data.templates, data.file, data.preparedTemplates);
    prepareObjects(data.objects, data.file, data.preparedObjects);
    countObjects(data.preparedTemplates, data.objectCount, data.componentCount);
    countObjects(data.preparedObjects, data.objectCount, data.componentCount);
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
    Builder builder(scene, m_data->file, m_data->objectCount, m_data->componentCount);
    builder.buildTemplates(m_data->preparedTemplates);
    builder.buildObjects(m_data->preparedObjects, nullptr);
    builder.applyFields();
}

SceneBuilder sceneBuilder(std::shared_ptr<const SceneDocument> document) {
    return [document](Scene& scene) { document->build(scene); };
}

} // namespace engine
