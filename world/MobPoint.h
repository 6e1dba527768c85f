#pragma once
// A spot that keeps one enemy in the world. While the enemy exists, alive or
// dead, its record (placement, hit points, loot storage) is rewritten at every
// check; once it is gone the point counts down and brings a new one. A
// restart brings the recorded enemy back where it was.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/store/stored.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

class EnemyController;

class MobPoint : public engine::Script<MobPoint> {
public:
    static constexpr std::size_t kRecordFields = 12;

    // Scene values and state, in declaration order.
    int level = 0;     // the map the point belongs to; part of every key
    int id_object = 0; // index among the controller's children; set by the controller
    engine::Ref<engine::GameObject> prefab_enemy;
    engine::Ref<EnemyController> current_enemy; // the point's enemy while it exists
    int spawn_timer = 0;                        // respawn delay, in checks

    // Checks left before a new enemy comes; read from and written to the
    // store on every use.
    engine::StoredInt timer() const;

    void fields(engine::FieldVisitor& v) override;

    void LoadMob();
    void CheckController();
    void UpdateTimer();
    // The point's enemy has just died: its record is written in this frame,
    // so that a kill cannot bring it back alive beside what it left.
    void StoreEnemyNow();
    // The point's enemy is being removed: its record goes in this frame, so
    // that a restart cannot destroy a storage number handed out again since.
    void EnemyRemoved();

    std::string TimerKey() const;
    std::string EnemyKey() const;
    // x|y|z|qx|qy|qz|qw|sx|sy|sz|hp|id_box in the culture's number text.
    static std::string Record(const EnemyController& enemy);

private:
    EnemyController* Spawn(const glm::vec3& position, const glm::quat* rotation);
    void StoreEnemy(const EnemyController& enemy) const;
};
