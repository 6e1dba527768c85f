/*
 * Takes the enemy points among its children and has each restore its enemy before the regular
 * checks begin; a point that has since gone is skipped.
 */
#include "world/MobController.h"

#include "world/MobPoint.h"
#include "world/WorldPoints.h"

void MobController::start() {
    points = world_points::TakeChildPoints<MobPoint>(gameObject(), "MobPoint",
                                                     [](MobPoint& p) { p.LoadMob(); });
}

void MobController::update() {
    if (!world_points::SecondPassed(timer)) {
        return;
    }
    for (const auto& point : points) {
        if (MobPoint* p = point.get()) {
            p->CheckController();
        }
    }
}
