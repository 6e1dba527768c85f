#include "app/GameApp.h"

#include <ostream>

int runWindowed(GameSession&, const Options&, std::ostream&, std::ostream& err) {
    err << "formicary: the window is not part of this build yet; run with --headless\n";
    return 1;
}
