// The files around the save: where the save folder is, the analytics file's
// handle, and log lines that quote stored values.
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/services/analytics.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for a scope (unset when value is nullopt).
class ScopedEnv {
public:
    // The old value is copied into a string because the pointer from getenv may no longer be valid
    // after setenv changes the environment.
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        // An empty string and nullopt are different cases: the first leaves the variable set but
        // empty, the second removes it.
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    // A variable that did not exist before is removed again and not left empty, so later tests see
    // the environment as it was.
    ~ScopedEnv() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }
    // A copy would restore the old value a second time, possibly after another scope had changed
    // it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(SaveFolder, XdgDataHomeIsUsedOnlyWhenAbsolute) {
    const struct {
        std::optional<std::string> xdg;
        const char* expected;
    } cases[] = {
        {"/data/home", "/data/home/formicary"},
        {"relative/share", "/home/ant/.local/share/formicary"},
        {"./share", "/home/ant/.local/share/formicary"},
        {"", "/home/ant/.local/share/formicary"},
        {std::nullopt, "/home/ant/.local/share/formicary"},
    };
    // HOME is fixed for the whole test so that the fallback path is predictable on any machine.
    // XDG_DATA_HOME is set and restored once per case inside the loop.
    ScopedEnv home("HOME", "/home/ant");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg.value_or("(unset)"));
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        std::string error;
        const auto dir = resolveSaveDir(Options{}, error);
        ASSERT_TRUE(dir) << error;
        EXPECT_EQ(dir->string(), c.expected);
    }
}

// The descriptor this process holds for a file, or -1.
int descriptorOf(const fs::path& file) {
    // On Linux this folder has one symbolic link per open descriptor, named by its number and
    // pointing at the file. The comparison is on the path text, so the file must be given as the
    // kernel reports it, without links in it.
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // The error code version returns an empty path on failure and does not throw, so an entry
        // that cannot be read simply does not match.
        if (fs::read_symlink(e.path(), ec) == file) {
            return std::stoi(e.path().filename().string());
        }
    }
    return -1;
}

TEST(AnalyticsFile, IsClosedOnExecAndNotWrittenThroughALink) {
    store_test::TempDir dir;
    const engine::SystemClock clock;
    {
        engine::JsonLinesAnalytics analytics(dir.path() / "events.jsonl", clock);
        analytics.logEvent("start");
        const int fd = descriptorOf(dir.path() / "events.jsonl");
        ASSERT_GE(fd, 0);
        // Has to be checked inside the block, while the provider still holds the file open; its
        // end closes the file before the content is read below.
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << "a launched browser would inherit it";
    }
    EXPECT_NE(store_test::readFile(dir.path() / "events.jsonl").find("\"start\""),
              std::string::npos);

    store_test::TempDir elsewhere;
    const fs::path target = elsewhere.path() / "victim";
    store_test::writeFile(target, "keep");
    fs::remove(dir.path() / "events.jsonl");
    // The events file is now a link to a file in another folder. The provider must refuse to open
    // it: the target keeps its text, and the two events produce one warning between them.
    fs::create_symlink(target, dir.path() / "events.jsonl");
    engine::MemoryLogSink log;
    engine::ScopedLogSink scoped(log);
    engine::JsonLinesAnalytics analytics(dir.path() / "events.jsonl", clock);
    analytics.logEvent("start");
    analytics.logEvent("again");
    EXPECT_EQ(store_test::readFile(target), "keep");
    EXPECT_EQ(log.count("analytics: cannot open"), 1);
}

// A warning that quotes a stored value quotes a bounded part of it: the
// line's start and end, and how much was left out.
TEST(LogLines, LongLinesAreCutToTheirEndsAndSayHowLong) {
    engine::MemoryLogSink log;
    engine::ScopedLogSink scoped(log);
    // 50 << 20 is 52,428,800 characters, far above the cap, as a damaged save could hold.
    const std::string huge(50 << 20, 'v');
    engine::logWarning("Inventory record '" + huge + "' has no separator; skipped");
    const std::string exact(engine::kLogLineCap, 'e');
    engine::log(exact);
    // A cut inside a multi-byte character moves to its start.
    std::string accents;
    // The text consists of two-byte characters only, so a position inside it is a character
    // boundary exactly when it is even. The checks on the third line rest on this.
    while (accents.size() < 2 * engine::kLogLineCap) {
        accents += "\xc3\xa9";
    }
    engine::logError(accents);

    ASSERT_EQ(log.lines.size(), 3u);
    const std::string& cut = log.lines[0].text;
    // The extra 60 bytes leave room for the note about the omitted length that is put between the
    // two ends.
    EXPECT_LE(cut.size(), engine::kLogLineCap + 60);
    // Searching backwards from position 0 can match only there, so this tests how the line starts.
    EXPECT_EQ(cut.rfind("Inventory record 'vvv", 0), 0u);
    EXPECT_NE(cut.find("' has no separator; skipped"), std::string::npos);
    // The fixed text around the value is 18 characters before it and 27 after it, 45 together. The
    // note must therefore contain 52428845, the length of the whole line and not of the part
    // removed.
    EXPECT_NE(cut.find(std::to_string(huge.size() + 45)), std::string::npos) << cut;
    EXPECT_EQ(log.lines[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(log.lines[1].text, exact) << "a line within the cap is whole";

    const std::string& utf8 = log.lines[2].text;
    const std::size_t mark = utf8.find(" [");
    ASSERT_NE(mark, std::string::npos);
    // The mark's position is the length of the kept start, so an odd number would mean half a
    // character before it.
    EXPECT_EQ(mark % 2, 0u) << "cut inside a character";
    const std::size_t tail = utf8.find("] ");
    ASSERT_NE(tail, std::string::npos);
    EXPECT_EQ(utf8.substr(tail + 2, 2), "\xc3\xa9");
    // Skips the two bytes of "] " and measures the kept end, which must be whole characters as
    // well.
    EXPECT_EQ((utf8.size() - tail - 2) % 2, 0u);
}

} // namespace
