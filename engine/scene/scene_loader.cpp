/*
 * Turns the JSON text of a scene into a document that can be built into a Scene again and again.
 * Parsing splices in included files, then Preparer flattens the tree into a Store of values and a
 * list of prepared objects, after which the tree is dropped. Building happens inside a
 * Scene::Batch: Builder makes the templates and sets their fields, then makes the objects, and
 * sets the objects' fields last, when the ids they may refer to are all registered. A broken file
 * ends in an error text and a null document, while a broken entry draws a warning during the build
 * and is skipped or keeps its default.
 */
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
// Counts files along one chain of includes, so a file that includes itself ends in an error
// instead of endless recursion. The top file is depth 0 and an include is refused at depth 8,
// which allows eight files below the top one.
constexpr int kMaxIncludeDepth = 8;
// Larger files are refused rather than read until memory runs out.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

bool readFile(const std::filesystem::path& file, std::string& out, std::string& error) {
    std::error_code ec;
    // The error_code form reports trouble by returning false instead of throwing, so a missing
    // file and a directory both end here with an error text.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "cannot read " + file.filename().string() + ": not a file";
        return false;
    }
    // On failure file_size returns the largest uintmax_t, which is above the limit, so a file that
    // disappears after the check above is refused here as well.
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
    // An empty file inserts nothing and leaves the text empty; it is then parseJson that reports
    // it.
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
    // Looking up a key in anything but an object finds nothing, so without this check a file
    // holding a bare list would load as an empty scene with no complaint.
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
    // Moved to spare a copy of what may be nearly the whole document. The key stays behind with a
    // null value, so a list can be taken once: a second call would report it as not a list.
    out = std::move(*it);
    return true;
}

// Replaces {"include": file} entries by the objects of that file, and
// gathers the included files' templates.
bool expandIncludes(json& list, json& templates, const std::filesystem::path& dir,
                    const std::string& where, int includeDepth, int nesting, std::string& error) {
    // Nesting carries on through includes instead of starting again in each file, so splitting a
    // deep tree over several files does not get it past the limit. The outermost list is level 0;
    // a list at level 100 is accepted and one at 101 refused.
    if (nesting > kMaxNesting) {
        error = where + ": objects nested deeper than " + std::to_string(kMaxNesting) + " levels";
        return false;
    }
    json out = json::array();
    for (json& entry : list) {
        // Includes are recognised in object, template and children lists alike. The entry is
        // replaced as a whole, so other members written beside "include" have no effect.
        if (entry.is_object() && entry.contains("include")) {
            if (includeDepth >= kMaxIncludeDepth || !entry["include"].is_string()) {
                error = where + ": bad include (not a file name, or nested too deep)";
                return false;
            }
            // The name is relative to the folder of the file that holds the entry. The calls below
            // pass on file.parent_path(), so an included file finds its own includes next to
            // itself.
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
                    // Entries spliced in by a deeper include already carry the name of their own
                    // file and keep it. Children need no mark, because Preparer hands the name of
                    // an object down to them.
                    if (o.is_object() && !o.contains(kFileKey)) {
                        o[kFileKey] = name;
                    }
                }
            }
            // Files included by this one pushed their templates during the calls above, so the
            // deepest file's templates come first. Templates are built in list order, so a
            // template's child can use copyOf on one that a deeper file defines.
            for (json& t : more) {
                templates.push_back(std::move(t));
            }
            for (json& o : objects) {
                out.push_back(std::move(o));
            }
            continue;
        }
        if (entry.is_object()) {
            // Children written in place belong to the same file, so the folder, name and include
            // depth stay as they are and only the nesting grows.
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
    // The list is replaced on success only. After an early return it still holds entries that were
    // moved from, so a caller that gets false has to give up the whole tree, as parse does.
    list = std::move(out);
    return true;
}

// The prepared form of a document: the values its components read, in flat
// arrays, and every text once in one pool. A document costs a few large
// blocks instead of the parsed tree's many small ones, which is dropped as
// soon as this is made. A value is twelve bytes: a file of at most 256 MB
// holds no list or text longer than the 29 bits of size.
struct Value {
    // Eight kinds fill the three bits of kind exactly; a ninth would be cut off by the mask in
    // setType. Null has to stay first, since a default Value with kind 0 counts as null.
    enum class Type : std::uint8_t { Null, Bool, Int, Unsigned, Float, String, Array, Object };
    std::uint32_t kind : 3 = 0;
    std::uint32_t size : 29 = 0; // a text's length, a list's elements, an object's members
    // A text's offset in the pool, a list's first value, an object's first
    // member; or a number's low half.
    std::uint32_t first = 0;
    // Used by 64-bit numbers only. Two 32-bit halves keep the alignment at four bytes; a single
    // 64-bit member would usually raise it to eight and the size from 12 to 16.
    std::uint32_t high = 0;

    Type type() const { return static_cast<Type>(kind); }
    void setType(Type t) { kind = static_cast<std::uint32_t>(t) & 7u; }
    bool boolean() const { return first != 0; }
    // Gives the stored bits back as T without converting, so T must be the type that setNumber was
    // given; check type() first. An Int of 1 read as a double would come out as about 4.9e-324,
    // not 1.
    template <class T> T number() const {
        static_assert(sizeof(T) == 8);
        const std::uint64_t bits = first | (static_cast<std::uint64_t>(high) << 32);
        T out;
        std::memcpy(&out, &bits, sizeof out);
        return out;
    }
    template <class T> void setNumber(T value) {
        static_assert(sizeof(T) == 8);
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        first = static_cast<std::uint32_t>(bits);
        high = static_cast<std::uint32_t>(bits >> 32);
    }
};

static_assert(sizeof(Value) == 12);

// The head is two 32-bit words instead of one 64-bit one for the same reason of alignment, and is
// therefore read and written with memcpy. key is an offset into the pool and value an index into
// Store::values.
struct Member {
    std::uint32_t head[2]; // the key's first 8 bytes: most compares end here
    std::uint32_t key;
    std::uint32_t keySize;
    std::uint32_t value;
};
static_assert(sizeof(Member) == 20);

// Values and members refer to each other by index and to texts by offset, so the arrays and the
// pool may move while they grow. Views returned by text() point into the pool itself and hold only
// while nothing is appended to it.
struct Store {
    std::vector<Value> values;
    std::vector<Member> members; // each object's in its sorted order
    std::string pool;

    std::string_view text(std::uint32_t offset, std::uint32_t size) const {
        return {pool.data() + offset, size};
    }
    std::string_view text(const Value& v) const { return text(v.first, v.size); }
    // Meant for a Value of type Array with i below its size; neither is checked here. For another
    // kind, first means something else and the result would be an unrelated value.
    const Value& element(const Value& list, std::size_t i) const { return values[list.first + i]; }
};

// A number, bool or null of the parsed tree as a value; lists, objects and
// texts keep only their kind.
Value scalarOf(const json& j) {
    Value v;
    switch (j.type()) {
    case json::value_t::boolean:
        v.setType(Value::Type::Bool);
        v.first = j.get<bool>() ? 1u : 0u;
        break;
    case json::value_t::number_integer:
        v.setType(Value::Type::Int);
        v.setNumber(j.get<std::int64_t>());
        break;
    // The parser stores 5 as unsigned and -5 as signed, so both kinds turn up in ordinary files
    // and both have to be handled wherever an integer is read.
    case json::value_t::number_unsigned:
        v.setType(Value::Type::Unsigned);
        v.setNumber(j.get<std::uint64_t>());
        break;
    case json::value_t::number_float:
        v.setType(Value::Type::Float);
        v.setNumber(j.get<double>());
        break;
    case json::value_t::string:
        v.setType(Value::Type::String);
        break;
    case json::value_t::array:
        v.setType(Value::Type::Array);
        break;
    case json::value_t::object:
        v.setType(Value::Type::Object);
        break;
    // Null lands here and keeps the default kind, which is Null.
    default:
        break;
    }
    return v;
}

// The two failures are kept apart because the visitor words its warning differently for a text in
// a number field than for a number that does not fit.
enum class Number { Ok, WrongKind, OutOfRange };

// Integers, and numbers written with no fraction (2.0), within int.
Number toInt(const Value& v, int& out) {
    switch (v.type()) {
    case Value::Type::Unsigned: {
        const auto u = v.number<std::uint64_t>();
        // Compared as unsigned, so that a value such as 4294967295 is refused instead of wrapping
        // round to -1 in the cast.
        if (u > static_cast<std::uint64_t>(INT_MAX)) {
            return Number::OutOfRange;
        }
        out = static_cast<int>(u);
        return Number::Ok;
    }
    case Value::Type::Int: {
        const auto i = v.number<std::int64_t>();
        if (i < INT_MIN || i > INT_MAX) {
            return Number::OutOfRange;
        }
        out = static_cast<int>(i);
        return Number::Ok;
    }
    case Value::Type::Float: {
        const auto d = v.number<double>();
        // 2.0 passes and becomes 2, while 2.5 is of the wrong kind. 1e300 equals its own floor, so
        // it gets past this test and is refused by the range test below, which must come before
        // the cast: converting a double outside the range of int is undefined.
        if (d != std::floor(d)) {
            return Number::WrongKind;
        }
        if (d < INT_MIN || d > INT_MAX) {
            return Number::OutOfRange;
        }
        out = static_cast<int>(d);
        return Number::Ok;
    }
    default:
        return Number::WrongKind;
    }
}

// Finite floats only: 1e300 is a double but no float.
Number toFloat(const Value& v, float& out) {
    double d = 0.;
    switch (v.type()) {
    case Value::Type::Unsigned:
        d = static_cast<double>(v.number<std::uint64_t>());
        break;
    case Value::Type::Int:
        d = static_cast<double>(v.number<std::int64_t>());
        break;
    case Value::Type::Float:
        d = v.number<double>();
        break;
    default:
        return Number::WrongKind;
    }
    // Tested before the narrowing cast, which is undefined for a double beyond the range of float.
    // Only large values are refused: 1e-60 passes and rounds to 0.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
        return Number::OutOfRange;
    }
    out = static_cast<float>(d);
    return Number::Ok;
}

// The length must match exactly. Elements are written as they are read, so a bad third element
// leaves the first two changed in out; callers therefore read into a scratch array and copy it on
// success.
bool readVec(const json& j, float* out, int n) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (toFloat(scalarOf(j[static_cast<std::size_t>(i)]), out[i]) != Number::Ok) {
            return false;
        }
    }
    return true;
}

// The same reading for a packed list, with the same partly written out on failure.
bool readVec(const Store& store, const Value& v, float* out, int n) {
    if (v.type() != Value::Type::Array || static_cast<int>(v.size) != n) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (toFloat(store.element(v, static_cast<std::size_t>(i)), out[i]) != Number::Ok) {
            return false;
        }
    }
    return true;
}

const char* kIntRange = "an integer from -2147483648 to 2147483647";

// Shorter keys are padded with zero bytes: "hp" gives those two letters and six zeros. The number
// depends on the machine's byte order, which does no harm, as heads are only compared with heads
// made here. Equal heads do not prove equal keys, so the sizes are compared too.
std::uint64_t headOf(std::string_view key) {
    std::uint64_t head = 0;
    std::memcpy(&head, key.data(), std::min<std::size_t>(key.size(), sizeof head));
    return head;
}

// Absent leaves the object as it is without a word, Wrong leaves it too but draws a warning in
// each build, and Ok means that the matching value field was filled in.
enum class Kind : std::uint8_t { Absent, Ok, Wrong };

// A member that the builder reads as a text (name, id, tag, copyOf, type):
// absent, a text in the pool, or the kind it wrongly is.
struct TextMember {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    json::value_t type = json::value_t::null;
    // A member written as null counts as present, so it is warned about as a wrong kind and not
    // taken for a member left out.
    bool isPresent = false;
    bool isText = false;

    bool present() const { return isPresent; }
    // Meaningful only when isText is set; otherwise it is an empty view.
    std::string_view view(const Store& store) const { return store.text(offset, size); }
    // The parser's name for the kind.
    const char* kind() const {
        switch (type) {
        case json::value_t::null:
            return "null";
        case json::value_t::object:
            return "object";
        case json::value_t::array:
            return "array";
        case json::value_t::string:
            return "string";
        case json::value_t::boolean:
            return "boolean";
        case json::value_t::binary:
            return "binary";
        case json::value_t::discarded:
            return "discarded";
        default:
            return "number";
        }
    }
};

// A document is read once into this form and built from it on every load:
// the members an object uses are looked up and checked here, the warnings
// they draw are given (in the same order) by each build.
struct PreparedComponent {
    TextMember type;         // not a text: the entry is no object with a type text
    std::uint32_t value = 0; // the entry, an object, in the store
    // Looked up by the first build that finds the type registered.
    mutable const ComponentRegistry::Entry* entry = nullptr;

    const ComponentRegistry::Entry* registered(const Store& store) const {
        // Only a successful lookup is kept. A type unknown in one build is looked up again in the
        // next, so registering it in between is enough. The kept pointer relies on the registry
        // leaving its entries in place for the life of the document.
        if (!entry) {
            entry = ComponentRegistry::global().find(type.view(store));
        }
        return entry;
    }
};

struct PreparedObject {
    bool isObject = false;             // else the entry is skipped with a warning
    // Points at the document's own file name or into its deque of included names. Both stay put,
    // since the deque only grows at its end and that keeps references to its elements valid.
    const std::string* file = nullptr; // named in its warnings
    TextMember name;
    TextMember id;
    TextMember tag;
    TextMember copyOf;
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
    // This constructor takes w first, so the default is no rotation.
    glm::quat rotationValue{1.f, 0.f, 0.f, 0.f};
    glm::vec3 eulerValue{0.f};
    glm::vec3 scaleValue{1.f};
    std::vector<PreparedComponent> componentList;
    std::vector<PreparedObject> childList;
};

// Null means that the key is absent. A member whose value is JSON null gives a valid pointer to
// that null, and callers treat it as a member of the wrong kind.
const json* member(const json& desc, const char* key) {
    auto it = desc.find(key);
    return it == desc.end() ? nullptr : &*it;
}

// Writes out only when all three numbers are good, so otherwise the default in the prepared object
// stays.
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

// Turns the parsed tree into the prepared form. Components are packed only
// once all are counted, so that the store's arrays are sized once.
class Preparer {
public:
    // Call objects() for each list and then pack() once. Until pack() has run, this keeps pointers
    // to the parsed entries and to the prepared components, so neither the tree nor the output
    // lists may change in between.
    Preparer(Store& store, std::deque<std::string>& files) : m_store(store), m_files(files) {}

    void objects(const json& list, const std::string& inherited, std::vector<PreparedObject>& out) {
        out.reserve(list.size());
        for (const json& desc : list) {
            PreparedObject& p = out.emplace_back();
            // Only the address is kept, so the caller has to pass a string that lives as long as
            // the document. An entry that is not an object keeps its place with isObject false,
            // which is what lets each build warn about it.
            p.file = &inherited;
            if (!desc.is_object()) {
                continue;
            }
            prepare(desc, p);
        }
    }

    // Packs every component met into arrays sized once.
    void pack() {
        // count() has already added up what the packing will append, so neither array has to move
        // while the components are written.
        m_store.values.reserve(m_store.values.size() + m_valueCount);
        m_store.members.reserve(m_store.members.size() + m_memberCount);
        for (auto& [component, desc] : m_components) {
            component->value = pack(*desc);
        }
        m_components.clear();
    }

private:
    void prepare(const json& desc, PreparedObject& p) {
        p.isObject = true;
        // The mark left by an include takes precedence over the inherited name. The children below
        // then inherit whichever of the two was chosen.
        if (const json* f = member(desc, kFileKey); f && f->is_string()) {
            p.file = &file(f->get_ref<const std::string&>());
        }
        p.name = text(member(desc, "name"));
        p.id = text(member(desc, "id"));
        p.tag = text(member(desc, "tag"));
        p.copyOf = text(member(desc, "copyOf"));
        p.position = readVec3(member(desc, "position"), p.positionValue);
        if (const json* r = member(desc, "rotation")) {
            float v[4];
            // A zero quaternion names no rotation and normalises to NaN.
            if (readVec(*r, v, 4) &&
                v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3] > 1e-12f) {
                p.rotation = Kind::Ok;
                // Files list x, y, z, w but the constructor wants w first, hence v[3] in front.
                // The list [0, 0, 0, 2] is normalised to w = 1, no rotation. The limit above is on
                // the squared length, so anything shorter than about 1e-6 counts as zero.
                p.rotationValue = glm::normalize(glm::quat(v[3], v[0], v[1], v[2]));
            } else {
                p.rotation = Kind::Wrong;
            }
        }
        p.euler = readVec3(member(desc, "euler"), p.eulerValue);
        p.scale = readVec3(member(desc, "scale"), p.scaleValue);
        if (const json* l = member(desc, "layer")) {
            int layer = 0;
            // 3 and 3.0 are both layer 3, while 32, -1 and 2.5 are wrong. A wrong number may still
            // end up in layerValue, so it must not be read unless layer is Ok.
            const bool ok = toInt(scalarOf(*l), layer) == Number::Ok && layer >= 0 && layer <= 31;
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
                components(*c, p.componentList);
            }
        }
        if (const json* c = member(desc, "children")) {
            p.children = c->is_array() ? Kind::Ok : Kind::Wrong;
            if (c->is_array()) {
                objects(*c, *p.file, p.childList);
            }
        }
    }

    void components(const json& list, std::vector<PreparedComponent>& out) {
        // More than a saving: m_components keeps the address of each element of out until pack(),
        // and a reallocation while the list is filled would leave those addresses dangling.
        out.reserve(list.size());
        for (const json& c : list) {
            PreparedComponent& p = out.emplace_back();
            if (!c.is_object()) {
                continue;
            }
            p.type = text(member(c, "type"));
            if (p.type.isText) {
                // Counted now and packed later. An entry with no type text is not stored at all;
                // the builder needs only the missing type to warn about it.
                count(c);
                m_components.emplace_back(&p, &c);
            }
        }
    }

    // The name of an included file, kept once for all its objects.
    const std::string& file(const std::string& name) {
        auto it = m_fileNames.find(name);
        if (it == m_fileNames.end()) {
            // The map is keyed by a view of the kept copy, and objects hold its address, so the
            // name is put into the deque before it goes into the map.
            const std::string& kept = m_files.emplace_back(name);
            it = m_fileNames.emplace(kept, &kept).first;
        }
        return *it->second;
    }

    // Returns the offset of a text, appending it on first sight. Starting from an empty pool,
    // "type", "Mover" and "type" again give 0, 4 and 0, and the pool reads "typeMover". Nothing
    // separates the texts, so an offset is of use only together with its size.
    std::uint32_t intern(std::string_view text) {
        auto [it, added] = m_texts.try_emplace(text, 0);
        if (added) {
            it->second = static_cast<std::uint32_t>(m_store.pool.size());
            m_store.pool.append(text);
        }
        return it->second;
    }

    TextMember text(const json* j) {
        TextMember t;
        if (j) {
            t.type = j->type();
            t.isPresent = true;
            if (j->is_string()) {
                const std::string& s = j->get_ref<const std::string&>();
                t.isText = true;
                t.offset = intern(s);
                t.size = static_cast<std::uint32_t>(s.size());
            }
        }
        return t;
    }

    // Must visit the same nodes as pack(), as the reserved sizes come from here. {"type": "A",
    // "pos": [1, 2]} counts five values (the object, the text, the list and two numbers) and two
    // members. The index half of the work items is not used here.
    void count(const json& root) {
        m_work.clear();
        m_work.emplace_back(&root, 0);
        while (!m_work.empty()) {
            const json& j = *m_work.back().first;
            m_work.pop_back();
            ++m_valueCount;
            if (j.is_object()) {
                m_memberCount += j.size();
            }
            if (j.is_structured()) {
                for (const json& e : j) {
                    m_work.emplace_back(&e, 0);
                }
            }
        }
    }

    // A list's elements and an object's member values each lie side by
    // side. Iterative: a field's value may nest deeper than the stack goes.
    std::uint32_t pack(const json& root) {
        auto& values = m_store.values;
        const auto rootIndex = static_cast<std::uint32_t>(values.size());
        // Taking that entry as the first one packed: the object is value 0, and its members in key
        // order get values 1 for pos and 2 for type. When the list at 1 is reached, its elements
        // go to 3 and 4, so it ends up with first 3 and size 2.
        values.emplace_back();
        m_work.clear();
        m_work.emplace_back(&root, rootIndex);
        while (!m_work.empty()) {
            // Copied out, not bound by reference, because pop_back destroys the item and the
            // pushes below may move the stack.
            const auto [node, at] = m_work.back();
            m_work.pop_back();
            const json& j = *node;
            Value v = scalarOf(j);
            if (j.is_string()) {
                const std::string& s = j.get_ref<const std::string&>();
                v.first = intern(s);
                v.size = static_cast<std::uint32_t>(s.size());
            } else if (j.is_array()) {
                v.first = static_cast<std::uint32_t>(values.size());
                v.size = static_cast<std::uint32_t>(j.size());
                // The whole block is set aside before any element is unpacked. What the elements
                // hold themselves is appended behind it, which is what keeps the elements side by
                // side.
                values.resize(values.size() + j.size());
                std::uint32_t k = v.first;
                for (const json& e : j) {
                    m_work.emplace_back(&e, k++);
                }
            } else if (j.is_object()) {
                auto& members = m_store.members;
                v.first = static_cast<std::uint32_t>(members.size());
                v.size = static_cast<std::uint32_t>(j.size());
                auto k = static_cast<std::uint32_t>(values.size());
                values.resize(values.size() + j.size());
                for (auto it = j.begin(); it != j.end(); ++it) {
                    const std::string& key = it.key();
                    members.push_back({{}, intern(key), static_cast<std::uint32_t>(key.size()), k});
                    const std::uint64_t head = headOf(key);
                    std::memcpy(members.back().head, &head, sizeof head);
                    m_work.emplace_back(&it.value(), k++);
                }
            }
            // Written by index at the end, since the resizes above could have moved the array away
            // from under a reference taken earlier.
            values[at] = v;
        }
        return rootIndex;
    }

    Store& m_store;
    std::deque<std::string>& m_files;
    std::unordered_map<std::string_view, const std::string*> m_fileNames;
    // Views of the parsed tree's texts, which outlive the preparing.
    std::unordered_map<std::string_view, std::uint32_t> m_texts;
    std::vector<std::pair<PreparedComponent*, const json*>> m_components;
    // The explicit stack shared by count() and pack(); it is cleared at the start of each walk but
    // keeps its memory.
    std::vector<std::pair<const json*, std::uint32_t>> m_work;
    std::size_t m_valueCount = 0;
    std::size_t m_memberCount = 0;
};

// Ids are views of texts that outlive the build: the document's pool, or the
// names of the objects built. Open addressing in one block sized from the
// document's count: no allocation per id, which a large scene's reload felt.
class IdMap {
public:
    explicit IdMap(std::size_t ids) { m_slots.resize(capacityFor(ids)); }

    // False when the id is taken: the first keeps it.
    bool emplace(std::string_view id, GameObject* object) {
        // Keeps at least half of the slots free. That keeps probes short and makes sure that they
        // end, since probe() stops only at a match or a free slot. With 16 slots, eight ids fit
        // and the ninth makes the table grow.
        if ((m_size + 1) * 2 > m_slots.size()) {
            grow();
        }
        Slot& s = m_slots[probe(id)];
        if (s.object) {
            return false;
        }
        s = {id, object};
        ++m_size;
        return true;
    }
    // An unknown id leads to a free slot, whose object is null, so no separate test is needed.
    GameObject* find(std::string_view id) const { return m_slots[probe(id)].object; }

private:
    struct Slot {
        std::string_view id;
        // Null marks a free slot, so an id must not be added with a null object. Nothing is ever
        // removed, which is why no third state for deleted slots is needed.
        GameObject* object = nullptr;
    };

    // The smallest power of two, from 16 up, that is at least twice the ids: 100 ids give 256
    // slots. probe() relies on the power of two, because it wraps round with a mask.
    static std::size_t capacityFor(std::size_t ids) {
        std::size_t n = 16;
        while (n < ids * 2) {
            n *= 2;
        }
        return n;
    }
    // The id's slot, or the free one where it would go.
    std::size_t probe(std::string_view id) const {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = std::hash<std::string_view>{}(id)&mask;
        while (m_slots[i].object && m_slots[i].id != id) {
            i = (i + 1) & mask;
        }
        return i;
    }
    void grow() {
        // Given the current number of slots, capacityFor returns double that number. Ids have to
        // be placed afresh, since the wider mask sends many of them to other slots.
        std::vector<Slot> old(capacityFor(m_slots.size()));
        old.swap(m_slots);
        for (const Slot& s : old) {
            if (s.object) {
                m_slots[probe(s.id)] = s;
            }
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
};

// The context of a component's warnings ("file: object 'o': Type"), put
// together only when there is one to give.
struct FieldsContext {
    const std::string* file;
    const GameObject* object;
    std::string_view type;

    std::string text() const {
        return *file + ": object '" + object->name() + "': " + std::string(type);
    }
};

// One visitor reads every component of a build: its buffers are kept.
class PreparedFields : public FieldVisitor {
public:
    PreparedFields(const Store& store, const IdMap& ids) : m_store(store), m_ids(ids) {}

    // Starts on another component: call this, then let the component name its fields, then
    // warnUnused(). m_frames is not cleared, so its buffers serve the next component too. The
    // context keeps pointers and a view, which must outlive the visit.
    void reset(const Value& fields, const FieldsContext& context) {
        m_context = context;
        m_depth = 0;
        m_lists.clear();
        m_prefix.clear();
        push(fields);
    }

    void field(std::string_view name, int& v) override {
        // take() marks the member as used even if its value turns out wrong, so a bad value is
        // reported once and not again as an unknown field. The field is assigned only on Ok and
        // otherwise keeps what the component already had.
        if (const Value* j = take(name)) {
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
        if (const Value* j = take(name)) {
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
        if (const Value* j = take(name)) {
            // Only true and false are accepted; 0, 1 and "true" draw the warning.
            j->type() == Value::Type::Bool ? void(v = j->boolean()) : wrong(name, "true or false");
        }
    }
    void field(std::string_view name, std::string& v) override {
        if (const Value* j = take(name)) {
            j->type() == Value::Type::String ? void(v = m_store.text(*j)) : wrong(name, "a text");
        }
    }
    void field(std::string_view name, glm::vec2& v) override { vec(name, &v.x, 2); }
    void field(std::string_view name, glm::vec3& v) override { vec(name, &v.x, 3); }
    void field(std::string_view name, glm::vec4& v) override { vec(name, &v.x, 4); }
    void field(std::string_view name, std::vector<int>& v) override {
        list(name, v, "a list of integers from -2147483648 to 2147483647",
             [](const Value& e, int& out) { return toInt(e, out) == Number::Ok; });
    }
    void field(std::string_view name, std::vector<float>& v) override {
        list(name, v, "a list of finite numbers",
             [](const Value& e, float& out) { return toFloat(e, out) == Number::Ok; });
    }
    void field(std::string_view name, std::vector<std::string>& v) override {
        list(name, v, "a list of texts", [this](const Value& e, std::string& out) {
            if (e.type() != Value::Type::String) {
                return false;
            }
            out = m_store.text(e);
            return true;
        });
    }
    void field(std::string_view name, Ref<GameObject>& v) override { readObject(name, v); }
    void field(std::string_view name, std::vector<Ref<GameObject>>& v) override {
        readObjectList(name, v);
    }

    void warnUnused() const {
        // The front frame is the component's own. Members of records inside its lists are not
        // checked here. "type" is left out because the loader reads it, not the component.
        const Frame& top = m_frames.front();
        for (std::uint32_t i = 0; i < top.count; ++i) {
            const std::string_view key = m_store.text(top.members[i].key, top.members[i].keySize);
            if (!top.used[i] && key != "type") {
                logWarning("scene: " + m_context.text() + " has no field '" + std::string(key) +
                           "'");
            }
        }
    }

protected:
    // The result tells whether the member was there, not whether an object was found: a JSON null
    // or an unknown id gives a null reference and still returns true.
    bool readObject(std::string_view name, Ref<GameObject>& out) override {
        const Value* j = take(name);
        if (!j) {
            return false;
        }
        out = resolve(name, *j);
        return true;
    }
    bool readObjectList(std::string_view name, std::vector<Ref<GameObject>>& out) override {
        const Value* j = take(name);
        if (!j) {
            return false;
        }
        if (j->type() != Value::Type::Array) {
            wrong(name, "a list of object ids");
            return false;
        }
        out.clear();
        for (std::uint32_t i = 0; i < j->size; ++i) {
            // Ids that lead nowhere keep their place as null, so positions match the file: ["a",
            // null, "b"] gives three references with an empty one in the middle.
            out.emplace_back(resolve(name, m_store.element(*j, i)));
        }
        return true;
    }
    void missingComponent(std::string_view name, GameObject* object) override {
        logWarning("scene: " + m_context.text() + "." + path(name) + ": object '" + object->name() +
                   "' lacks the component the field needs");
    }
    // Returns -1 when the field should be left alone, and then nothing has been opened and
    // endList() must not follow. Any other result, 0 included, opens the list: each enterElement()
    // needs its leaveElement(), and endList() closes the whole.
    int beginList(std::string_view name) override {
        const Value* j = take(name);
        if (!j) {
            return -1;
        }
        if (j->type() != Value::Type::Array) {
            wrong(name, "a list");
            return -1;
        }
        m_lists.push_back({j, path(name)});
        return static_cast<int>(j->size);
    }
    void enterElement(int index) override {
        const Value& element =
            m_store.element(*m_lists.back().list, static_cast<std::size_t>(index));
        // Built on the path stored when the list was opened, so nested records read in full:
        // element 0 of a list "spawns" inside element 2 of "waves" gives "waves[2].spawns[0]".
        m_prefix.push_back(m_lists.back().path + "[" + std::to_string(index) + "]");
        if (element.type() != Value::Type::Object) {
            logWarning("scene: " + m_context.text() + "." + m_prefix.back() +
                       " should be an object; its fields keep their defaults");
        }
        // Pushed even if the element is no object. Its frame is then empty, so lookups find
        // nothing and leaveElement() still has a frame to close.
        push(element);
    }
    void leaveElement() override {
        // Only the depth goes down; the frame stays in m_frames, so that the next element can
        // reuse its buffer.
        --m_depth;
        m_prefix.pop_back();
    }
    void endList() override { m_lists.pop_back(); }

private:
    struct OpenList {
        const Value* list;
        std::string path;
    };
    // An object's members, in their sorted order, found by a short linear
    // search: far cheaper than a map for the few fields a component has.
    struct Frame {
        const Member* members;
        std::uint32_t count;
        std::vector<char> used;
    };

    const Value* take(std::string_view name) {
        // Only the innermost open record is searched, so a name missing there is not looked for in
        // the component around it.
        Frame& frame = m_frames[m_depth - 1];
        const std::uint64_t head = headOf(name);
        for (std::uint32_t i = 0; i < frame.count; ++i) {
            // Read the key's text only for a name longer than the head.
            const Member& m = frame.members[i];
            std::uint64_t memberHead;
            std::memcpy(&memberHead, m.head, sizeof memberHead);
            // "speed" is settled by head and size alone. "positionX" and "positionY" share the
            // head "position" and the size 9, so their ninth letter has to be compared in the
            // pool. The size also tells a short key from one that really ends in zero bytes.
            if (memberHead == head && m.keySize == name.size() &&
                (name.size() <= sizeof head ||
                 m_store.text(m.key, m.keySize).substr(sizeof head) == name.substr(sizeof head))) {
                frame.used[i] = 1;
                return &m_store.values[m.value];
            }
        }
        return nullptr;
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
        if (const Value* j = take(name)) {
            // A scratch array, so that a list with one bad number does not leave the field half
            // changed. Its length limits n to 4.
            float v[4];
            if (readVec(m_store, *j, v, n)) {
                std::copy(v, v + n, out);
            } else {
                wrong(name, "a list of finite numbers of the right length");
            }
        }
    }
    template <class T, class Read>
    void list(std::string_view name, std::vector<T>& v, const char* what, Read read) {
        const Value* j = take(name);
        if (!j) {
            return;
        }
        // Filled on the side and moved in only when all elements are good: a single bad element
        // refuses the whole list, and the field keeps what it had.
        std::vector<T> values;
        bool ok = j->type() == Value::Type::Array;
        if (ok) {
            values.resize(j->size);
            for (std::size_t i = 0; ok && i < values.size(); ++i) {
                ok = read(m_store.element(*j, i), values[i]);
            }
        }
        ok ? void(v = std::move(values)) : wrong(name, what);
    }
    GameObject* resolve(std::string_view name, const Value& j) {
        // Null is the way to write "no object" and draws no warning, unlike an id that nobody has.
        if (j.type() == Value::Type::Null) {
            return nullptr;
        }
        if (j.type() != Value::Type::String) {
            wrong(name, "an object id");
            return nullptr;
        }
        const std::string_view id = m_store.text(j);
        GameObject* object = m_ids.find(id);
        if (!object) {
            logWarning("scene: " + m_context.text() + "." + path(name) + ": no object with id '" +
                       std::string(id) + "'");
        }
        return object;
    }

    const Store& m_store;
    const IdMap& m_ids;
    // Anything but an object has no fields to give.
    void push(const Value& fields) {
        // Frames beyond m_depth are left over from earlier records and are used again; one is
        // added only when the nesting is deeper than before. The flags are reset below, so nothing
        // of the earlier record shows through.
        if (m_depth == m_frames.size()) {
            m_frames.emplace_back();
        }
        Frame& frame = m_frames[m_depth++];
        const bool object = fields.type() == Value::Type::Object;
        frame.members = object ? m_store.members.data() + fields.first : nullptr;
        frame.count = object ? fields.size : 0;
        frame.used.assign(frame.count, 0);
    }

    FieldsContext m_context{};
    std::vector<Frame> m_frames; // the first m_depth are open: the component, its records
    std::size_t m_depth = 0;
    std::vector<OpenList> m_lists;
    std::vector<std::string> m_prefix;
};

// A component whose fields are still to be read. They wait because a field may name an object that
// comes later in the file and has no registered id yet.
struct PendingFields {
    Component* component;
    const PreparedComponent* desc;
    const GameObject* object;
    const std::string* file;
};

class Builder {
public:
    Builder(Scene& scene, const Store& store, const std::string& file, std::size_t objects,
            std::size_t components)
        : m_scene(scene), m_store(store), m_file(file), m_ids(objects) {
        m_pending.reserve(components);
        m_scene.reserve(objects, components);
    }

    void buildTemplates(const std::vector<PreparedObject>& list) {
        for (const PreparedObject& p : list) {
            if (!p.isObject) {
                logWarning("scene: " + m_file + ": a template entry is not an object; skipped");
                continue;
            }
            GameObject* root = m_scene.createTemplate(text(p, p.name, "name", "Template"));
            describe(*root, p);
        }
        // Has to happen before any object is built: a copy takes over the component values its
        // template has at that moment. It also means that fields inside templates can refer only
        // to ids registered by the templates.
        applyFields();
    }

    void buildObjects(const std::vector<PreparedObject>& list, GameObject* parent) {
        for (const PreparedObject& p : list) {
            if (!p.isObject) {
                logWarning("scene: " + *p.file + ": an object entry is not an object; skipped");
                continue;
            }
            // Tested for being present, not for being a text, so an entry with a malformed copyOf
            // is reported by copy() instead of turning into an ordinary object.
            if (p.copyOf.present()) {
                copy(p, parent);
                continue;
            }
            GameObject* o = m_scene.createObject(text(p, p.name, "name", "GameObject"), parent);
            describe(*o, p);
        }
    }

    void applyFields() {
        PreparedFields visitor(m_store, m_ids);
        for (const PendingFields& p : m_pending) {
            visitor.reset(m_store.values[p.desc->value],
                          {p.file, p.object, p.desc->type.view(m_store)});
            p.component->fields(visitor);
            visitor.warnUnused();
        }
        // Emptied so that the call after the objects does not go over the templates' components a
        // second time.
        m_pending.clear();
    }

private:
    // A text member (name, id, tag, type) or the default, with a warning
    // when it is there but not a text.
    std::string text(const PreparedObject& p, const TextMember& j, const char* key,
                     const char* fallback) {
        if (!j.present()) {
            return fallback;
        }
        if (!j.isText) {
            // The warning names the object, and that name is itself read by this method. For the
            // name member the fallback is used instead, or a name of the wrong kind would recurse
            // without end. The key is compared as text, not by address.
            const std::string name = key == std::string_view("name")
                                         ? std::string(fallback)
                                         : text(p, p.name, "name", "GameObject");
            logWarning("scene: " + *p.file + ": object '" + name + "': \"" + key +
                       "\" should be a text, not " + j.kind() + "; keeping its default");
            return fallback;
        }
        return std::string(j.view(m_store));
    }

    // A copy takes its name here; a new object was created with it.
    void place(GameObject& o, const PreparedObject& p, bool isCopy) {
        Transform& t = o.transform();
        const std::string& file = *p.file;
        // Absent members are passed over, so a copy keeps what it took from its source. When an
        // entry gives both rotation and euler, euler is applied last.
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
        if (p.tag.present()) {
            // The present tag is the fallback, so a tag of the wrong kind sets what is already
            // there. text() returns a string of its own, so the pointer is no longer needed when
            // the tag changes.
            o.setTag(text(p, p.tag, "tag", o.tag().c_str()));
        }
        if (isCopy && p.name.present()) {
            o.setName(text(p, p.name, "name", o.name().c_str()));
        }
    }

    void bad(const GameObject& o, const std::string& file, const char* what, const char* expected) {
        logWarning("scene: " + file + ": object '" + o.name() + "': \"" + what + "\" should be " +
                   expected + "; keeping its default");
    }

    void registerId(GameObject& o, const PreparedObject& p) {
        // An object without an id goes by its name. The map keeps a view of that name, so the name
        // must not change after this point while the build lasts.
        std::string_view id = o.name();
        if (p.id.isText) {
            id = p.id.view(m_store);
        } else if (p.id.present()) {
            text(p, p.id, "id", ""); // the warning; the name stands in
        }
        // Names may repeat without a word: of three objects called "Tree" with no ids, the first
        // is found under "Tree" and the others cannot be referred to. Only an id written in the
        // file draws the warning.
        if (!m_ids.emplace(id, &o) && p.id.present()) {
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
            if (!c.type.isText) {
                logWarning("scene: " + file + ": object '" + o.name() +
                           "': a component entry is not an object with a \"type\" text; skipped");
                continue;
            }
            const ComponentRegistry::Entry* type = c.registered(m_store);
            if (overrideExisting && type) {
                // On a copy, an entry whose type is already there sets fields on that component
                // instead of adding another. The first match is taken, so two entries of one type
                // both go to the same component, whereas on a new object they make two.
                if (Component* existing = findByType(o, *type)) {
                    m_pending.push_back({existing, &c, &o, &file});
                    continue;
                }
            }
            // A type that is not registered and a create() that returns nothing are reported
            // alike, and the object goes on without the component.
            std::unique_ptr<Component> component = type ? type->create() : nullptr;
            if (!component) {
                logWarning("scene: " + file + ": object '" + o.name() +
                           "': unknown component type '" + std::string(c.type.view(m_store)) + "'");
                continue;
            }
            // The object takes over ownership here; the plain pointer is kept only so that
            // applyFields() can reach the component later.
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
            // Applied last, once the components and children of the object are in place.
            p.active == Kind::Ok ? o.setActive(p.activeValue)
                                 : bad(o, *p.file, "active", "true or false");
        }
    }

    void describe(GameObject& o, const PreparedObject& p) {
        o.reserve(p.componentList.size(), p.childList.size());
        place(o, p, false);
        // Registered before the children are built, so that when parent and child share a name,
        // the name finds the parent.
        registerId(o, p);
        addComponents(o, p, false);
        finish(o, p);
    }

    void copy(const PreparedObject& p, GameObject* parent) {
        const TextMember& from = p.copyOf;
        // Looked up at once, unlike references in fields, so the source must have been built
        // before this entry. Templates come first, which is why they can be named from anywhere in
        // the object lists.
        GameObject* source = from.isText ? m_ids.find(from.view(m_store)) : nullptr;
        if (!source) {
            // Appended, not chained with +: GCC 12's -Wrestrict misfires on
            // that in optimised builds.
            std::string what = "scene: ";
            what += *p.file;
            what += ": copyOf names no template: ";
            if (from.isText) {
                what += '\'';
                what += from.view(m_store);
                what += '\'';
            } else {
                what += from.kind();
            }
            logWarning(what);
            // The whole entry is dropped here, along with its children and components.
            return;
        }
        GameObject* o = m_scene.instantiate(*source, parent);
        place(*o, p, true);
        // Follows place(), which may rename the copy and so invalidate a view of the old name.
        // Only the root of the copy gets an id; ids of objects deeper in the source go on finding
        // the source's own.
        registerId(*o, p);
        addComponents(*o, p, true);
        // Children listed in the entry are added beside the ones that came with the copy.
        finish(*o, p);
    }

    Scene& m_scene;
    const Store& m_store;
    const std::string& m_file;
    IdMap m_ids;
    std::vector<PendingFields> m_pending;
};

// Objects and components, counted once so that every build can size its
// maps and lists up front.
void countObjects(const std::vector<PreparedObject>& list, std::size_t& objects,
                  std::size_t& components) {
    // An entry with copyOf counts as one object, whatever its source holds, so the totals are good
    // for reserving room but are not an upper limit on what a build creates.
    objects += list.size();
    for (const PreparedObject& p : list) {
        components += p.componentList.size();
        countObjects(p.childList, objects, components);
    }
}

} // namespace

// Prepared objects point at the names kept here and refer to the store by offset and index, so the
// parts belong together: a copy of this struct would still point at the names of the first.
struct SceneDocument::Data {
    std::string file;              // named in warnings about the top file's objects
    std::deque<std::string> files; // the included files', named in theirs
    Store store;
    std::vector<PreparedObject> preparedObjects;
    std::vector<PreparedObject> preparedTemplates;
    std::size_t objectCount = 0;
    std::size_t componentCount = 0;
};

SceneDocument::SceneDocument() : m_data(std::make_unique<Data>()) {}
// Defined here because Data is complete at this point, as destroying it requires.
SceneDocument::~SceneDocument() = default;

std::shared_ptr<SceneDocument> SceneDocument::parse(std::string_view text, std::string& error,
                                                    const std::filesystem::path& includeDir,
                                                    std::string_view fileName) {
    const std::string where = fileName.empty() ? std::string("scene") : std::string(fileName);
    std::shared_ptr<SceneDocument> result(new SceneDocument());
    Data& data = *result->m_data;
    data.file = where;
    // The parsed tree lives only until the prepared form is made: it is
    // many times the size, and freed before any scene is built on the heap.
    json doc;
    json objects;
    json templates;
    // Templates from included files are gathered apart, since the second expandIncludes below
    // walks the template list itself and pushing onto a list during its walk would invalidate the
    // walk.
    json extra = json::array();
    // As for a file read: the prepared form's sizes rely on it.
    if (text.size() > kMaxFileBytes) {
        error = where + " is larger than a scene file can be";
        return nullptr;
    }
    if (!parseJson(text, where, doc, error) || !takeList(doc, "objects", where, objects, error) ||
        !takeList(doc, "templates", where, templates, error) ||
        !expandIncludes(objects, extra, includeDir, where, 0, 0, error) ||
        !expandIncludes(templates, extra, includeDir, where, 0, 0, error)) {
        return nullptr;
    }
    // The top file's templates stay in front, so they are built first and win when an included
    // file uses the same id.
    for (json& t : extra) {
        templates.push_back(std::move(t));
    }
    Preparer preparer(data.store, data.files);
    preparer.objects(templates, data.file, data.preparedTemplates);
    preparer.objects(objects, data.file, data.preparedObjects);
    // Runs after both lists have been prepared, so one reservation covers templates and objects.
    // From here on nothing kept in the document points into the parsed tree.
    preparer.pack();
    countObjects(data.preparedTemplates, data.objectCount, data.componentCount);
    countObjects(data.preparedObjects, data.objectCount, data.componentCount);
    return result;
}

// Includes are looked up in the folder of this file, and warnings and errors give its name without
// the folder.
std::shared_ptr<SceneDocument> SceneDocument::load(const std::filesystem::path& file,
                                                   std::string& error) {
    std::string text;
    if (!readFile(file, text, error)) {
        return nullptr;
    }
    return parse(text, error, file.parent_path(), file.filename().string());
}

void SceneDocument::build(Scene& scene) const {
    // Declared before the builder, so it is destroyed after it: awake calls stay held back until
    // the last field is set. Moving it below or closing it early would let components wake with
    // their defaults.
    Scene::Batch batch(scene);
    Builder builder(scene, m_data->store, m_data->file, m_data->objectCount,
                    m_data->componentCount);
    builder.buildTemplates(m_data->preparedTemplates);
    builder.buildObjects(m_data->preparedObjects, nullptr);
    // The second round of fields, for the objects. By now the ids of the document are registered,
    // so a field can name an object that stands later in the file.
    builder.applyFields();
}

SceneBuilder sceneBuilder(std::shared_ptr<const SceneDocument> document) {
    // The function holds a share of the document, so the caller may let go of its own and the
    // scene can still be loaded again later. The document must not be null, as it is used without
    // a test when the scene is built.
    return [document](Scene& scene) { document->build(scene); };
}

} // namespace engine
