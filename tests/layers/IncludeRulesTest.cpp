// The layers hold: the engine includes nothing of the game or the app, and the
// game folders include neither the app nor the libraries under the engine. The
// checker is shown to catch each rule on small trees, then run on the real one.
#include "layers/IncludeRules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using layers::Include;
using layers::Rule;

// One row of the parser table. The name also becomes the suffix of the generated test's name, so
// it must be unique in the table and hold only letters, digits and underscores, as GoogleTest
// demands.
struct ParseCase {
    const char* name;
    const char* source;
    // In source order, since results are compared index by index; an empty list means the parser
    // must report nothing.
    std::vector<Include> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseIncludesTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseIncludesTest, FindsTheDirectivesTheCompilerSees) {
    const std::vector<Include> got = layers::parseIncludes(GetParam().source);
    // Fatal, unlike the checks in the loop, which runs to got.size() and would read past the end
    // of a shorter expected list.
    ASSERT_EQ(got.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].line, GetParam().expected[i].line) << i;
        EXPECT_EQ(got[i].target, GetParam().expected[i].target) << i;
        EXPECT_EQ(got[i].angled, GetParam().expected[i].angled) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseIncludesTest,
    testing::Values(
        ParseCase{"Quoted", "#include \"a/b.h\"\n", {{1, "a/b.h", false}}},
        ParseCase{"AngledWithBlanks", "\n  #  include \t <c/d.h>  \n", {{2, "c/d.h", true}}},
        ParseCase{
            "NoBlank", "#include<e.h>\n#include\"f.h\"", {{1, "e.h", true}, {2, "f.h", false}}},
        ParseCase{"LineComment", "// #include <g.h>\n  //#include \"h.h\"\n", {}},
        ParseCase{"CommentAfter", "#include \"i.h\" // <j.h>\n", {{1, "i.h", false}}},
        ParseCase{
            "BlockComment", "/*\n#include <k.h>\n*/\n#include \"l.h\"\n", {{4, "l.h", false}}},
        ParseCase{"BlockCommentInLine", "#include /* <x.h> */ <m.h>\n", {{1, "m.h", true}}},
        ParseCase{"ContinuedLineComment",
                  "// off \\\n#include <n.h>\n#include <o.h>\n",
                  {{3, "o.h", true}}},
        // A comment opener inside a literal opens nothing.
        ParseCase{
            "OpenerInString", "auto s = \"/*\";\n#include <p.h>\n// */\n", {{2, "p.h", true}}},
        ParseCase{"QuoteInCharacter", "char q = '\"'; /*\n#include <q.h>\n*/\n", {}},
        ParseCase{"DigitSeparator", "int n = 1'000; /*\n#include <r.h>\n*/\n", {}},
        ParseCase{"RawString",
                  "auto s = R\"x(\n#include <s.h>\n)x\";\n#include <t.h>\n",
                  {{4, "t.h", true}}},
        ParseCase{"IfZero", "#if 0\n#include <u.h>\n#endif\n#include <v.h>\n", {{4, "v.h", true}}},
        ParseCase{"IfZeroNestedElse",
                  "#if 0\n#ifdef X\n#include <w.h>\n#else\n#include <w2.h>\n#endif\n"
                  "#else\n#include <y.h>\n#endif\n",
                  {{8, "y.h", true}}},
        ParseCase{"Others", "#include_next <z.h>\n#include HEADER\n#pragma once\n", {}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// A few headers for the includes below to land on.
layers::SourceTree baseTree() {
    // Returned by value, so each case adds its file to its own copy. navigation.h reaches
    // DetourCrowd.h through navigation_detail.h, so the checker has to follow engine headers
    // further than the first one. That middle include names no folder and has to be found beside
    // the header that includes it.
    return {
        {"engine/scene/scene.h", "#pragma once\n#include <vector>\n"},
        {"engine/services/analytics.h", "#pragma once\n"},
        {"engine/navigation/navigation.h", "#pragma once\n#include \"navigation_detail.h\"\n"},
        {"engine/navigation/navigation_detail.h", "#pragma once\n#include <DetourCrowd.h>\n"},
        {"engine/store/sqlite_backend.cpp", "#include <sqlite3.h>\n"},
        {"core/Records.h", "#pragma once\n"},
        {"core/SaveSystem.h", "#pragma once\n"},
        {"services/VideoButton.h", "#pragma once\n"},
        {"inventory/Item.h", "#pragma once\n"},
        {"app/Window.h", "#pragma once\n#include <SDL.h>\n"},
    };
}

// One file with one include and the verdict expected for it. The file should not be one of those
// in baseTree(), or the case would overwrite it.
struct RuleCase {
    const char* file;
    // The whole source line, not just the target, so that a row can also hold a commented-out
    // include or odd spacing.
    const char* include;
    std::optional<Rule> rule; // none: the include is allowed
    const char* library = "";
};

// The rule table has no name generator, so its cases are numbered and this text tells them apart
// in a failure report.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.file << ": " << c.include;
}

class IncludeRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(IncludeRuleTest, JudgesOneInclude) {
    const RuleCase& c = GetParam();
    layers::SourceTree tree = baseTree();
    // Two lines before it, so that the reported line is seen to be the include's.
    tree[c.file] = std::string("// a file\n\n") + c.include + "\n";
    // The whole tree is checked, but a finding about a header of baseTree() neither fails nor
    // satisfies the case.
    std::vector<layers::Violation> found;
    for (const layers::Violation& v : layers::checkIncludes(tree)) {
        if (v.file == c.file) {
            found.push_back(v);
        }
    }
    if (!c.rule) {
        // The message is built only when the check fails, that is when found has an element, so
        // front() is valid here.
        EXPECT_TRUE(found.empty()) << layers::describe(found.front());
        return;
    }
    // One include must give exactly one violation; being fatal, the check also guards the uses of
    // found[0] below.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].rule, *c.rule) << layers::describe(found[0]);
    EXPECT_EQ(found[0].library, c.library);
    EXPECT_EQ(found[0].line, 3);
    EXPECT_EQ(layers::describe(found[0]).rfind(std::string(c.file) + ":3: #include ", 0), 0u)
        << layers::describe(found[0]);
}

// Relative targets count from the including file's folder: ../../app/Window.h in
// engine/scene/a.cpp climbs to the root and lands on app/Window.h. The delimiters do not decide
// the verdict: <inventory/Item.h> is still a game header and "sqlite3.h" still SQLite.
// world/NotWrittenYet.h is not in the tree, so its path alone has to give it away.
INSTANTIATE_TEST_SUITE_P(
    Table, IncludeRuleTest,
    testing::Values(
        // The engine sees only itself and the libraries.
        RuleCase{"engine/scene/a.cpp", "#include \"core/SaveSystem.h\"", Rule::EngineIncludesGame},
        RuleCase{"engine/scene/a.h", "#include <inventory/Item.h>", Rule::EngineIncludesGame},
        RuleCase{"engine/scene/a.h", "#include \"world/NotWrittenYet.h\"",
                 Rule::EngineIncludesGame},
        // The game's services/ is not the engine's.
        RuleCase{"engine/services/a.cpp", "#include \"services/VideoButton.h\"",
                 Rule::EngineIncludesGame},
        RuleCase{"engine/services/a.cpp", "#include \"analytics.h\"", std::nullopt},
        RuleCase{"engine/services/a.cpp", "#include \"engine/services/analytics.h\"", std::nullopt},
        RuleCase{"engine/scene/a.cpp", "#include \"app/Window.h\"", Rule::EngineIncludesApp},
        RuleCase{"engine/scene/a.cpp", "#include \"../../app/Window.h\"", Rule::EngineIncludesApp},
        RuleCase{"engine/store/a.cpp", "#include <sqlite3.h>", std::nullopt},
        RuleCase{"engine/scene/a.cpp", "// #include \"core/SaveSystem.h\"", std::nullopt},
        // The game sees the engine, the standard library, glm and itself.
        RuleCase{"core/a.cpp", "#include \"app/Window.h\"", Rule::GameIncludesApp},
        RuleCase{"world/a.h", "#include \"../app/Window.h\"", Rule::GameIncludesApp},
        RuleCase{"core/a.cpp", "#include <sqlite3.h>", Rule::GameIncludesLibrary, "SQLite"},
        RuleCase{"world/a.h", "#include \"sqlite3.h\"", Rule::GameIncludesLibrary, "SQLite"},
        RuleCase{"movement/a.cpp", "#include <SDL.h>", Rule::GameIncludesLibrary, "SDL"},
        RuleCase{"movement/a.cpp", "#include <SDL2/SDL_mixer.h>", Rule::GameIncludesLibrary, "SDL"},
        RuleCase{"services/a.cpp", "#include <epoxy/gl.h>", Rule::GameIncludesLibrary, "OpenGL"},
        RuleCase{"services/a.cpp", "#include <GL/gl.h>", Rule::GameIncludesLibrary, "OpenGL"},
        RuleCase{"rewards/a.cpp", "#include <btBulletDynamicsCommon.h>", Rule::GameIncludesLibrary,
                 "Bullet"},
        RuleCase{"rewards/a.cpp", "#include <LinearMath/btVector3.h>", Rule::GameIncludesLibrary,
                 "Bullet"},
        RuleCase{"rewards/a.cpp", "#include <BulletCollision/CollisionShapes/btBoxShape.h>",
                 Rule::GameIncludesLibrary, "Bullet"},
        RuleCase{"inventory/a.cpp", "#include <Recast.h>", Rule::GameIncludesLibrary,
                 "Recast/Detour"},
        RuleCase{"inventory/a.cpp", "#include <DetourNavMeshQuery.h>", Rule::GameIncludesLibrary,
                 "Recast/Detour"},
        RuleCase{"inventory/a.cpp", "#include <DetourCrowd/DetourCrowd.h>",
                 Rule::GameIncludesLibrary, "Recast/Detour"},
        RuleCase{"core/a.cpp", "  #  include <unicode/unistr.h>", Rule::GameIncludesLibrary, "ICU"},
        RuleCase{"core/a.cpp", "#include \"engine/navigation/navigation.h\"",
                 Rule::GameReachesLibrary, "Recast/Detour"},
        RuleCase{"core/a.cpp", "/* #include <sqlite3.h> */", std::nullopt},
        RuleCase{"core/a.cpp", "#include <glm/gtc/quaternion.hpp>", std::nullopt},
        RuleCase{"core/a.cpp", "#include <vector>", std::nullopt},
        RuleCase{"core/a.cpp", "#include <nlohmann/json.hpp>", std::nullopt},
        RuleCase{"core/a.cpp", "#include \"engine/scene/scene.h\"", std::nullopt},
        RuleCase{"core/a.cpp", "#include \"Records.h\"", std::nullopt},
        RuleCase{"core/a.cpp", "#include \"inventory/Item.h\"", std::nullopt},
        // Above the game, anything goes.
        RuleCase{"app/a.cpp", "#include <SDL.h>", std::nullopt},
        RuleCase{"app/a.cpp", "#include \"core/SaveSystem.h\"", std::nullopt},
        RuleCase{"tests/a.cpp", "#include <sqlite3.h>", std::nullopt}));

fs::path sourceFolder() {
    // The macro must name a folder directly under the source root, without a trailing slash:
    // parent_path() turns a/data into a, but a/data/ into a/data.
    return fs::path(FORMICARY_DATA_DIR).parent_path();
}

// A folder of C++ that the rules do not know would escape them.
TEST(IncludeRulesTree, EveryFolderOfSourcesHasItsRules) {
    const std::vector<std::string> folders = layers::sourceFolders(sourceFolder());
    // With no folders the loop would check nothing and the test would pass.
    ASSERT_FALSE(folders.empty());
    for (const std::string& f : folders) {
        EXPECT_NE(layers::folderKind(f), layers::FolderKind::Unknown)
            << f << "/ holds C++ files: say in tests/layers/IncludeRules.cpp whether it is "
            << "engine, game, app or free";
    }
}

TEST(IncludeRulesTree, TheRealTreeKeepsTheLayers) {
    const fs::path root = sourceFolder();
    ASSERT_TRUE(fs::is_directory(root / "engine")) << root;
    std::vector<std::string> folders;
    for (const std::string& f : layers::sourceFolders(root)) {
        // Free folders are not read. Unknown ones are dropped here too; the test above is what
        // reports them.
        const layers::FolderKind k = layers::folderKind(f);
        if (k == layers::FolderKind::Engine || k == layers::FolderKind::Game ||
            k == layers::FolderKind::App) {
            folders.push_back(f);
        }
    }
    const layers::SourceTree tree = layers::readTree(root, folders);
    // Read what it judges: the engine, every game folder, and the app it resolves against.
    std::size_t engine = 0;
    std::set<std::string> game;
    for (const auto& [file, text] : tree) {
        const std::string top = file.substr(0, file.find('/'));
        engine += top == "engine";
        if (layers::folderKind(top) == layers::FolderKind::Game) {
            game.insert(top);
        }
    }
    // A tree that was not read, or read in part, could show no violations, so these counts keep
    // the test from passing on one. The game count is exact: adding or removing a game folder
    // means changing it here.
    EXPECT_GT(engine, 50u);
    EXPECT_EQ(game.size(), 6u);
    for (const layers::Violation& v : layers::checkIncludes(tree)) {
        ADD_FAILURE() << layers::describe(v);
    }
}

} // namespace
