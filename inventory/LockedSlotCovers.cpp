/*
 * Polled every frame; a cover whose slot is missing or unset stays shown.
 */
#include "inventory/LockedSlotCovers.h"

#include "engine/scene/game_object.h"

void LockedSlotCovers::update() {
    for (std::size_t i = 0; i < covers.size(); ++i) {
        const bool open = i < slots.size() && slots[i] && slots[i]->activeSelf();
        setShown(covers[i], !open);
    }
}
