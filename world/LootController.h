#pragma once
// The loot points of a map are its direct children. Before the first frame
// it numbers them by child position and restores each from the store; then
// it checks every point once a second, and every frame it lets each point
// notice a taking at once.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

#include <vector>

class LootPoint;

class LootController : public engine::Script<LootController> {
public:
    std::vector<engine::Ref<LootPoint>> points; // in child order
    float timer = 0.f;                          // seconds since the last check

    void afterAwake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;

    // Deletes the taken record of every loot point of the running scene, so
    // that one-of-a-kind pick-ups lie at their spots again after the next
    // load. For the death restart and the next stage, before they reload.
    static void ForgetTakenLoot();

private:
    // Laid loot and its point, in the order laid: each frame only these are
    // looked at, and a point only once its loot has left. The point itself
    // decides whether that was a taking.
    struct Watch {
        engine::Ref<engine::GameObject> loot;
        engine::Ref<LootPoint> point;
    };
    void watch(LootPoint& point, int laidBefore);
    std::vector<Watch> m_watched;
};
