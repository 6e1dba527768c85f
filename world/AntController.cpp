/*
 * Matches an event's name to one of three forwarding methods, each of which finds the enemy
 * through controller() and does nothing when there is none.
 */
#include "world/AntController.h"

#include "engine/scene/game_object.h"
#include "world/EnemyController.h"

void AntController::fields(engine::FieldVisitor& v) {
    v.field("jj", jj);
}

// Searches the parents only while jj is empty and then keeps the result; a failed search is tried
// again on the next call.
EnemyController* AntController::controller() {
    if (!jj) {
        // The model sits under the enemy's object.
        jj = gameObject().getComponentInParent<EnemyController>();
    }
    return jj.get();
}

// Names must match exactly; other events are ignored.
void AntController::onAnimationEvent(std::string_view name) {
    if (name == "Attack") {
        Attack();
    } else if (name == "AttackStateOn") {
        AttackStateOn();
    } else if (name == "AttackStateOff") {
        AttackStateOff();
    }
}

void AntController::Attack() {
    if (EnemyController* enemy = controller()) {
        enemy->Attack();
    }
}

void AntController::AttackStateOn() {
    if (EnemyController* enemy = controller()) {
        enemy->AttackStateOn();
    }
}

void AntController::AttackStateOff() {
    if (EnemyController* enemy = controller()) {
        enemy->AttackStateOff();
    }
}
