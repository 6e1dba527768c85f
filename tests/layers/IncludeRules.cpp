/*
 * Checks the layering of a source tree from the text of its files: engine code may include neither
 * game nor app code, and game code may include neither the app nor certain libraries, directly or
 * through engine headers. The tree maps paths relative to the root to file contents; each file's
 * includes are parsed, resolved to a project path where possible and judged by the top folder of
 * that path. Parsed includes are kept in one map that the direct check and the search through
 * engine headers share. Conditionals are not evaluated apart from a literal #if 0, so an include
 * in another branch counts even if no build uses it.
 */
#include "layers/IncludeRules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace layers {

namespace fs = std::filesystem;

namespace {

bool identChar(char c) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // have for bytes outside ASCII.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Whether the R at s[r] opens a raw string: R, u8R, uR, UR or LR standing alone.
bool rawPrefix(std::string_view s, std::size_t r) {
    std::size_t start = r;
    // Walks back over the whole identifier. In NAMER"x" the R is just the end of a longer name, so
    // the quote opens an ordinary string.
    while (start > 0 && identChar(s[start - 1])) {
        --start;
    }
    const std::string_view ident = s.substr(start, r + 1 - start);
    return ident == "R" || ident == "u8R" || ident == "uR" || ident == "UR" || ident == "LR";
}

// The source with comments and the bodies of raw strings blanked, newlines
// kept so that line numbers hold. Ordinary string literals stay: a quoted
// include is one.
std::string blankComments(std::string_view s) {
    // The scan reads s and blanks only this copy of equal length, so positions match in both and a
    // blanked part cannot mislead the scan.
    std::string out(s);
    const std::size_t n = s.size();
    std::size_t i = 0;
    bool inNumber = false; // a digit separator (1'000) is not a character literal
    auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < n; ++k) {
            if (out[k] != '\n') {
                out[k] = ' ';
            }
        }
    };
    // To the closing quote on the same line, past escapes.
    auto skipQuoted = [&](std::size_t from, char quote) {
        std::size_t j = from + 1;
        // Stopping at the line end limits the damage of a lone quote, such as an apostrophe in the
        // text of an #error line: the next line is scanned normally again.
        while (j < n && s[j] != quote && s[j] != '\n') {
            // A backslash takes the next character with it, so \" does not close the string, and a
            // backslash before a newline carries the literal on.
            j += (s[j] == '\\' && j + 1 < n) ? 2 : 1;
        }
        return j < n && s[j] == quote ? j + 1 : j;
    };
    while (i < n) {
        const char c = s[i];
        const char next = i + 1 < n ? s[i + 1] : '\0';
        if (c == '/' && next == '/') {
            std::size_t j = i;
            while (j < n && s[j] != '\n') {
                // A backslash at the end of the line carries the comment on.
                j += (s[j] == '\\' && j + 1 < n && s[j + 1] == '\n') ? 2 : 1;
            }
            blank(i, j);
            i = j;
            inNumber = false;
        } else if (c == '/' && next == '*') {
            const std::size_t end = s.find("*/", i + 2);
            // A comment that is not closed runs to the end of the source.
            const std::size_t j = end == std::string_view::npos ? n : end + 2;
            blank(i, j);
            i = j;
            inNumber = false;
        } else if (c == '"' && i > 0 && s[i - 1] == 'R' && rawPrefix(s, i - 1)) {
            // What stands between the quote and the parenthesis is the delimiter, which the end
            // must repeat: R"x(body)x" is closed by )x" and by no shorter )".
            const std::size_t open = s.find('(', i + 1);
            if (open == std::string_view::npos) {
                i = n;
                break;
            }
            const std::string close = ")" + std::string(s.substr(i + 1, open - i - 1)) + "\"";
            const std::size_t end = s.find(close, open + 1);
            const std::size_t j = end == std::string_view::npos ? n : end + close.size();
            // Blanks the body alone and leaves the delimiters. The body may hold whole lines that
            // look like directives, which must not count as includes. If the end is missing,
            // everything up to the end of the source is blanked.
            blank(open + 1, j - (end == std::string_view::npos ? 0 : close.size()));
            i = j;
            inNumber = false;
        } else if (c == '"' || (c == '\'' && !inNumber)) {
            i = skipQuoted(i, c);
            inNumber = false;
        } else {
            // A digit starts a number only if no identifier character stands before it. In u8'a'
            // the 8 belongs to the prefix, so the quote still opens a character literal.
            if (std::isdigit(static_cast<unsigned char>(c)) && (i == 0 || !identChar(s[i - 1]))) {
                inNumber = true;
            } else if (inNumber) {
                const char prev = i > 0 ? s[i - 1] : '\0';
                // In 1e+5 or 0x1p-3 the sign belongs to the number; after other characters it ends
                // it.
                const bool exponentSign = (c == '+' || c == '-') && (prev == 'e' || prev == 'E' ||
                                                                     prev == 'p' || prev == 'P');
                inNumber = identChar(c) || c == '.' || c == '\'' || exponentSign;
            }
            ++i;
        }
    }
    return out;
}

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    return s;
}

std::string_view trim(std::string_view s) {
    s = trimLeft(s);
    // Also drops a carriage return, so "0" at the end of an #if line matches in files with Windows
    // line ends.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return s;
}

// The directive's name and what follows it, for a line that starts with '#'.
bool directive(std::string_view line, std::string_view& name, std::string_view& rest) {
    line = trimLeft(line);
    if (line.empty() || line.front() != '#') {
        return false;
    }
    // Blanks may stand between the # and the name, as in "#  include".
    line = trimLeft(line.substr(1));
    std::size_t k = 0;
    while (k < line.size() && identChar(line[k])) {
        ++k;
    }
    // The name ends at the first character that cannot be in an identifier, so #include<a.h>
    // splits correctly without a space. Both results are views into the caller's line and are
    // valid only as long as it is unchanged.
    name = line.substr(0, k);
    rest = trimLeft(line.substr(k));
    return true;
}

// Works on the text alone, without touching the disk: "world/../core/a.h" becomes "core/a.h". A
// path that is absolute, names the root itself or leads out of it gives an empty string, which
// callers take as "not a project path".
std::string normalize(const std::string& path) {
    const std::string p = fs::path(path).lexically_normal().generic_string();
    if (p.empty() || p == "." || p.starts_with("../") || p == ".." || p.starts_with("/")) {
        return {};
    }
    return p;
}

// "core/a.h" gives "core"; a bare file name gives an empty string.
std::string topFolder(std::string_view path) {
    const std::size_t slash = path.find('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// Empty for a file lying directly in the root. resolve then builds "/a.h", which normalize
// refuses, and the lookup from the root finds the neighbour instead.
std::string directory(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

std::string written(const Include& inc) {
    return inc.angled ? "<" + inc.target + ">" : "\"" + inc.target + "\"";
}

// Folders such as tests count as well, so an include naming them is treated as a project file and
// not as a library header.
bool projectFolder(const std::string& top) {
    const FolderKind k = folderKind(top);
    return k != FolderKind::Unknown;
}

// The project file an include names, relative to the source folder, or empty
// for a header from outside (the standard library, glm, a library).
std::string resolve(const SourceTree& tree, const std::string& file, const Include& inc) {
    // Only a quoted include is looked up beside the including file. If both places have the file,
    // the one beside it wins.
    const std::string beside =
        inc.angled ? std::string() : normalize(directory(file) + "/" + inc.target);
    const std::string fromRoot = normalize(inc.target);
    if (!beside.empty() && tree.contains(beside)) {
        return beside;
    }
    if (!fromRoot.empty() && tree.contains(fromRoot)) {
        return fromRoot;
    }
    // Not in the tree (yet): judge by the folder it names.
    if (!fromRoot.empty() && projectFolder(topFolder(fromRoot))) {
        return fromRoot;
    }
    // Limited to targets starting with "../" for a reason: "SDL.h" in world/a.cpp gives
    // "world/SDL.h" as the neighbour, whose folder is a known one. Without the limit it would pass
    // as a project file and not be matched against the libraries.
    if (!beside.empty() && inc.target.starts_with("../") && projectFolder(topFolder(beside))) {
        return beside;
    }
    return {};
}

// One forbidden include found behind an engine header. The through field is the header that
// contains the include itself, not the chain of headers leading to it.
struct Reached {
    std::string library;
    std::string through;
    std::string include;
};

// The forbidden library headers that an engine header pulls in, itself or
// through the engine headers it includes.
std::vector<Reached> reachedLibraries(const SourceTree& tree, const std::string& engineHeader,
                                      std::map<std::string, std::vector<Include>>& parsed) {
    std::vector<Reached> found;
    // Holds the headers already queued, starting with the first, so headers that include each
    // other do not keep the search running.
    std::set<std::string> seen{engineHeader};
    std::vector<std::string> todo{engineHeader};
    while (!todo.empty()) {
        const std::string f = todo.back();
        todo.pop_back();
        auto it = parsed.find(f);
        if (it == parsed.end()) {
            // The at() finds its entry because only paths contained in the tree are queued, and
            // the caller checks the first one.
            it = parsed.emplace(f, parseIncludes(tree.at(f))).first;
        }
        for (const Include& inc : it->second) {
            const std::string r = resolve(tree, f, inc);
            if (r.empty()) {
                // A target without a project path is an outside header; most of those, such as the
                // standard library, give an empty name and are passed over.
                if (std::string lib = forbiddenLibrary(inc.target); !lib.empty()) {
                    found.push_back({lib, f, written(inc)});
                }
            } else if (folderKind(topFolder(r)) == FolderKind::Engine && tree.contains(r) &&
                       seen.insert(r).second) {
                todo.push_back(r);
            }
        }
    }
    return found;
}

// The extension is compared exactly, so upper-case variants and plain .c files are left out.
bool cppFile(const fs::path& p) {
    static const std::array<std::string, 7> exts{".h",  ".hpp", ".hh", ".cpp",
                                                 ".cc", ".cxx", ".inl"};
    return std::find(exts.begin(), exts.end(), p.extension().string()) != exts.end();
}

} // namespace

// Reads the blanked text line by line, so directives in comments and raw strings are gone while
// the numbers still match the file, counting from 1.
std::vector<Include> parseIncludes(std::string_view source) {
    const std::string code = blankComments(source);
    std::vector<Include> out;
    int skipDepth = 0; // inside `#if 0`: the nesting depth of conditionals
    std::istringstream lines(code);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::string_view name;
        std::string_view rest;
        if (!directive(line, name, rest)) {
            continue;
        }
        const bool opens = name == "if" || name == "ifdef" || name == "ifndef";
        // Inside a dropped block only the nesting is followed, so that an inner #endif does not
        // end it: #if 0, #ifdef A, #endif goes 1, 2, 1.
        if (skipDepth > 0) {
            if (opens) {
                ++skipDepth;
            } else if (name == "endif") {
                --skipDepth;
            } else if (skipDepth == 1 && (name == "else" || name.starts_with("elif"))) {
                // The other branch of an #if 0 is live, whatever an #elif asks. Its #endif later
                // arrives at depth 0 and is ignored like other directives.
                skipDepth = 0;
            }
            continue;
        }
        // Just the literal 0 is recognised. Both branches of an #ifdef are read, so an include for
        // one platform is checked on all.
        if (name == "if" && trim(rest) == "0") {
            skipDepth = 1;
            continue;
        }
        if (name != "include" || rest.empty()) {
            continue;
        }
        const char open = rest.front();
        const char close = open == '<' ? '>' : open == '"' ? '"' : '\0';
        if (close == '\0') {
            continue; // a macro names the header; nothing to judge
        }
        const std::size_t end = rest.find(close, 1);
        if (end == std::string_view::npos) {
            continue;
        }
        // The end is counted from the opening mark, so end - 1 characters lie between the two: in
        // <a.h> the closing mark is at 4 and the target has 3.
        out.push_back({number, std::string(rest.substr(1, end - 1)), open == '<'});
    }
    return out;
}

// Sorts a top folder into its layer. A new game folder has to be added to the list here; until
// then it is Unknown and checkIncludes skips its files.
FolderKind folderKind(std::string_view top) {
    static const std::array<std::string_view, 6> game{"core",      "services", "movement",
                                                      "inventory", "world",    "rewards"};
    if (top == "engine") {
        return FolderKind::Engine;
    }
    if (std::find(game.begin(), game.end(), top) != game.end()) {
        return FolderKind::Game;
    }
    if (top == "app") {
        return FolderKind::App;
    }
    if (top == "tests" || top == "bench" || top == "fuzz") {
        return FolderKind::Free;
    }
    return FolderKind::Unknown;
}

// Judges by the spelling of the include alone and returns the library's display name, or an empty
// string if the header is not restricted.
std::string forbiddenLibrary(std::string_view target) {
    std::string t(target);
    while (t.starts_with("./")) {
        t.erase(0, 2);
    }
    const std::string top = topFolder(t);
    const bool bare = top.empty();
    // The lower-case form serves the SQLite test; the other tests compare the exact case.
    std::string lowerTop = bare ? t : top;
    std::transform(lowerTop.begin(), lowerTop.end(), lowerTop.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (top == "SDL2" || t.starts_with("SDL")) {
        return "SDL";
    }
    static const std::array<std::string_view, 8> gl{"epoxy", "GL",  "GLES", "GLES2",
                                                    "GLES3", "EGL", "KHR",  "glad"};
    if (std::find(gl.begin(), gl.end(), top) != gl.end()) {
        return "OpenGL";
    }
    // A bare name needs a capital after "bt", so btVector3.h matches while a header called btree.h
    // does not.
    if (top.starts_with("Bullet") || top == "LinearMath" || top == "bullet" ||
        (bare && t.size() > 2 && t.starts_with("bt") &&
         std::isupper(static_cast<unsigned char>(t[2])))) {
        return "Bullet";
    }
    // These headers are included with or without a folder, so the test takes the folder if there
    // is one and the file name otherwise: DetourNavMesh.h and Detour/DetourNavMesh.h both match.
    const std::string_view head = bare ? std::string_view(t) : std::string_view(top);
    if (head.starts_with("Recast") || head.starts_with("Detour") || top == "recastnavigation") {
        return "Recast/Detour";
    }
    if (lowerTop.starts_with("sqlite")) {
        return "SQLite";
    }
    if (top == "unicode") {
        return "ICU";
    }
    return {};
}

std::vector<Violation> checkIncludes(const SourceTree& tree) {
    std::vector<Violation> out;
    std::map<std::string, std::vector<Include>> parsed;
    for (const auto& [file, text] : tree) {
        // App, test and unlisted folders may include what they like, so their files are not even
        // parsed here.
        const FolderKind kind = folderKind(topFolder(file));
        if (kind != FolderKind::Engine && kind != FolderKind::Game) {
            continue;
        }
        auto it = parsed.find(file);
        if (it == parsed.end()) {
            it = parsed.emplace(file, parseIncludes(text)).first;
        }
        // reachedLibraries adds entries to parsed while this loop runs over one of them. That
        // works because inserting into a std::map leaves existing entries in place; a container
        // that moves its elements would break the loop.
        for (const Include& inc : it->second) {
            const std::string r = resolve(tree, file, inc);
            const FolderKind target = r.empty() ? FolderKind::Unknown : folderKind(topFolder(r));
            Violation v{file, inc.line, written(inc), {}, {}, {}};
            if (kind == FolderKind::Engine) {
                if (target == FolderKind::Game || target == FolderKind::App) {
                    v.rule = target == FolderKind::Game ? Rule::EngineIncludesGame
                                                        : Rule::EngineIncludesApp;
                    out.push_back(v);
                }
                // Engine files may use the libraries directly, so nothing else is checked for
                // them.
                continue;
            }
            if (target == FolderKind::App) {
                v.rule = Rule::GameIncludesApp;
                out.push_back(v);
            } else if (r.empty()) {
                if (std::string lib = forbiddenLibrary(inc.target); !lib.empty()) {
                    v.rule = Rule::GameIncludesLibrary;
                    v.library = lib;
                    out.push_back(v);
                }
            } else if (target == FolderKind::Engine && tree.contains(r)) {
                // An include of another game file is not followed, because that file gets its own
                // check.
                std::set<std::string> libraries; // one report per library and line
                for (const Reached& reached : reachedLibraries(tree, r, parsed)) {
                    if (libraries.insert(reached.library).second) {
                        // A copy, since one include line may reach several libraries. The file and
                        // line remain those of the game file, while through names the engine
                        // header and the include in it.
                        Violation t = v;
                        t.rule = Rule::GameReachesLibrary;
                        t.library = reached.library;
                        t.through = reached.through + " " + reached.include;
                        out.push_back(t);
                    }
                }
            }
        }
    }
    return out;
}

// Gives a line such as: world/a.cpp:3: #include "app/b.h": a game file includes the app. The
// switch has no default, so a new rule needs a case here or its reason stays empty.
std::string describe(const Violation& v) {
    std::string why;
    switch (v.rule) {
    case Rule::EngineIncludesGame:
        why = "the engine includes a game header";
        break;
    case Rule::EngineIncludesApp:
        why = "the engine includes the app";
        break;
    case Rule::GameIncludesApp:
        why = "a game file includes the app";
        break;
    case Rule::GameIncludesLibrary:
        why = "a game file includes " + v.library;
        break;
    case Rule::GameReachesLibrary:
        why = "a game file reaches " + v.library + " through " + v.through;
        break;
    }
    return v.file + ":" + std::to_string(v.line) + ": #include " + v.include + ": " + why;
}

SourceTree readTree(const fs::path& root, const std::vector<std::string>& folders) {
    SourceTree tree;
    for (const std::string& folder : folders) {
        std::error_code ec;
        // With the error code a folder that does not exist adds no files and throws nothing, and
        // an error while moving on ends the walk of that folder.
        for (auto it = fs::recursive_directory_iterator(root / folder, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file() || !cppFile(it->path())) {
                continue;
            }
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            // The keys use forward slashes on every platform, which topFolder, directory and
            // resolve rely on when they split paths.
            tree[it->path().lexically_relative(root).generic_string()] = text.str();
        }
    }
    return tree;
}

std::vector<std::string> sourceFolders(const fs::path& root) {
    std::vector<std::string> out;
    for (const fs::directory_entry& d : fs::directory_iterator(root)) {
        const std::string name = d.path().filename().string();
        // Leaves out hidden folders and build trees, which are recognised by their CMakeCache.txt.
        if (!d.is_directory() || name.starts_with(".") || fs::exists(d.path() / "CMakeCache.txt")) {
            continue;
        }
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(d.path(), ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file() && cppFile(it->path())) {
                out.push_back(name);
                // One C++ file is enough to list the folder, so the walk stops there and the name
                // is added once.
                break;
            }
        }
    }
    // Directory iteration has no defined order, so sorting keeps the result the same from run to
    // run.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace layers
