#pragma once
#include "app/CommandLine.h"

#include <iosfwd>

class GameSession;

// Runs the game as the options say; returns the process exit code. Errors go
// to err, the summary line of a headless run to out.
int runGame(const Options& options, std::ostream& out, std::ostream& err);

// The windowed game (app/Windowed.cpp).
int runWindowed(GameSession& session, const Options& options, std::ostream& out, std::ostream& err);
