/*
 * Keeps a pick-up on its spot across restarts. LoadLoot restores the recorded loot or makes the
 * first laying of a one-of-a-kind point, CheckController counts down and lays anew, and
 * NoticeTaking records that the loot has left. They share current_loot, m_watching and the point's
 * store keys. LoadLoot has to run first, because it decides m_broken, and id_object has to be set
 * before it, because the keys are built from it.
 */
#include "world/LootPoint.h"

#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"

#include <algorithm>

namespace {

// Level 2, point 5 and "timer" give "map_2_lootPoint_5_timer". A changed format or child order
// would part points from their stored records.
std::string pointKey(int level, int id, const char* what) {
    // Keys carry plain ASCII digits whatever the culture.
    return "map_" + std::to_string(level) + "_lootPoint_" + std::to_string(id) + "_" + what;
}

} // namespace

void LootPoint::fields(engine::FieldVisitor& v) {
    v.field("level", level);
    v.field("prefab_loot", prefab_loot);
    v.field("min_spawn_timer", min_spawn_timer);
    v.field("max_spawn_timer", max_spawn_timer);
    v.field("oneOfAKind", oneOfAKind);
}

std::string LootPoint::TimerKey() const {
    return pointKey(level, id_object, "timer");
}

std::string LootPoint::LootKey() const {
    return pointKey(level, id_object, "loot");
}

std::string LootPoint::TakenKey(int level, int id) {
    return pointKey(level, id, "taken");
}

engine::StoredInt LootPoint::timer() const {
    return engine::StoredInt(TimerKey(), 0);
}

void LootPoint::UpdateTimer() {
    timer() = engine::random().range(min_spawn_timer, max_spawn_timer);
}

bool LootPoint::usable(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < prefab_loot.size() &&
           prefab_loot[static_cast<std::size_t>(index)];
}

// Needs at least one usable template, or there is nothing to index; LoadLoot sees to that through
// m_broken. With templates A, none, C the list is {0, 2}, and a draw of 1 returns index 2.
int LootPoint::DrawLoot() const {
    // Uniform over the templates there are; a missing one is never drawn.
    std::vector<int> present;
    for (int i = 0; i < static_cast<int>(prefab_loot.size()); ++i) {
        if (usable(i)) {
            present.push_back(i);
        }
    }
    const int n = static_cast<int>(present.size());
    return present[static_cast<std::size_t>(engine::random().range(0, n))];
}

// The index must be usable. The store is left alone here: after a fresh draw the caller records
// the index, while a restored one is already recorded.
void LootPoint::Lay(int index) {
    const engine::GameObject& prefab = *prefab_loot[static_cast<std::size_t>(index)];
    // A free object that keeps the template's rotation, 1 unit above the point.
    engine::GameObject* copy = engine::scene().instantiate(prefab);
    copy->transform().setPosition(transform().position() + glm::vec3(0.f, 1.f, 0.f));
    current_loot = copy;
    m_watching = true;
    ++m_laid;
}

void LootPoint::LoadLoot() {
    m_broken = true;
    for (int i = 0; i < static_cast<int>(prefab_loot.size()) && m_broken; ++i) {
        m_broken = !usable(i);
    }
    if (m_broken) {
        engine::logWarning("LootPoint \"" + gameObject().name() +
                           "\" has no loot templates; it lays nothing");
        return;
    }
    engine::SaveStore& store = engine::store();
    // No draw gives more than the longest delay; a larger stored countdown
    // would keep the point empty for ever.
    const int longest = std::max(min_spawn_timer, max_spawn_timer - 1);
    // Bounds of 10 and 20 allow 19 at most; equal bounds of 10 allow 10, which max_spawn_timer - 1
    // alone would miss.
    if (store.hasKey(TimerKey()) && timer() > longest) {
        engine::logWarning(TimerKey() + " " + std::to_string(timer()) +
                           " is past the longest delay of " + std::to_string(longest) +
                           " checks; set to it");
        timer() = longest;
    }
    // Tested before the loot record, so a taken pick-up stays away even if a loot record is still
    // there.
    if (oneOfAKind && store.hasKey(TakenKey())) {
        return;
    }
    const std::string lootKey = LootKey();
    if (store.hasKey(lootKey)) {
        // A record of another kind reads as -1, which no template has.
        const int index = store.getInt(lootKey, -1);
        if (usable(index)) {
            Lay(index);
            return;
        }
        engine::logWarning(lootKey + " " + std::to_string(index) + " is not one of the " +
                           std::to_string(prefab_loot.size()) + " loot templates of \"" +
                           gameObject().name() + "\"; dropped");
        store.deleteKey(lootKey);
        // A repeating point starts a fresh countdown after a bad record; a one-of-a-kind point has
        // no countdown and goes on to a new draw below.
        if (!oneOfAKind) {
            UpdateTimer();
            return;
        }
    }
    if (oneOfAKind) {
        // Nothing recorded at all: it lies there from the very first frame.
        const int a = DrawLoot();
        Lay(a);
        store.setInt(lootKey, a);
    }
}

void LootPoint::CheckController() {
    if (m_broken) {
        return;
    }
    engine::SaveStore& store = engine::store();
    if (!current_loot) {
        m_watching = false;
        if (oneOfAKind) {
            return; // laid at load only
        }
        // A stored 2 gives two empty checks, leaving 1 and then 0, and the third check lays. The
        // countdown resumes from the store after a restart.
        if (timer() > 0) {
            timer() -= 1;
            store.deleteKey(LootKey());
            return;
        }
        const int a = DrawLoot();
        Lay(a);
        // The next delay is drawn at the laying but stands still while the loot lies here, since
        // only checks without loot count down.
        UpdateTimer();
        store.setInt(LootKey(), a);
        return;
    }
    // The countdown starts at the next check.
    if (!m_watching || current_loot->parent()) {
        current_loot = nullptr;
    }
}

void LootPoint::NoticeTaking() {
    if (!m_watching) {
        return;
    }
    const engine::GameObject* loot = current_loot.get();
    if (loot && !loot->parent() && !loot->destroyPending()) {
        return;
    }
    // Makes the notice happen once per laying; Lay sets the flag again. The timer needs no change,
    // as its delay was stored when the loot was laid.
    m_watching = false;
    engine::SaveStore& store = engine::store();
    store.deleteKey(LootKey());
    if (oneOfAKind) {
        store.setInt(TakenKey(), 1);
    }
}
