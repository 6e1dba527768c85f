/*
 * Turns the command line into one of three exits: 2 with the error and usage, 0 after help, or the
 * game's own result.
 */
#include "app/CommandLine.h"
#include "app/GameApp.h"

#include <iostream>

int main(int argc, char** argv) {
    const ParseResult parsed = parseCommandLine(argc, argv);
    if (!parsed.options) {
        std::cerr << "formicary: " << parsed.error << "\n" << usageText();
        return 2;
    }
    if (parsed.options->help) {
        std::cout << usageText();
        return 0;
    }
    return runGame(*parsed.options, std::cout, std::cerr);
}
