#pragma once
// The run lock area: sliding the joystick finger into it switches the lock
// on; letting go inside it leaves the lock on.
#include "engine/scene/component.h"
#include "engine/ui/pointer.h"

namespace engine {
class RectTransform;
class Outline;
} // namespace engine

namespace Pello {

class RunField : public engine::Script<RunField>,
                 public engine::PointerDownHandler,
                 public engine::PointerUpHandler,
                 public engine::DragHandler {
public:
    static bool inRunField; // the run lock; not stored
    engine::Ref<engine::RectTransform> fieldRectTransform;
    engine::Ref<engine::Outline> runFieldOutline; // shown while the lock is on after a drag

    static bool isLockRun() { return inRunField; }
    static void isLockRun(bool v) { inRunField = v; }

    void awake() override;
    void update() override;
    void onPointerDown(const engine::PointerEvent& e) override { OnPointerDown(e); }
    void onPointerUp(const engine::PointerEvent& e) override { OnPointerUp(e); }
    void onDrag(const engine::PointerEvent& e) override { OnDrag(e); }

    void OnDrag(const engine::PointerEvent& e);
    void OnPointerDown(const engine::PointerEvent& e);
    void OnPointerUp(const engine::PointerEvent& e);

private:
    void ShowOutline(bool shown);
};

} // namespace Pello
