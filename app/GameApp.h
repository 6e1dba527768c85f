#pragma once
// Puts the game together: save folder, store, culture, services, scenes from
// data/, and the frame loop.
#include "app/CommandLine.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

// $XDG_DATA_HOME/formicary, else ~/.local/share/formicary; or the option.
std::optional<std::filesystem::path> resolveSaveDir(const Options& options, std::string& error);
std::filesystem::path defaultDataDir();

// Runs the game as the options say; returns the process exit code. Errors go
// to err, the summary line of a headless run to out.
int runGame(const Options& options, std::ostream& out, std::ostream& err);
