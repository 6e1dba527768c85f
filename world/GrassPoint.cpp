#include "world/GrassPoint.h"

#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/store/save_store.h"
#include "engine/text/text.h"
#include "world/ResourcesItem.h"

#include <bit>
#include <optional>

void GrassPoint::fields(engine::FieldVisitor& v) {
    v.field("level", level);
    v.field("resources", resources);
    v.field("spawn_timer", spawn_timer);
}

std::string GrassPoint::TimerKey() const {
    // Keys carry plain ASCII digits whatever the culture.
    return "map_" + std::to_string(level) + "_grassPoint_" + std::to_string(id_object) + "_timer";
}

std::string GrassPoint::ResourceKey(int k) const {
    return "map_" + std::to_string(level) + "_grassPoint_" + std::to_string(id_object) +
           "_resources_" + std::to_string(k);
}

engine::StoredInt GrassPoint::timer() const {
    return engine::StoredInt(TimerKey(), spawn_timer);
}

void GrassPoint::UpdateTimer() {
    timer() = spawn_timer;
}

void GrassPoint::MakeRecords() const {
    m_records.assign(resources.size(), NodeRecord{});
    for (std::size_t k = 0; k < m_records.size(); ++k) {
        m_records[k].key = ResourceKey(static_cast<int>(k));
    }
    m_recordsLevel = level;
    m_recordsId = id_object;
}

void GrassPoint::StoreNode(int k, float hp) const {
    if (m_records.size() != resources.size() || m_recordsLevel != level ||
        m_recordsId != id_object) {
        MakeRecords();
    }
    NodeRecord& record = m_records[static_cast<std::size_t>(k)];
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(hp);
    if (!record.formatted || record.hpBits != bits || record.culture != engine::text::culture()) {
        record.text = engine::text::formatFloat(hp);
        record.hpBits = bits;
        record.culture = engine::text::culture();
        record.formatted = true;
    }
    // Unchanged values are not written again, so a group nobody touches
    // commits nothing.
    engine::SaveStore& store = engine::store();
    if (!store.hasKey(record.key) || store.getText(record.key) != record.text) {
        store.setText(record.key, record.text);
    }
}

void GrassPoint::LoadResources() {
    MakeRecords(); // with the scene, not at the first check in play
    engine::SaveStore& store = engine::store();
    // No check counts down from more than a full delay; a larger stored one
    // would keep the group away for ever.
    if (store.hasKey(TimerKey()) && timer() > spawn_timer) {
        engine::logWarning(TimerKey() + " " + std::to_string(timer()) + " is past the delay of " +
                           std::to_string(spawn_timer) + " checks; set to it");
        UpdateTimer();
    }
    if (resources.empty()) {
        engine::logWarning("GrassPoint \"" + gameObject().name() + "\" has no nodes");
    }
    for (std::size_t k = 0; k < resources.size(); ++k) {
        ResourcesItem* node = resources[k].get();
        if (!node) {
            engine::logWarning("GrassPoint \"" + gameObject().name() + "\": node " +
                               std::to_string(k) + " is missing; left out");
            continue;
        }
        node->point = this;
        const std::string key = ResourceKey(static_cast<int>(k));
        if (!store.hasKey(key)) {
            continue;
        }
        const std::string text = store.getText(key);
        const std::optional<float> hp = engine::text::parseFloat(text);
        if (!hp) {
            engine::logWarning(key + " '" + text +
                               "' is not a number; the node keeps its scene hit points");
            continue;
        }
        node->hp = *hp;
        if (*hp <= 0.f) {
            node->gameObject().setActive(false);
        }
    }
}

void GrassPoint::Restore() {
    for (std::size_t k = 0; k < resources.size(); ++k) {
        if (ResourcesItem* node = resources[k].get()) {
            node->hp = node->hp_max;
            node->gameObject().setActive(true);
            // Stored at once: a restart must not hide the group again for a
            // whole countdown.
            StoreNode(static_cast<int>(k), node->hp);
        }
    }
    timer() = spawn_timer;
}

void GrassPoint::CheckController() {
    int nodes = 0;
    int felled = 0;
    for (const auto& ref : resources) {
        if (const ResourcesItem* node = ref.get()) {
            ++nodes;
            felled += node->hp <= 0.f ? 1 : 0;
        }
    }
    if (felled >= nodes) {
        if (timer() <= 0) {
            Restore();
            return;
        }
        timer() -= 1;
        // A felled group stays felled across a restart until its countdown
        // ends. A node hit below 0 this frame is hidden at its next step.
        for (std::size_t k = 0; k < resources.size(); ++k) {
            if (resources[k]) {
                StoreNode(static_cast<int>(k), 0.f);
            }
        }
        return;
    }
    for (std::size_t k = 0; k < resources.size(); ++k) {
        if (const ResourcesItem* node = resources[k].get()) {
            StoreNode(static_cast<int>(k), node->hp);
        }
    }
}

void GrassPoint::NodeFelled() {
    // In the frame of the felling: the drops exist from now on, and a kill
    // before the next check must not stand the node up again beside them.
    for (std::size_t k = 0; k < resources.size(); ++k) {
        if (const ResourcesItem* node = resources[k].get()) {
            StoreNode(static_cast<int>(k), node->hp);
        }
    }
}
