/*
 * Drives one enemy from its hit points: while hp is above zero each update runs Behave, afterwards
 * Die. Behave works from Target, the three distances and the attack flag, and hands movement to
 * the navigation agent while the turning is done here. SetAgressive changes the target and the
 * distances, so the same Behave code serves both wandering and hunting. The animation calls
 * AttackStateOn, Attack and AttackStateOff, which connect the visible bite to the damage. Die puts
 * the loot into BoxController storage, tells the enemy point once and finally removes the object.
 */
#include "world/EnemyController.h"

#include "core/PlayerInformation.h"
#include "core/SaveSystem.h"
#include "engine/audio/audio.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/physics_world.h"
#include "engine/render/debug_draw.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "inventory/Item.h"
#include "inventory/TutorialSteps.h"
#include "world/BoxController.h"
#include "world/BoxWithLoot.h"
#include "world/MobPoint.h"
#include "world/RoadAntWithBox.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr glm::vec3 kUp{0.f, 1.f, 0.f};

// Passes the enum through the visitor as an int. Whatever number comes back is cast unchecked, so
// a value outside the enum lasts until start replaces it.
template <class Enum> void enumField(engine::FieldVisitor& v, std::string_view name, Enum& e) {
    int value = static_cast<int>(e);
    v.field(name, value);
    e = static_cast<Enum>(value);
}

// Null both for an empty reference and for an object without a MobPoint, so callers need one test.
MobPoint* pointOf(const engine::Ref<engine::GameObject>& base) {
    return base ? base->getComponent<MobPoint>() : nullptr;
}

} // namespace

void EnemyController::fields(engine::FieldVisitor& v) {
    // "type" names the component itself in scene data.
    enumField(v, "enemyType", type);
    v.field("hp", hp);
    v.field("damage", damage);
    v.field("ViewAngle", ViewAngle);
    v.field("ViewDistance", ViewDistance);
    v.field("DetectionDistance", DetectionDistance);
    v.field("AttackDistance", AttackDistance);
    v.field("EnemyEye", EnemyEye);
    v.field("Target", Target);
    v.field("BasePoint", BasePoint);
    v.field("zombie", zombie);
    v.field("boxOnEnemy", boxOnEnemy);
    v.field("dropBox", dropBox);
    v.field("lootDrop", lootDrop);
    v.field("countLootinBox", countLootinBox);
    v.field("id_box", id_box);
}

void EnemyController::start() {
    const int kind = static_cast<int>(type);
    if (kind < 0 || kind > static_cast<int>(Types::Spider)) {
        engine::logWarning("EnemyController \"" + gameObject().name() + "\": type " +
                           std::to_string(kind) + " is no kind; a road ant");
        type = Types::Attack;
    }
    // LeaveLoot draws countLootinBox items without a limit of its own, so the cap is set here: 25
    // becomes 20.
    if (countLootinBox > BoxController::kStorageSlots) {
        engine::logWarning("EnemyController \"" + gameObject().name() + "\": countLootinBox " +
                           std::to_string(countLootinBox) + " is more than a storage holds; " +
                           std::to_string(BoxController::kStorageSlots));
        countLootinBox = BoxController::kStorageSlots;
    }
    agent = gameObject().getComponent<engine::NavMeshAgent>();
    if (engine::NavMeshAgent* a = agent.get()) {
        a->updateRotation = false; // turned here, at rotationSpeed
        rotationSpeed = a->angularSpeed;
        agentTransform = &a->gameObject();
    } else {
        engine::logWarning("EnemyController \"" + gameObject().name() +
                           "\" has no NavMeshAgent; it stands where it is");
        agentTransform = &gameObject();
    }
    playerTransform = engine::scene().find("Player");
    // A spider has the player as its target from the start and keeps its scene distances. The
    // others begin with a waypoint, or with null when there is no road, and then Behave just
    // stands.
    if (type == Types::Spider) {
        Target = playerTransform;
    } else {
        Target = RandomWaypoint();
        ViewDistance = 10000.f;
    }
    state = States::Stay;
    m_heardHp = hp; // restored dead, or hurt before: nothing to hear
}

void EnemyController::update() {
    Sounds();
    if (hp <= 0.f) {
        // Runs again in each frame until the body is removed, so whatever must happen once in
        // there needs its own guard.
        Die();
    } else {
        Behave();
    }
    DrawViewCone();
}

// Heard from the enemy: a cry when a hit lowered hp, another at the death,
// and its steps while it walks.
void EnemyController::Sounds() {
    engine::AudioDevice& device = engine::audio();
    const glm::vec3 at = agentPosition();
    // Compares with the hp of the previous look, so several hits between two frames give one cry,
    // and a rise in hp is silent.
    if (hp < m_heardHp) {
        device.playAt(hp <= 0.f ? "enemy_death" : "enemy_hurt", at);
    }
    m_heardHp = hp;
    // Height is left out, so only ground distance counts as walking. The first look has no earlier
    // position and counts as 0.
    const glm::vec2 moved(at.x - m_lastStep.x, at.z - m_lastStep.z);
    const float d = m_stepKnown ? glm::length(moved) : 0.f;
    m_lastStep = at;
    m_stepKnown = true;
    if (hp <= 0.f || d > 2.f) {
        m_stepTravel = 0.f; // dead, or put somewhere else
        return;
    }
    m_stepTravel += d;
    if (m_stepTravel >= kStepLength) {
        // The remainder is kept so that steps stay evenly spaced: 1.3 walked plus 0.3 gives 1.6, a
        // step sounds and 0.2 carries over.
        m_stepTravel -= kStepLength;
        device.playAt("enemy_step", at, kStepVolume);
    }
}

glm::vec3 EnemyController::agentPosition() const {
    const engine::GameObject* a = agentTransform.get();
    return (a ? *a : gameObject()).transform().position();
}

// May return the waypoint the enemy is already at, or null; Behave handles both on its next run.
engine::GameObject* EnemyController::RandomWaypoint() const {
    const RoadAntWithBox* road = RoadAntWithBox::instance.get();
    if (!road || road->points.empty()) {
        return nullptr;
    }
    const int n = static_cast<int>(road->points.size());
    return road->points[static_cast<std::size_t>(engine::random().range(0, n))].get();
}

void EnemyController::SetMoving(bool moving) {
    if (engine::Animator* anim = zombie.get()) {
        anim->setBool("walk", moving);
        anim->setBool("run", moving);
    }
}

void EnemyController::Stand() {
    if (engine::NavMeshAgent* a = agent.get()) {
        a->Stop();
    }
    SetMoving(false);
}

// The first case that applies ends the frame, so their order is the priority: no target, within
// reach, attack playing, target noticed, spider going home, and last giving up.
void EnemyController::Behave() {
    const engine::GameObject* target = Target.get();
    if (!target) {
        // No road to wander (or no player): nothing to go for.
        Stand();
        return;
    }
    const float d = glm::distance(target->transform().position(), agentPosition());
    if (d <= AttackDistance) {
        // For a wandering ant or a box ant, coming within reach means the waypoint is reached and
        // the next is drawn. For a hunter the trigger only starts the animation; the damage waits
        // for its event.
        if (type == Types::Spider || (type == Types::Attack && agressiv)) {
            Stand();
            if (engine::Animator* anim = zombie.get()) {
                anim->setTrigger("attack");
            }
        } else {
            Target = RandomWaypoint();
        }
        return;
    }
    if (attack) {
        return; // the attack animation finishes first
    }
    // Within DetectionDistance the direction does not matter, and the ray is not cast: at 3, a
    // target 2 behind the enemy is noticed.
    if (d <= DetectionDistance || InView()) {
        if (engine::NavMeshAgent* a = agent.get()) {
            a->Resume();
        }
        TurnToward(target->transform().position());
        MoveToward(target->transform().position());
        return;
    }
    if (type == Types::Spider && BasePoint) {
        const glm::vec3 home = BasePoint->transform().position();
        // Stopping inside a radius spares the spider from having to reach the exact spot.
        if (glm::distance(agentPosition(), home) < kHomeRadius) {
            Stand();
        } else {
            TurnToward(home);
            MoveToward(home);
            if (engine::NavMeshAgent* a = agent.get()) {
                a->Resume();
            }
        }
        return;
    }
    Stand();
    agressiv = false;
    if (type == Types::Attack) {
        // Back to the road with distances at which it always sees its waypoint.
        AttackDistance = 5.f;
        ViewDistance = 10000.f;
        // This alone gets the ant moving without sight: a waypoint 300 away behind a wall fails
        // InView but passes the distance test in Behave.
        DetectionDistance = 20000.f;
        Target = RandomWaypoint();
    }
}

bool EnemyController::InView() const {
    const engine::GameObject* eye = EnemyEye.get();
    const engine::GameObject* target = Target.get();
    engine::PhysicsWorld* world = engine::PhysicsWorld::current();
    if (!eye || !target || !world) {
        return false;
    }
    const glm::vec3 from = eye->transform().position();
    const glm::vec3 toTarget = target->transform().position() - from;
    const glm::vec3 forward = eye->transform().forward();
    float angle = 0.f;
    const float lengths = std::sqrt(glm::dot(forward, forward) * glm::dot(toTarget, toTarget));
    // With a zero length the angle stays 0 and the division is skipped; the ray test below then
    // rejects a target at the eye itself.
    if (lengths >= 1e-15f) {
        // Rounding can push the quotient just past 1, where acos would give NaN.
        const float cosine = std::clamp(glm::dot(forward, toTarget) / lengths, -1.f, 1.f);
        angle = glm::degrees(std::acos(cosine));
    }
    // ViewAngle is the full width, so 90 admits less than 45 degrees to either side. Written as a
    // negation, the test also turns away a NaN angle.
    if (!(angle < ViewAngle / 2.f) || glm::length(toTarget) > ViewDistance) {
        return false;
    }
    engine::RaycastHit hit;
    if (glm::dot(toTarget, toTarget) < 1e-12f ||
        !world->raycast(from, toTarget, ViewDistance, hit, engine::kAllLayers)) {
        return false;
    }
    // Anything in between blocks the view.
    const engine::GameObject* first = hit.gameObject();
    // The collider hit may belong to an object below the target in the hierarchy, so descent is
    // tested, not equality.
    return first && first->isChildOf(target);
}

void EnemyController::TurnToward(const glm::vec3& point) {
    engine::GameObject* body = agentTransform.get();
    if (!body) {
        return;
    }
    glm::vec3 v = point - body->transform().position();
    // Flattened so that the body turns about the vertical only and does not tilt toward a higher
    // or lower point.
    v.y = 0.f;
    // Straight above or below there is no heading left, and normalizing a zero vector would give
    // NaN.
    if (glm::dot(v, v) < 1e-10f) {
        return;
    }
    const glm::quat from = body->transform().rotation();
    const glm::quat to = glm::quatLookAtLH(glm::normalize(v), kUp);
    // q and -q are the same rotation; the absolute value picks the shorter way round, and the
    // minimum keeps acos in range.
    const float cosHalf = std::min(1.f, std::abs(glm::dot(from, to)));
    const float angle = glm::degrees(2.f * std::acos(cosHalf));
    const float step = rotationSpeed * engine::time().deltaTime;
    // Turns at most one step per frame: 120 degrees per second over 0.02 s is 2.4 degrees, so 90
    // degrees off gives a fraction of about 0.027. The last bit snaps to the goal.
    body->transform().setRotation(
        angle <= step || angle <= 0.f ? to : engine::slerpClamped(from, to, step / angle));
}

void EnemyController::MoveToward(const glm::vec3& point) {
    if (engine::NavMeshAgent* a = agent.get()) {
        a->SetDestination(point);
    }
    SetMoving(true);
}

// With these distances a player 7 away is followed only while in view. At 11 the hunt ends in
// Behave, once no attack animation runs, and the road values return.
void EnemyController::SetAgressive() {
    if (type != Types::Attack) {
        return;
    }
    Target = playerTransform;
    agressiv = true;
    AttackDistance = 2.f;
    ViewDistance = 10.f;
    DetectionDistance = 5.f;
}

void EnemyController::Attack() {
    const engine::GameObject* target = Target.get();
    PlayerInformation* player = PlayerInformation::instance.get();
    if (!target || !player) {
        return;
    }
    if (glm::distance(target->transform().position(), agentPosition()) > DetectionDistance) {
        return; // stepped away in time
    }
    const float armor = static_cast<float>(player->armor);
    // Armor counts as percent taken off: damage 20 against armor 25 costs 15 hp.
    player->hp -= damage * (100.f - armor) / 100.f;
    engine::audio().playAt("bite", agentPosition());
}

void EnemyController::AttackStateOn() {
    // The flag is tested before it is set, so a repeated start event does not hiss twice.
    if (type == Types::Spider && !attack) {
        engine::audio().playAt("spider_hiss", agentPosition());
    }
    attack = true;
}

void EnemyController::AttackStateOff() {
    attack = false;
}

void EnemyController::Die() {
    Stand();
    if (engine::Animator* anim = zombie.get()) {
        anim->setBool("death", true);
    }
    // Loot comes before the point is told of the death, so the storage number is already set by
    // then.
    if (type == Types::Box) {
        DropBox();
    } else if (!lootDrop.empty() && !have_loot) {
        LeaveLoot();
    }
    inventory::AdvanceTutorial(15, 16);
    if (!m_deathStored) {
        m_deathStored = true;
        if (MobPoint* point = pointOf(BasePoint)) {
            point->StoreEnemyNow();
        }
    }
    die_time += engine::time().deltaTime;
    // The pending test keeps the storage from being destroyed twice; by then its number could have
    // been handed out again.
    if (die_time > kRemovalTime && !gameObject().destroyPending()) {
        BoxController::DestroyLootBox(id_box);
        // The point is told only if it still counts this enemy as its current one.
        if (MobPoint* point = pointOf(BasePoint); point && point->current_enemy == this) {
            point->EnemyRemoved();
        }
        engine::scene().destroy(&gameObject());
    }
}

// The carried box being active is the mark that nothing was dropped yet. It is switched off at the
// end, even without a prefab.
void EnemyController::DropBox() {
    engine::GameObject* carried = boxOnEnemy.get();
    if (!carried || !carried->activeSelf()) {
        return;
    }
    if (const engine::GameObject* prefab = dropBox.get()) {
        // Made as a child so that the position is relative to the enemy, then detached so that
        // removing the body does not take the box along.
        engine::GameObject* box = engine::scene().instantiate(*prefab, &gameObject());
        box->transform().localPosition = {0.f, 1.f, 0.f};
        box->setParent(nullptr); // where it stands
        SettleOnGround(*box);
        if (BoxWithLoot* loot = box->getComponent<BoxWithLoot>()) {
            loot->id_box = BoxController::GetIDLootBox();
        } else {
            engine::logWarning("EnemyController \"" + gameObject().name() + "\": dropBox \"" +
                               prefab->name() + "\" has no BoxWithLoot");
        }
        if (SaveSystem* save = SaveSystem::instance.get()) {
            // The box has its number and is on the ground before it is listed and saved.
            save->lootElements.emplace_back(box);
            save->Save_LootBox();
        }
    }
    carried->setActive(false);
}

void EnemyController::SettleOnGround(engine::GameObject& box) const {
    // Made a unit up, on the carrier's back; left there it would hang in the
    // air over the body. It comes down onto the first solid under it that is
    // neither the body nor the box.
    engine::PhysicsWorld* world = engine::PhysicsWorld::current();
    if (!world) {
        return;
    }
    // The box was moved just now, so the physics world must catch up before the ray is cast.
    world->syncTransforms();
    const glm::vec3 from = box.transform().position();
    for (const engine::RaycastHit& hit :
         world->raycastAll(from, {0.f, -1.f, 0.f}, kSettleReach, engine::kDefaultRaycastLayers,
                           engine::TriggerQuery::Ignore)) {
        const engine::GameObject* on = hit.gameObject();
        if (on && !on->isChildOf(&gameObject()) && !on->isChildOf(&box)) {
            // If nothing qualifies within kSettleReach, this is not reached and the box keeps its
            // height.
            box.transform().setPosition(hit.point);
            return;
        }
    }
}

void EnemyController::LeaveLoot() {
    id_box = BoxController::GetIDLootBox();
    if (!BoxController::haveSpawn(id_box)) {
        std::vector<int> present;
        for (int i = 0; i < static_cast<int>(lootDrop.size()); ++i) {
            if (lootDrop[static_cast<std::size_t>(i)]) {
                present.push_back(i);
            }
        }
        const int n = static_cast<int>(present.size());
        // Picks are drawn with repetition: 3 picks from 2 items hold at least one twice. Empty
        // entries were left out above, and without any item nothing is drawn.
        for (int k = 0; k < countLootinBox && n > 0; ++k) {
            const int pick = present[static_cast<std::size_t>(engine::random().range(0, n))];
            items.push_back(lootDrop[static_cast<std::size_t>(pick)]);
        }
        // Clears slot records left under this number before the new ones are written.
        BoxController::DeleteLootInBox(id_box);
        BoxController::SpawnLootToBox(id_box, items);
    }
    // Set even when nothing was drawn, so Die does not take another number next frame.
    have_loot = true;
}

void EnemyController::DrawViewCone() const {
    if (!engine::DebugDraw::enabled()) {
        return;
    }
    const engine::GameObject* eye = EnemyEye.get();
    if (!eye) {
        return;
    }
    const glm::vec3 from = eye->transform().position();
    const glm::vec3 forward = eye->transform().forward();
    for (float side : {1.f, -1.f}) {
        // Half the angle to each side, so 90 draws edges at 45 and -45 degrees.
        const glm::vec3 edge = engine::angleAxis(side * ViewAngle / 2.f, kUp) * forward;
        engine::DebugDraw::line(from, from + edge * ViewDistance, engine::DebugDraw::kYellow);
    }
}
