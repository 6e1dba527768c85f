#pragma once
// What the point controllers share: their points are their direct children,
// numbered by child position, and they are checked once a second.
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"

#include <string>
#include <vector>

namespace world_points {

// Numbers every child's point (id_object = child index), runs load on it and
// lists it. A child without one is skipped with a warning and keeps its
// index, so the points after it keep their keys.
template <class Point, class Load>
std::vector<engine::Ref<Point>> TakeChildPoints(const engine::GameObject& controller,
                                                const char* pointKind, Load load) {
    std::vector<engine::Ref<Point>> points;
    for (int i = 0; i < controller.childCount(); ++i) {
        Point* point = controller.child(i)->getComponent<Point>();
        if (!point) {
            engine::logWarning("\"" + controller.name() + "\": child \"" +
                               controller.child(i)->name() + "\" has no " + pointKind +
                               "; skipped");
            continue;
        }
        point->id_object = i;
        load(*point);
        points.emplace_back(point);
    }
    return points;
}

// Adds the frame time; true once a second has gathered, the excess dropped.
inline bool SecondPassed(float& timer) {
    timer += engine::time().deltaTime;
    if (timer < 1.f) {
        return false;
    }
    timer = 0.f;
    return true;
}

} // namespace world_points
