// Where the game finds its data: an installed copy (bin/ beside
// share/formicary/data) reads its own, anything else the folder compiled in.
#include "app/DataDir.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

class DataDirTest : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("formicary-datadir-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

struct Layout {
    const char* name;
    const char* exe;      // relative to the temp folder
    const char* folder;   // made as a folder, or "" for none
    const char* file;     // made as a file, or "" for none
    const char* expected; // relative to the temp folder; "" for the built-in folder
};

class DataDirLayoutTest : public DataDirTest, public testing::WithParamInterface<Layout> {};

TEST_P(DataDirLayoutTest, FindsTheInstalledDataOrFallsBack) {
    const Layout& l = GetParam();
    if (*l.folder) {
        fs::create_directories(dir / l.folder);
    }
    if (*l.file) {
        fs::create_directories((dir / l.file).parent_path());
        std::ofstream(dir / l.file) << "x";
    }
    const fs::path builtIn = dir / "src" / "data";
    EXPECT_EQ(findDataDir(dir / l.exe, builtIn), *l.expected ? dir / l.expected : builtIn);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DataDirLayoutTest,
    testing::Values(
        Layout{"Installed", "usr/bin/formicary", "usr/share/formicary/data", "",
               "usr/share/formicary/data"},
        // The build tree's data is there too: the installed copy still reads its own.
        Layout{"InstalledBesideTheSource", "usr/bin/formicary", "usr/share/formicary/data",
               "src/data/settings.json", "usr/share/formicary/data"},
        Layout{"BuildTree", "src/build/formicary", "src/data", "", ""},
        Layout{"InstalledWithoutData", "usr/bin/formicary", "usr/share/formicary", "", ""},
        Layout{"DataIsAFile", "usr/bin/formicary", "", "usr/share/formicary/data", ""}),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

TEST(DataDir, ExecutablePathIsThisProgram) {
    EXPECT_EQ(executablePath(), fs::canonical(fs::path(FORMICARY_TOOLS_DIR) / "formicary_tests"));
}

// The real executable, placed as the install rules place it: it plays from the
// installed data, and a hole in that data is not papered over by the build
// tree's.
TEST_F(DataDirTest, InstalledExecutableReadsItsOwnData) {
    const fs::path bin = dir / "prefix" / "bin";
    const fs::path data = dir / "prefix" / "share" / "formicary" / "data";
    fs::create_directories(bin);
    fs::create_directories(data.parent_path());
    fs::copy_file(FORMICARY_EXE, bin / "formicary");
    fs::copy(FORMICARY_DATA_DIR, data, fs::copy_options::recursive);
    const std::string exe = (bin / "formicary").string();

    const ProcessResult ok =
        runProcess(exe, {"--headless", "--frames", "3", "--save-dir", (dir / "save").string()});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;

    fs::remove(data / "scenes" / "boot.json");
    const ProcessResult broken =
        runProcess(exe, {"--headless", "--frames", "3", "--save-dir", (dir / "save").string()});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.err.find("boot.json"), std::string::npos) << broken.err;
}

} // namespace
