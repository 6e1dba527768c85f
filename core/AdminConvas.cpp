/*
 * Toggles a panel on call and, for devOnly objects, reads the runtime setting once at start to
 * decide whether panel and button stay.
 */
#include "core/AdminConvas.h"

#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"

bool AdminConvas::DevRun() {
    const engine::Runtime* rt = engine::Runtime::current();
    // With no current runtime, devOnly objects hide.
    if (!rt) {
        return false;
    }
    const std::string value = rt->setting("dev");
    // Exact match: "True" or "yes" counts as off.
    return value == "true" || value == "1";
}

void AdminConvas::start() {
    if (devOnly && !DevRun()) {
        engine::setShown(convas, false);
        gameObject().setActive(false);
    }
}

void AdminConvas::ActiveConvas() {
    if (convas) {
        convas->setActive(!convas->activeSelf());
    }
}
