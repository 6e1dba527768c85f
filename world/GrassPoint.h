#pragma once
// A fixed group of resource nodes that comes back, every node at full hit
// points, some checks after the whole group was felled. The group's hit
// points live in the store, so a restart finds each node as it was left.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/store/stored.h"

#include <cstdint>
#include <string>
#include <vector>

class ResourcesItem;

class GrassPoint : public engine::Script<GrassPoint> {
public:
    // Scene values and state, in declaration order.
    int level = 0;     // the map the point belongs to; part of every key
    int id_object = 0; // index among the controller's children; set by the controller
    std::vector<engine::Ref<ResourcesItem>> resources; // node k is resources[k]
    int spawn_timer = 0;                               // respawn delay, in checks

    // Checks left before the felled group comes back; read from and written
    // to the store on every use.
    engine::StoredInt timer() const;

    void fields(engine::FieldVisitor& v) override;

    void LoadResources();
    void CheckController();
    void UpdateTimer();
    // A node of the group has just been felled (its hp is 0 and it is hidden).
    void NodeFelled();

    std::string TimerKey() const;
    std::string ResourceKey(int k) const;

private:
    void StoreNode(int k, float hp) const;
    void MakeRecords() const;
    void Restore();

    // Each node's key and the text of the hit points last stored under it:
    // every check would otherwise build a key and format a number per node.
    struct NodeRecord {
        std::string key;
        bool formatted = false;
        std::uint32_t hpBits = 0; // bits: -0 and 0 read differently
        std::string culture;
        std::string text;
    };
    mutable std::vector<NodeRecord> m_records;
    mutable int m_recordsLevel = 0, m_recordsId = 0; // what the keys were made of
};
