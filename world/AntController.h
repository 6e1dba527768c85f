#pragma once
// On an enemy's model, beside its Animator: passes the attack animation's
// events to the enemy's controller.
#include "engine/animation/animator.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

class EnemyController;

class AntController : public engine::Script<AntController>, public engine::AnimationEventReceiver {
public:
    engine::Ref<EnemyController> jj;

    void fields(engine::FieldVisitor& v) override;
    void onAnimationEvent(std::string_view name) override;

    void Attack();
    void AttackStateOn();
    void AttackStateOff();

private:
    EnemyController* controller();
};
