// The layer rules of the source tree, checked on the #include lines: the
// engine knows nothing of the game or the app; the game sees the engine and
// glm, never the libraries under the engine, nor the app above it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace layers {

struct Include {
    int line = 0;        // 1-based
    std::string target;  // as written between the delimiters
    bool angled = false; // <...> rather than "..."
};

// The #include directives that the compiler would see: not those inside
// comments, string literals or `#if 0` blocks.
std::vector<Include> parseIncludes(std::string_view source);

enum class Rule {
    EngineIncludesGame,  // engine/ includes a header of a game folder
    EngineIncludesApp,   // engine/ includes app/
    GameIncludesApp,     // a game folder includes app/
    GameIncludesLibrary, // a game folder includes a library header itself
    GameReachesLibrary,  // ...or through an engine header it includes
};

struct Violation {
    std::string file; // relative to the source folder
    int line = 0;
    std::string include; // `<x>` or `"x"`, as written
    Rule rule{};
    std::string library; // for the library rules: "SQLite", "SDL", ...
    std::string through; // for GameReachesLibrary: the engine header that includes it
};

std::string describe(const Violation& v);

// Relative path (with '/') -> file text.
using SourceTree = std::map<std::string, std::string>;

// The library a header belongs to, if the game must not include it: empty
// for the standard library, glm and anything else it may use.
std::string forbiddenLibrary(std::string_view target);

std::vector<Violation> checkIncludes(const SourceTree& tree);

// The folder a top-level folder of the tree is, for the rules.
enum class FolderKind { Engine, Game, App, Free, Unknown };
FolderKind folderKind(std::string_view topFolder);

// Every C++ source and header under the given top-level folders of root.
SourceTree readTree(const std::filesystem::path& root, const std::vector<std::string>& folders);

// Top-level folders of root that hold C++ files, build folders and hidden ones
// left out.
std::vector<std::string> sourceFolders(const std::filesystem::path& root);

} // namespace layers
