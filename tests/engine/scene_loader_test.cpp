// Designer data of the wrong shape, kind or range: a warning that names the
// file, the object and the field, and the default kept; or the whole file
// refused with an error. Never an exception.
#include "engine/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_loader.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using engine::GameObject;
using engine::Ref;

// The defaults, apart from the empty steps, are neither zero nor empty, so a field that kept its
// default can be told from one that was cleared. The cases in kBadValues compare against these
// same values and must change with them.
class Tuned : public engine::Script<Tuned> {
public:
    int count = 3;
    float speed = 1.5f;
    glm::vec3 offset{1.f, 2.f, 3.f};
    std::vector<int> ids{7};
    std::vector<float> weights{0.5f};
    std::string label = "x";
    struct Step {
        // A record starts at 9 and stays there when its own value is refused.
        int wait = 9;
        void fields(engine::FieldVisitor& v) { v.field("wait", wait); }
    };
    std::vector<Step> steps;
    // These names are the keys read from the JSON, and warnings quote them behind the type's name,
    // as in "Tuned.count" or "Tuned.steps[1].wait". Renaming one breaks both the entries and the
    // fragments of the cases.
    void fields(engine::FieldVisitor& v) override {
        v.field("count", count);
        v.field("speed", speed);
        v.field("offset", offset);
        v.field("ids", ids);
        v.field("weights", weights);
        v.field("label", label);
        v.field("steps", steps);
    }
};

// Parses and builds a document in a fresh scene, keeping the log.
struct Built {
    // Members are built in this order and destroyed in reverse: guard is given log and must go
    // before it, and rt goes before both, so the sink is in place for as long as the scene exists.
    engine::MemoryLogSink log;
    engine::ScopedLogSink guard{log};
    engine::Runtime rt;
    std::string error;
    bool parsed = false;

    // The members exist before this body runs, so what the parse and the load write is already
    // kept in log. The name "bad.json" is the one the tests look for in errors and warnings. On a
    // refused text doc is null, no scene is registered or loaded, and error holds the reason.
    explicit Built(const std::string& text, const std::filesystem::path& dir = {}) {
        engine::ComponentRegistry::global().add<Tuned>("Tuned");
        auto doc = engine::SceneDocument::parse(text, error, dir, "bad.json");
        parsed = doc != nullptr;
        if (doc) {
            rt.scene.registerScene(1, engine::sceneBuilder(doc));
            // Builds at once, with no frame run, so a test can look at the objects as soon as the
            // constructor returns.
            rt.scene.loadNow(1);
        }
    }
    GameObject* object() const { return rt.scene.find("o"); }
    // Null both when there is no object "o" and when it has no Tuned; the cases about refused
    // components wait for the second.
    Tuned* tuned() const { return object() ? object()->getComponent<Tuned>() : nullptr; }
    std::string lines() const {
        std::string all;
        for (const auto& l : log.lines) {
            all += l.text + "\n";
        }
        return all;
    }
};

// The text in what becomes the test's name, so it must be unique and made of letters, digits and
// underscores. The other texts are bare pointers: one built at run time, such as kDeepList, must
// outlive the table.
struct BadValue {
    const char* what;
    const char* entry;    // one object of "objects"
    const char* fragment; // in the warning, beside the file's and the object's name
    std::function<bool(const Built&)> kept;
};

class SceneLoaderBadValue : public ::testing::TestWithParam<BadValue> {};

TEST_P(SceneLoaderBadValue, WarnsNamingFileObjectAndFieldAndKeepsTheDefault) {
    const BadValue& c = GetParam();
    Built b(std::string(R"({"objects": [)") + c.entry + "]}");
    ASSERT_TRUE(b.parsed) << b.error;
    ASSERT_NE(b.object(), nullptr);
    bool named = false;
    for (const auto& l : b.log.lines) {
        // All four conditions must hold for the same line; a warning with the file's name and
        // another with the field's do not add up to a match.
        named = named || (l.level == engine::LogLevel::Warning &&
                          l.text.find("bad.json") != std::string::npos &&
                          l.text.find("'o'") != std::string::npos &&
                          l.text.find(c.fragment) != std::string::npos);
    }
    EXPECT_TRUE(named) << "log:\n" << b.lines();
    EXPECT_TRUE(c.kept(b)) << "log:\n" << b.lines();
}

// Answers false when the component is missing, so a case fails with the log printed instead of
// reading through null.
bool tunedAt(const Built& b, const std::function<bool(const Tuned&)>& check) {
    return b.tuned() && check(*b.tuned());
}

// A field's value nested far deeper than any stack of calls could follow.
std::string deepList() {
    // The entry closes every bracket and is valid JSON, so the test expects the document to be
    // accepted and only the field refused, unlike children nested 101 deep, which refuse the whole
    // file.
    constexpr int kDepth = 200000;
    return R"({"name": "o", "components": [{"type": "Tuned", "ids": )" + std::string(kDepth, '[') +
           std::string(kDepth, ']') + "}]}";
}
// Must stay above kBadValues: objects in one source file are initialised from top to bottom, and
// the table takes this string's c_str() while it is being filled.
const std::string kDeepList = deepList();

// The numbers miss their type's range in different ways: -2147483649 is one below the least 32-bit
// int, 18446744073709551615 is 2^64 - 1 and too large even for a signed 64-bit one, and 1e39 and
// 1e300 fit a double but exceed the largest float, about 3.4e38.
const BadValue kBadValues[] = {
    {"LayerAbove31", R"({"name": "o", "layer": 40})", "\"layer\" should be an integer from 0 to 31",
     [](const Built& b) { return b.object()->layer() == GameObject::kDefaultLayer; }},
    {"LayerNegative", R"({"name": "o", "layer": -1})", "\"layer\"",
     [](const Built& b) { return b.object()->layer() == GameObject::kDefaultLayer; }},
    {"LayerNotANumber", R"({"name": "o", "layer": "2"})", "\"layer\"",
     [](const Built& b) { return b.object()->layer() == GameObject::kDefaultLayer; }},
    {"PositionOverflowsAFloat", R"({"name": "o", "position": [0, 1e300, 0]})", "\"position\"",
     [](const Built& b) { return b.object()->transform().localPosition == glm::vec3(0.f); }},
    {"RotationOfZeroLength", R"({"name": "o", "rotation": [0, 0, 0, 0]})", "\"rotation\"",
     [](const Built& b) {
         // glm::quat takes w first, so this is the identity. Four zeros have no direction to
         // normalise to and cannot stand for a rotation.
         return b.object()->transform().localRotation == glm::quat(1.f, 0.f, 0.f, 0.f);
     }},
    {"TagNotAText", R"({"name": "o", "tag": 5})", "\"tag\" should be a text",
     [](const Built& b) { return b.object()->tag() == "Untagged"; }},
    {"IdNotAText", R"({"name": "o", "id": ["x"]})", "\"id\" should be a text",
     [](const Built& b) { return b.object() != nullptr; }},
    {"ActiveNotABool", R"({"name": "o", "active": 0})", "\"active\" should be true or false",
     [](const Built& b) { return b.object()->activeSelf(); }},
    {"ChildrenNotAList", R"({"name": "o", "children": {"name": "c"}})", "\"children\"",
     [](const Built& b) { return b.object()->childCount() == 0; }},
    {"ComponentsNotAList", R"({"name": "o", "components": {"type": "Tuned"}})",
     "\"components\" should be a list", [](const Built& b) { return b.tuned() == nullptr; }},
    {"ComponentTypeNotAText", R"({"name": "o", "components": [{"type": 1}, {"type": "Tuned"}]})",
     "\"type\" text", [](const Built& b) { return b.tuned() != nullptr; }},
    {"ComponentNotAnObject", R"({"name": "o", "components": ["Tuned"]})", "\"type\" text",
     [](const Built& b) { return b.tuned() == nullptr; }},
    {"IntBeyondInt", R"({"name": "o", "components": [{"type": "Tuned", "count": 1e12}]})",
     "Tuned.count should be an integer from -2147483648",
     [](const Built& b) { return tunedAt(b, [](const Tuned& t) { return t.count == 3; }); }},
    {"IntLiteralBeyondInt",
     R"({"name": "o", "components": [{"type": "Tuned", "count": -2147483649}]})",
     "Tuned.count should be an integer from",
     [](const Built& b) { return tunedAt(b, [](const Tuned& t) { return t.count == 3; }); }},
    {"IntBeyondInt64",
     R"({"name": "o", "components": [{"type": "Tuned", "count": 18446744073709551615}]})",
     "Tuned.count should be an integer from",
     [](const Built& b) { return tunedAt(b, [](const Tuned& t) { return t.count == 3; }); }},
    {"FloatNotFinite", R"({"name": "o", "components": [{"type": "Tuned", "speed": -1e39}]})",
     "Tuned.speed should be a finite number",
     [](const Built& b) { return tunedAt(b, [](const Tuned& t) { return t.speed == 1.5f; }); }},
    {"VectorNotFinite",
     R"({"name": "o", "components": [{"type": "Tuned", "offset": [1e39, 0, 0]}]})",
     "Tuned.offset should be a list of finite numbers",
     [](const Built& b) {
         // One number out of range refuses the whole vector; the two good zeros are not taken over
         // either.
         return tunedAt(b, [](const Tuned& t) { return t.offset == glm::vec3(1.f, 2.f, 3.f); });
     }},
    {"IntListWithAFraction", R"({"name": "o", "components": [{"type": "Tuned", "ids": [1, 2.5]}]})",
     "Tuned.ids",
     [](const Built& b) {
         // The list is taken whole or not at all: 1 is a good integer, but 2.5 beside it leaves
         // {7}, not {1} or {7, 1}.
         return tunedAt(b, [](const Tuned& t) { return t.ids == std::vector<int>{7}; });
     }},
    {"IntListBeyondInt",
     R"({"name": "o", "components": [{"type": "Tuned", "ids": [1, 3000000000]}]})", "Tuned.ids",
     [](const Built& b) {
         // 3000000000 is a whole number, yet above 2147483647, the largest int.
         return tunedAt(b, [](const Tuned& t) { return t.ids == std::vector<int>{7}; });
     }},
    {"FloatListNotFinite",
     R"({"name": "o", "components": [{"type": "Tuned", "weights": [1, 1e300]}]})", "Tuned.weights",
     [](const Built& b) {
         return tunedAt(b, [](const Tuned& t) { return t.weights == std::vector<float>{0.5f}; });
     }},
    {"RecordFieldBeyondInt",
     R"({"name": "o", "components": [{"type": "Tuned", "steps": [{"wait": 1}, {"wait": 1e10}]}]})",
     "Tuned.steps[1].wait should be an integer from",
     [](const Built& b) {
         // Lists of records behave differently from lists of numbers: the bad value costs only its
         // own field. Both records are made, the first reads 1, and the second keeps 9. The index
         // in the warning counts from zero.
         return tunedAt(b, [](const Tuned& t) {
             return t.steps.size() == 2 && t.steps[0].wait == 1 && t.steps[1].wait == 9;
         });
     }},
    {"IntListNestedDeep", kDeepList.c_str(), "Tuned.ids should be a list of integers",
     [](const Built& b) {
         return tunedAt(b, [](const Tuned& t) { return t.ids == std::vector<int>{7}; });
     }},
    {"RecordNotAnObject", R"({"name": "o", "components": [{"type": "Tuned", "steps": [3]}]})",
     "Tuned.steps[0] should be an object",
     [](const Built& b) {
         // An element that is no object still takes up its place, as a record with nothing but
         // defaults.
         return tunedAt(b,
                        [](const Tuned& t) { return t.steps.size() == 1 && t.steps[0].wait == 9; });
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, SceneLoaderBadValue, ::testing::ValuesIn(kBadValues),
                         [](const auto& info) { return std::string(info.param.what); });

// A name that is not a text used to throw out of the builder.
TEST(SceneLoader, NameNotATextKeepsTheDefaultNameWithOneWarning) {
    struct Case {
        // Raw JSON, quotes included, so that it can also be something other than a text.
        const char* templateName;
        const char* entry;
        const char* kept; // the name the built object has
    };
    // The name falls back in three ways: a plain object becomes "GameObject", a copy keeps its
    // template's "T", and a copy of a template whose own name was refused gets "Template".
    const Case cases[] = {{"\"T\"", R"({"name": 5})", "GameObject"},
                          {"\"T\"", R"({"name": null, "copyOf": "t"})", "T"},
                          {R"({"a": 1})", R"({"copyOf": "t"})", "Template"}};
    for (const Case& c : cases) {
        // The first case becomes {"templates": [{"id": "t", "name": "T"}], "objects": [{"name":
        // 5}]}.
        Built b(std::string(R"({"templates": [{"id": "t", "name": )") + c.templateName +
                "}], \"objects\": [" + c.entry + "]}");
        ASSERT_TRUE(b.parsed) << b.error;
        // Exactly one: in the last case the template's bad name must not be reported again for the
        // copy made from it.
        EXPECT_EQ(b.log.count("\"name\" should be a text"), 1) << c.entry << "\n" << b.lines();
        EXPECT_NE(b.rt.scene.find(c.kept), nullptr) << c.entry << "\n" << b.lines();
    }
}

// Covers kinds of field that Tuned lacks. Each starts out false, zero or empty, and the document
// gives each another value, so a field that was not read shows.
class Kinds : public engine::Script<Kinds> {
public:
    bool on = false;
    glm::vec2 tiling{0.f};
    glm::vec4 color{0.f};
    std::string mesh;
    std::vector<std::string> tags;
    std::vector<Ref<GameObject>> targets;
    void fields(engine::FieldVisitor& v) override {
        v.field("on", on);
        v.field("tiling", tiling);
        v.field("color", color);
        v.field("mesh", mesh);
        v.field("tags", tags);
        v.field("targets", targets);
    }
};

// The document keeps its own copy of what it read: the text it was parsed
// from is gone before any build.
TEST(SceneLoader, ADocumentOutlivesTheTextItWasReadFrom) {
    engine::ComponentRegistry::global().add<Kinds>("Kinds");
    std::string text = R"({"objects": [
        {"name": "a long name of an object", "id": "first", "components": [
            {"type": "Kinds", "on": true, "tiling": [2, 3], "color": [0.25, 0.5, 0.75, 1],
             "mesh": "a mesh named beyond the short text", "tags": ["one", "two"],
             "targets": ["second", null, "first"]}]},
        {"name": "b", "id": "second"}]})";
    std::string error;
    auto doc = engine::SceneDocument::parse(text, error);
    ASSERT_TRUE(doc) << error;
    // Overwritten before it is replaced, so a view kept into the text would read blanks instead of
    // old bytes that happen to be still there.
    std::fill(text.begin(), text.end(), ' ');
    text = std::string();

    engine::Runtime rt;
    rt.scene.registerScene(1, engine::sceneBuilder(doc));
    // The second load replaces the objects of the first, so the pointers are looked up anew each
    // time round.
    for (int load = 0; load < 2; ++load) {
        rt.scene.loadNow(1);
        GameObject* a = rt.scene.find("a long name of an object");
        ASSERT_NE(a, nullptr);
        const Kinds* k = a->getComponent<Kinds>();
        ASSERT_NE(k, nullptr);
        EXPECT_TRUE(k->on);
        EXPECT_EQ(k->tiling, glm::vec2(2.f, 3.f));
        EXPECT_EQ(k->color, glm::vec4(0.25f, 0.5f, 0.75f, 1.f));
        EXPECT_EQ(k->mesh, "a mesh named beyond the short text");
        EXPECT_EQ(k->tags, (std::vector<std::string>{"one", "two"}));
        ASSERT_EQ(k->targets.size(), 3u);
        // The targets are ids, not names, and "second" belongs to an object that stands later in
        // the list. The null between them keeps its place as an empty reference, which is why the
        // size is 3.
        EXPECT_EQ(k->targets[0].get(), rt.scene.find("b"));
        EXPECT_FALSE(k->targets[1]);
        EXPECT_EQ(k->targets[2].get(), a);
    }
}

// Must not be registered before the third load below. The registry is shared by the whole process,
// and an earlier add would make the first two loads build it.
class Late : public engine::Script<Late> {
public:
    Ref<GameObject> target;
    void fields(engine::FieldVisitor& v) override { v.field("target", target); }
};

// A document is read once and built on every load: each build gives the
// same warnings again, resolves references to its own objects, and finds a
// type registered after the document was read.
TEST(SceneLoader, EveryLoadOfADocumentBuildsAndWarnsTheSame) {
    engine::MemoryLogSink log;
    engine::ScopedLogSink guard(log);
    engine::ComponentRegistry::global().add<Tuned>("Tuned");
    std::string error;
    auto doc = engine::SceneDocument::parse(
        R"({"objects": [
              {"name": "o", "layer": 40, "components": [
                  {"type": "Tuned", "count": 1e12, "speed": 2, "offset": [4, 5, 6], "typo": 1,
                   "steps": [{"wait": 1}, {"wait": "x"}]},
                  {"type": "Late", "target": "t"}]},
              {"name": "t", "id": "t"},
              {"copyOf": "nothing"}]})",
        error, {}, "twice.json");
    ASSERT_TRUE(doc) << error;
    engine::Runtime rt;
    rt.scene.registerScene(1, engine::sceneBuilder(doc));

    std::vector<std::string> loads[3];
    for (int i = 0; i < 3; ++i) {
        if (i == 2) {
            engine::ComponentRegistry::global().add<Late>("Late");
        }
        // Cleared just before the load, so each list holds the lines of one build only.
        log.lines.clear();
        rt.scene.loadNow(1);
        for (const auto& l : log.lines) {
            loads[i].push_back(l.text);
        }
        GameObject* o = rt.scene.find("o");
        ASSERT_NE(o, nullptr);
        const Tuned* t = o->getComponent<Tuned>();
        ASSERT_NE(t, nullptr);
        // Fields are judged one by one: the refused count stays 3 while speed and offset of the
        // same component are taken from the document.
        EXPECT_EQ(t->count, 3);
        EXPECT_EQ(t->speed, 2.f);
        EXPECT_EQ(t->offset, glm::vec3(4.f, 5.f, 6.f));
        ASSERT_EQ(t->steps.size(), 2u);
        EXPECT_EQ(t->steps[0].wait, 1);
        EXPECT_EQ(t->steps[1].wait, 9);
        EXPECT_EQ(o->layer(), GameObject::kDefaultLayer);
        const Late* late = o->getComponent<Late>();
        EXPECT_EQ(late != nullptr, i == 2);
        if (late) {
            EXPECT_EQ(late->target.get(), rt.scene.find("t"));
        }
    }
    // The six are the layer 40, the count 1e12, the unknown "typo", the wait "x", the unknown type
    // Late and the copy of "nothing". Every logged line counts here, whatever its level.
    EXPECT_EQ(loads[0].size(), 6u) << ::testing::PrintToString(loads[0]);
    EXPECT_EQ(loads[1], loads[0]);
    // The third load knows the late type: its warning is the only change.
    std::vector<std::string> expected = loads[0];
    // Takes one line of the six away; the other five must come back with the same words in the
    // same order.
    std::erase_if(expected, [](const std::string& l) {
        return l.find("unknown component type 'Late'") != std::string::npos;
    });
    EXPECT_EQ(loads[2], expected);
}

struct RefusedFile {
    const char* what;
    std::string text;
    const char* fragment;
};

// An object with children `levels` deep.
std::string nested(int levels) {
    // Each level adds its opening in front and its closing behind, so the brackets pair up from
    // the inside out. The innermost object has an empty list of children.
    std::string open;
    std::string close;
    for (int i = 0; i < levels; ++i) {
        open += R"({"name": "n", "children": [)";
        close += "]}";
    }
    return R"({"objects": [)" + open + close + "]}";
}

class SceneLoaderRefusedFile : public ::testing::TestWithParam<RefusedFile> {};

TEST_P(SceneLoaderRefusedFile, IsAnErrorNamingTheFile) {
    const RefusedFile& c = GetParam();
    Built b(c.text);
    EXPECT_FALSE(b.parsed);
    EXPECT_NE(b.error.find("bad.json"), std::string::npos) << b.error;
    EXPECT_NE(b.error.find(c.fragment), std::string::npos) << b.error;
}

// 1e400 is beyond even a double, about 1.8e308, and refuses the file, whereas the 1e300 in the
// table above costs one field only.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneLoaderRefusedFile,
    ::testing::Values(
        RefusedFile{"AList", "[]", "one JSON object, not array"},
        RefusedFile{"AText", R"("objects")", "one JSON object, not string"},
        RefusedFile{"ObjectsNotAList", R"({"objects": {}})", "\"objects\" should be a list"},
        RefusedFile{"TemplatesNotAList", R"({"templates": 1})", "\"templates\" should be a list"},
        RefusedFile{"NumberBeyondADouble", R"({"objects": [{"layer": 1e400}]})", "number overflow"},
        RefusedFile{"NestedTooDeep", nested(101), "nested deeper than 100"}),
    [](const auto& info) { return std::string(info.param.what); });

// The other side of the limit: 100 levels are accepted, and the 101 tried above are not.
TEST(SceneLoader, NestingWithinTheLimitBuilds) {
    Built b(nested(100));
    EXPECT_TRUE(b.parsed) << b.error;
}

class SceneLoaderIncludes : public ::testing::Test {
protected:
    // The process id in the name keeps test programs that run at the same time out of each other's
    // files.
    SceneLoaderIncludes()
        : dir(std::filesystem::temp_directory_path() /
              ("scene_loader_test_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir);
    }
    ~SceneLoaderIncludes() override { std::filesystem::remove_all(dir); }
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before a test parses it.
    void write(const char* name, const char* text) { std::ofstream(dir / name) << text; }
    std::filesystem::path dir;
};

// Included files are read during the parse, so a bad one refuses the whole document, and the error
// carries its name.
TEST_F(SceneLoaderIncludes, AnIncludedFileOfTheWrongShapeIsRefusedByName) {
    write("list.json", "[1, 2]");
    write("objects.json", R"({"objects": "o"})");
    for (const char* name : {"list.json", "objects.json"}) {
        Built b(std::string(R"({"objects": [{"include": ")") + name + "\"}]}", dir);
        EXPECT_FALSE(b.parsed) << name;
        EXPECT_NE(b.error.find(name), std::string::npos) << b.error;
    }
    // "." is the directory itself: it exists, so looking only for existence would not be enough to
    // refuse it.
    Built folder(R"({"objects": [{"include": "."}]})", dir);
    EXPECT_FALSE(folder.parsed);
    EXPECT_NE(folder.error.find("not a file"), std::string::npos) << folder.error;
}

// Both layers are above 31. The child inside the include must be reported under part.json, and the
// object written beside the include still under bad.json.
TEST_F(SceneLoaderIncludes, WarningsNameTheIncludedFile) {
    write("part.json", R"({"objects": [{"name": "o", "children": [{"name": "c", "layer": 99}]}]})");
    Built b(R"({"objects": [{"include": "part.json"}, {"name": "p", "layer": 77}]})", dir);
    ASSERT_TRUE(b.parsed) << b.error;
    EXPECT_TRUE(b.log.contains("part.json: object 'c': \"layer\"")) << b.lines();
    EXPECT_TRUE(b.log.contains("bad.json: object 'p': \"layer\"")) << b.lines();
}

} // namespace
