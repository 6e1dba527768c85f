/*
 * Toggles the animator's bool and shuts an opened door on a timer. UseDoor arms the timer through
 * active, and update runs it; both ask the animator for the door's state instead of keeping a
 * copy.
 */
#include "core/DoorSystem.h"

#include "engine/audio/audio.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"

namespace {
constexpr const char* kOpen = "open";
}

void DoorSystem::fields(engine::FieldVisitor& v) {
    v.field("active", active);
    v.field("sec", sec);
}

void DoorSystem::start() {
    anim = gameObject().getComponent<engine::Animator>();
    if (!anim) {
        engine::logWarning("DoorSystem \"" + gameObject().name() + "\" has no animator to open");
    }
}

void DoorSystem::UseDoor() {
    if (!anim) {
        return;
    }
    // Closing by hand leaves the timer running; update then finds the door shut and only clears
    // it. Reopening restarts from 0.
    if (!anim->getBool(kOpen)) {
        active = true;
        sec = 0.f;
    }
    const bool opening = !anim->getBool(kOpen);
    anim->setBool(kOpen, opening);
    engine::audio().playAt(opening ? "door_open" : "door_close", transform().position());
}

void DoorSystem::update() {
    if (!active) {
        return;
    }
    sec += engine::time().deltaTime;
    // Strictly greater: with 0.5 s frames the door shuts at 5.5, not 5.0.
    if (sec > kCloseAfter) {
        if (anim && anim->getBool(kOpen)) {
            anim->setBool(kOpen, false);
            engine::audio().playAt("door_close", transform().position());
        }
        sec = 0.f;
        active = false;
    }
}
