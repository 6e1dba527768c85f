/*
 * Finds the content folder from the executable's own path, falling back to the compiled-in one.
 */
#include "app/DataDir.h"

#include <system_error>

namespace fs = std::filesystem;

#ifndef FORMICARY_INSTALLED_DATA
// From the executable's folder to the data; the install rules set it.
#define FORMICARY_INSTALLED_DATA "../share/formicary/data"
#endif

fs::path executablePath() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

fs::path findDataDir(const fs::path& exe, const fs::path& builtIn) {
    if (!exe.empty()) {
        // With the default macro, /usr/bin/formicary gives /usr/share/formicary/data.
        const fs::path installed =
            (exe.parent_path() / FORMICARY_INSTALLED_DATA).lexically_normal();
        std::error_code ec;
        // With ec, a folder that can't be examined counts as absent instead of throwing.
        if (fs::is_directory(installed, ec)) {
            return installed;
        }
    }
    return builtIn;
}
