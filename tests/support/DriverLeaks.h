#pragma once
// Window tests start children that draw through Mesa and the display's
// libraries: their one-time allocations cannot be told from leaks, and a full
// unwind through the shader compiler takes minutes. The drawing code's own
// leaks are checked in-process by the interface, mesh and draw-list tests;
// every address check stays on.
#include <cstdlib>
#include <string>

namespace test {

inline void ignoreDriverLeaksInChildren() {
#if defined(__SANITIZE_ADDRESS__)
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
#endif
}

} // namespace test
