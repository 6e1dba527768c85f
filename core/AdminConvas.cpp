#include "core/AdminConvas.h"

#include "engine/scene/game_object.h"

void AdminConvas::ActiveConvas() {
    if (convas) {
        convas->setActive(!convas->activeSelf());
    }
}
