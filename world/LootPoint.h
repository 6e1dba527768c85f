#pragma once
// A spot that keeps one pick-up lying on it. Once the pick-up is taken the
// point counts down a random delay and lays a new one. A one-of-a-kind point
// (a tool, a piece of armour) lays its pick-up once and, after it is taken,
// never again until the taken record is forgotten (death restart, next stage).
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/store/stored.h"

#include <string>
#include <vector>

class LootPoint : public engine::Script<LootPoint> {
public:
    // Scene values and state, in declaration order.
    int level = 0;     // the map the point belongs to; part of every key
    int id_object = 0; // index among the controller's children; set by the controller
    std::vector<engine::Ref<engine::GameObject>> prefab_loot; // what the point can lay
    engine::Ref<engine::GameObject> current_loot;             // the loot lying here, or none
    int min_spawn_timer = 0; // random delay bounds, in checks (upper bound exclusive)
    int max_spawn_timer = 0;
    bool oneOfAKind = false; // laid once; taken, it stays taken

    // Checks left before new loot is laid; read from and written to the store
    // on every use.
    engine::StoredInt timer() const;

    void fields(engine::FieldVisitor& v) override;

    void LoadLoot();
    void CheckController();
    void UpdateTimer();
    // Every frame, from the controller: a taking is stored in the frame it
    // happens, so a kill right after it cannot lay the taken loot again.
    void NoticeTaking();
    // No usable template: the point lays nothing and never touches the store.
    bool broken() const { return m_broken; }
    // How often it has laid loot, so that its controller sees each laying.
    int laidCount() const { return m_laid; }

    std::string TimerKey() const;
    std::string LootKey() const;
    std::string TakenKey() const { return TakenKey(level, id_object); }
    static std::string TakenKey(int level, int id);

private:
    bool usable(int index) const;
    int DrawLoot() const;
    void Lay(int index);

    bool m_broken = false;
    bool m_watching = false; // current_loot was laid here and has not been seen to leave
    int m_laid = 0;
};
