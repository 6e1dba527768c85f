#pragma once
// An enemy on the navigation mesh: a road ant that wanders the ant road and
// hunts the player once hit, a box ant that wanders it carrying a box, or a
// spider that guards its home spot and attacks on sight. Each frame decides
// anew from the hit points, the distance to the target, what the eye sees and
// whether the attack animation runs. The bite is timed by that animation's
// events. A dead enemy leaves its loot once and is removed 120 s later.
#include "engine/animation/animator.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {
class NavMeshAgent;
}
class Item;

class EnemyController : public engine::Script<EnemyController> {
public:
    enum class Types { Attack = 0, Box = 1, Spider = 2 };
    enum class States { Stay = 0, Walk = 1, Run = 2, Die = 3, Attack = 4 };

    static constexpr int kNoBox = 99999999;      // id_box of an enemy that left no storage
    static constexpr float kRemovalTime = 120.f; // seconds a dead enemy lies there
    static constexpr float kHomeRadius = 5.f;    // a spider this near home stops
    static constexpr float kFullHp = 100.f;      // the aim bar shows hp out of this
    static constexpr float kSettleReach = 5.f;   // how far a dropped box may fall to the ground
    // Sound: a step every this far walked, heard from the enemy, below the player's own.
    static constexpr float kStepLength = 1.4f;
    static constexpr float kStepVolume = 0.45f;

    // Scene values and state, in declaration order.
    Types type = Types::Attack;
    float hp = 100.f; // dead while hp <= 0
    float damage = 0.f;
    float ViewAngle = 90.f; // full width of the view cone, degrees
    float ViewDistance = 15.f;
    float DetectionDistance = 3.f; // noticed without sight; also the reach of a bite
    float AttackDistance = 3.f;
    engine::Ref<engine::GameObject> EnemyEye;
    engine::Ref<engine::GameObject> Target;    // a road waypoint or the player
    engine::Ref<engine::GameObject> BasePoint; // home; the enemy point that made it
    engine::Ref<engine::NavMeshAgent> agent;
    float rotationSpeed = 0.f; // degrees per second, the agent's
    engine::Ref<engine::GameObject> agentTransform;
    engine::Ref<engine::GameObject> playerTransform;
    engine::Ref<engine::Animator> zombie;       // the model's animations
    bool attack = false;                        // the attack animation is playing
    bool agressiv = false;                      // a hit road ant hunting the player
    engine::Ref<engine::GameObject> boxOnEnemy; // the box a box ant carries
    engine::Ref<engine::GameObject> dropBox;    // the loot box it drops
    std::vector<engine::Ref<Item>> lootDrop;
    int countLootinBox = 0;
    std::vector<engine::Ref<Item>> items; // the picks made at death
    bool have_loot = false;
    float die_time = 0.f;
    int id_box = kNoBox;
    States state = States::Stay;

    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    // After a tool hit; only a road ant changes: it hunts the player.
    void SetAgressive();
    // Animation events of the attack: the bite lands, the animation starts
    // and ends.
    void Attack();
    void AttackStateOn();
    void AttackStateOff();

    // Whether the eye sees Target: within the cone and ViewDistance, and the
    // first collider on the way is Target's.
    bool InView() const;
    void TurnToward(const glm::vec3& point);
    void MoveToward(const glm::vec3& point);

private:
    glm::vec3 agentPosition() const;
    engine::GameObject* RandomWaypoint() const;
    void Behave();
    void Die();
    void Stand();
    void SetMoving(bool moving);
    void DrawViewCone() const;
    void DropBox();
    void SettleOnGround(engine::GameObject& box) const;
    void LeaveLoot();
    void Sounds();

    bool m_deathStored = false;
    float m_heardHp = 0.f; // hp when the sounds last looked: a drop is a hurt or the death
    glm::vec3 m_lastStep{0.f};
    bool m_stepKnown = false;
    float m_stepTravel = 0.f; // the point has written the record of the death
};
