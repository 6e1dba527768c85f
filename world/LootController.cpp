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
    points = world_points::TakeChildPoints<LootPoint>(gameObject(), "LootPoint",
                                                      [](LootPoint& p) { p.LoadLoot(); });
}

void LootController::update() {
    if (!world_points::SecondPassed(timer)) {
        return;
    }
    for (const auto& point : points) {
        if (LootPoint* p = point.get()) {
            p->CheckController();
        }
    }
}

void LootController::lateUpdate() {
    // Takes happen in pointer events and updates, which all run before this.
    for (const auto& point : points) {
        if (LootPoint* p = point.get()) {
            p->NoticeTaking();
        }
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
