/*
 * Fills the list of grass points in start(), then update() walks that list on each timed check.
 */
#include "world/ResourcesController.h"

#include "world/GrassPoint.h"
#include "world/WorldPoints.h"

void ResourcesController::start() {
    points = world_points::TakeChildPoints<GrassPoint>(gameObject(), "GrassPoint",
                                                       [](GrassPoint& p) { p.LoadResources(); });
}

void ResourcesController::update() {
    if (!world_points::SecondPassed(timer)) {
        return;
    }
    for (const auto& point : points) {
        // A reference that yields null is passed over; its entry stays listed.
        if (GrassPoint* p = point.get()) {
            p->CheckController();
        }
    }
}
