#pragma once
// Where the game's content is found: installed beside the executable, or the
// data/ of the source tree it was built from.
#include <filesystem>

// This process's executable, from /proc/self/exe (links resolved); empty
// where that cannot be read.
std::filesystem::path executablePath();

// The data an installed executable carries: <prefix>/share/formicary/data for
// <prefix>/bin/formicary, when that folder exists. Otherwise builtIn, the
// folder compiled in; an installed copy prefers its own data, so that the
// tree it was built from can change or go away.
std::filesystem::path findDataDir(const std::filesystem::path& exe,
                                  const std::filesystem::path& builtIn);
