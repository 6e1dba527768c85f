#pragma once

#include <string>
#include <string_view>

namespace test {

// Joins text by appending: GCC 12's -Wrestrict misfires on chains of
// string operator+ in optimised builds.
template <typename... Parts> std::string concat(const Parts&... parts) {
    std::string out;
    (out.append(std::string_view(parts)), ...);
    return out;
}

} // namespace test
