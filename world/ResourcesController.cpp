#include "world/ResourcesController.h"

#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "world/GrassPoint.h"

void ResourcesController::start() {
    const engine::GameObject& self = gameObject();
    for (int i = 0; i < self.childCount(); ++i) {
        GrassPoint* point = self.child(i)->getComponent<GrassPoint>();
        if (!point) {
            // Its index stays taken, so the points after it keep their keys.
            engine::logWarning("ResourcesController \"" + self.name() + "\": child \"" +
                               self.child(i)->name() + "\" has no GrassPoint; skipped");
            continue;
        }
        point->id_object = i;
        point->LoadResources();
        points.emplace_back(point);
    }
}

void ResourcesController::update() {
    timer += engine::time().deltaTime;
    if (timer < 1.f) {
        return;
    }
    timer = 0.f;
    for (const auto& point : points) {
        if (GrassPoint* p = point.get()) {
            p->CheckController();
        }
    }
}
