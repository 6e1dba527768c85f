#include "world/LootController.h"

#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "world/LootPoint.h"
#include "world/WorldPoints.h"

#include <algorithm>

namespace {

// Every controller of the running scene, for ForgetTakenLoot; a destroyed one
// reads as none and is dropped at the next registration.
std::vector<engine::Ref<LootController>>& controllers() {
    static std::vector<engine::Ref<LootController>> list;
    return list;
}

} // namespace

void LootController::afterAwake() {
    auto& list = controllers();
    std::erase_if(list, [](const engine::Ref<LootController>& c) { return !c; });
    list.emplace_back(this);
}

void LootController::start() {
    m_watched.clear(); // a copy's list names the original's loot
    // Room for a laying per point now, while the scene is built, not a
    // growing list later in play.
    m_watched.reserve(static_cast<std::size_t>(gameObject().childCount()));
    points = world_points::TakeChildPoints<LootPoint>(gameObject(), "LootPoint", [&](LootPoint& p) {
        const int before = p.laidCount();
        p.LoadLoot();
        watch(p, before);
    });
}

void LootController::watch(LootPoint& point, int laidBefore) {
    if (point.laidCount() != laidBefore && point.current_loot) {
        m_watched.push_back({point.current_loot, &point});
    }
}

void LootController::update() {
    if (!world_points::SecondPassed(timer)) {
        return;
    }
    for (const auto& point : points) {
        if (LootPoint* p = point.get()) {
            const int before = p->laidCount();
            p->CheckController();
            watch(*p, before);
        }
    }
}

void LootController::lateUpdate() {
    // Takes happen in pointer events and updates, which all run before this.
    bool left = false;
    for (Watch& w : m_watched) {
        const engine::GameObject* loot = w.loot.get();
        if (loot && !loot->parent() && !loot->destroyPending()) {
            continue; // still lying where it was laid
        }
        if (LootPoint* p = w.point.get()) {
            p->NoticeTaking();
        }
        w.point = nullptr;
        left = true;
    }
    if (left) {
        std::erase_if(m_watched, [](const Watch& w) { return !w.point; });
    }
}

void LootController::ForgetTakenLoot() {
    engine::SaveStore& store = engine::store();
    for (const auto& controller : controllers()) {
        const LootController* c = controller.get();
        if (!c) {
            continue;
        }
        // By child position, as the keys are made: a controller that has not
        // started yet has not numbered its points.
        const engine::GameObject& self = c->gameObject();
        for (int i = 0; i < self.childCount(); ++i) {
            if (const LootPoint* point = self.child(i)->getComponent<LootPoint>()) {
                store.deleteKey(LootPoint::TakenKey(point->level, i));
            }
        }
    }
}
