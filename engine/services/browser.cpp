/*
 * Hands a web address to the desktop's opener program. open() checks the address, collects openers
 * that have ended, then spawns a new one and keeps its pid in m_children.
 */
#include "engine/services/browser.h"

#include "engine/log.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

extern char** environ;

namespace engine {

bool SystemBrowser::isWebAddress(std::string_view address) {
    const bool scheme = address.starts_with("https://") || address.starts_with("http://");
    if (!scheme) {
        return false;
    }
    for (char ch : address) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // refused as control characters.
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) {
            return false;
        }
    }
    return true;
}

void SystemBrowser::open(std::string_view address) {
    if (!isWebAddress(address)) {
        logWarning("browser: not opening '" + std::string(address) + "' (not an http(s) address)");
        return;
    }
    reapFinished();
    std::string opener = m_opener;
    std::string arg(address);
    // posix_spawnp wants mutable, zero-terminated strings, which a string_view cannot promise,
    // hence the local copies.
    char* argv[] = {opener.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        logWarning("browser: cannot start " + opener);
        return;
    }
    m_children.push_back(pid);
}

SystemBrowser::~SystemBrowser() {
    reapFinished();
}

// waitpid gives 0 for a child still running, which stays listed; a pid (ended) or -1 (no such
// child) drops the entry.
void SystemBrowser::reapFinished() {
    // The game never waits for the opener; finished ones are collected here.
    std::erase_if(m_children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

} // namespace engine
