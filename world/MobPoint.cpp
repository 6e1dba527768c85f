/*
 * Keeps one enemy at its point across restarts by storing it as a line of text. LoadMob rebuilds
 * the enemy from that record; CheckController then either records the living enemy again or, with
 * none there, counts the stored timer down and spawns a new one. Both go through Spawn, which sets
 * current_enemy. The point's number must be set before LoadMob, since level and id_object make up
 * the store keys.
 */
#include "world/MobPoint.h"

#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/text/text.h"
#include "world/BoxController.h"
#include "world/EnemyController.h"

#include <array>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// Level 1, point 3 and "enemy" give "map_1_enemyPoint_3_enemy".
std::string pointKey(int level, int id, const char* what) {
    // Keys carry plain ASCII digits whatever the culture.
    return "map_" + std::to_string(level) + "_enemyPoint_" + std::to_string(id) + "_" + what;
}

// Empty parts are kept, so "1||2" gives three parts and an empty text gives one; the field count
// in parseRecord relies on this. The parts are views into the text, which has to outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string_view::npos ? at : at - from));
        if (at == std::string_view::npos) {
            return parts;
        }
        from = at + 1;
    }
}

struct EnemyRecord {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 scale{1.f};
    float hp = 0.f;
    int id_box = 0;
};

// nullopt, with the reason, for anything but twelve fields that parse in the
// current culture and a rotation that is one.
std::optional<EnemyRecord> parseRecord(const std::string& text, std::string& why) {
    const std::vector<std::string_view> parts = split(text, '|');
    // Checked before the parts are indexed: eleven floats come first, then the whole number of the
    // loot storage.
    if (parts.size() != MobPoint::kRecordFields) {
        why = std::to_string(parts.size()) + " fields, not " +
              std::to_string(MobPoint::kRecordFields);
        return std::nullopt;
    }
    std::array<float, MobPoint::kRecordFields - 1> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::optional<float> v = engine::text::parseFloat(parts[i]);
        if (!v) {
            why = "field " + std::to_string(i) + " '" + std::string(parts[i]) +
                  "' is not a number here";
            return std::nullopt;
        }
        values[i] = *v;
    }
    const std::optional<int> id = engine::text::parseInt(parts.back());
    if (!id) {
        why = "loot storage '" + std::string(parts.back()) + "' is not a whole number";
        return std::nullopt;
    }
    EnemyRecord r;
    r.position = {values[0], values[1], values[2]};
    const glm::quat q(values[6], values[3], values[4], values[5]); // w first
    const float length = glm::length(q);
    // Keeps the division below from a zero or non-finite length. A stored (0, 0, 0, 2) passes and
    // is scaled to (0, 0, 0, 1).
    if (!std::isfinite(length) || length < 1e-3f) {
        why = "the rotation is not one";
        return std::nullopt;
    }
    r.rotation = q / length;
    r.scale = {values[7], values[8], values[9]};
    r.hp = values[10];
    r.id_box = *id;
    return r;
}

} // namespace

void MobPoint::fields(engine::FieldVisitor& v) {
    v.field("level", level);
    v.field("prefab_enemy", prefab_enemy);
    v.field("spawn_timer", spawn_timer);
}

std::string MobPoint::TimerKey() const {
    return pointKey(level, id_object, "timer");
}

std::string MobPoint::EnemyKey() const {
    return pointKey(level, id_object, "enemy");
}

engine::StoredInt MobPoint::timer() const {
    return engine::StoredInt(TimerKey(), 0);
}

void MobPoint::UpdateTimer() {
    timer() = spawn_timer;
}

// The order of the fields must match parseRecord, where w comes last of the rotation. Each of the
// eleven floats is followed by a separator and the id by none, which makes exactly twelve fields.
// Position and rotation are read through the transform's methods but the scale is the local one,
// which LoadMob sets back as such.
std::string MobPoint::Record(const EnemyController& enemy) {
    const engine::Transform& t = enemy.gameObject().transform();
    const glm::vec3 p = t.position();
    const glm::quat q = t.rotation();
    const glm::vec3 s = t.localScale;
    std::string record;
    for (float value : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z, enemy.hp}) {
        record += engine::text::formatFloat(value);
        record += '|';
    }
    return record + engine::text::formatInt(enemy.id_box);
}

void MobPoint::StoreEnemy(const EnemyController& enemy) const {
    engine::store().setText(EnemyKey(), Record(enemy));
}

// A null rotation keeps the template's own, as for a fresh enemy; a restored one passes its
// recorded rotation. prefab_enemy must be set, which both callers check first. Returns null if the
// copy has no EnemyController, and current_enemy is then left as it was.
EnemyController* MobPoint::Spawn(const glm::vec3& position, const glm::quat* rotation) {
    engine::GameObject* copy = rotation
                                   ? engine::scene().instantiate(*prefab_enemy, position, *rotation)
                                   : engine::scene().instantiate(*prefab_enemy);
    if (!rotation) {
        copy->transform().setPosition(position); // the template's rotation
    }
    EnemyController* enemy = copy->getComponent<EnemyController>();
    if (!enemy) {
        engine::logWarning("MobPoint \"" + gameObject().name() + "\": its enemy template \"" +
                           prefab_enemy->name() + "\" has no EnemyController; removed");
        engine::scene().destroy(copy);
        return nullptr;
    }
    enemy->BasePoint = &gameObject();
    current_enemy = enemy;
    return enemy;
}

void MobPoint::LoadMob() {
    if (!prefab_enemy) {
        engine::logWarning("MobPoint \"" + gameObject().name() + "\" has no enemy template");
        return;
    }
    engine::SaveStore& store = engine::store();
    const std::string key = EnemyKey();
    // With no record the point starts empty, and CheckController goes on with the stored
    // countdown.
    if (!store.hasKey(key)) {
        return;
    }
    // A record of another kind reads as "", which is no record either.
    const std::string text = store.getText(key, "");
    engine::log(key + " " + text);
    if (text == "null" || text.empty() || text == " ") {
        engine::logWarning(key + " '" + text + "' holds no enemy; the point is empty");
        return;
    }
    std::string why;
    const std::optional<EnemyRecord> record = parseRecord(text, why);
    // The bad record is only reported here; the first check finds no enemy and deletes the key.
    if (!record) {
        engine::logWarning(key + " '" + text + "' is not an enemy record (" + why +
                           "); the point is empty");
        return;
    }
    EnemyController* enemy = Spawn(record->position, &record->rotation);
    if (!enemy) {
        return;
    }
    enemy->transform().localScale = record->scale;
    enemy->hp = record->hp;
    enemy->id_box = record->id_box;
    // Has to follow the assignment of hp from the record, as the fresh copy carries the template's
    // value. id_box is likewise needed before the enemy goes, to find its loot. The point is then
    // empty and the countdown runs from the next check.
    if (enemy->hp <= 0.f) {
        // It had died and still lay there: its loot goes with it.
        BoxController::DestroyLootBox(enemy->id_box);
        engine::scene().destroy(&enemy->gameObject());
        current_enemy = nullptr;
    }
}

void MobPoint::CheckController() {
    if (!prefab_enemy) {
        return;
    }
    EnemyController* enemy = current_enemy.get();
    // An enemy on its way out counts as gone already; otherwise this check would write back the
    // record that EnemyRemoved deletes.
    if (enemy && enemy->gameObject().destroyPending()) {
        enemy = nullptr;
    }
    if (!enemy) {
        current_enemy = nullptr;
        engine::store().deleteKey(EnemyKey());
        // With spawn_timer 3, three checks without an enemy bring the timer to 0 and the fourth
        // spawns. UpdateTimer then stores 3 for the next loss, and it stands still while the enemy
        // exists.
        if (timer() > 0) {
            timer() -= 1;
            return;
        }
        if (EnemyController* fresh =
                Spawn(transform().position() + glm::vec3(0.f, 1.f, 0.f), nullptr)) {
            UpdateTimer();
            // Recorded at once: a kill before the next check must not lose it
            // for a whole countdown.
            StoreEnemy(*fresh);
        }
        return;
    }
    // Repeated at each check because position and hit points change. A dead enemy that still lies
    // there is recorded too, with the hp that LoadMob tests.
    StoreEnemy(*enemy);
}

// Records the enemy between two checks, so a restart need not fall back on the last check's
// values; does nothing without an enemy.
void MobPoint::StoreEnemyNow() {
    if (const EnemyController* enemy = current_enemy.get()) {
        StoreEnemy(*enemy);
    }
}

// Drops the record at once, so a restart before the next check does not bring the enemy back. The
// timer is not touched: it still holds the full delay stored at the spawn.
void MobPoint::EnemyRemoved() {
    engine::store().deleteKey(EnemyKey());
}
