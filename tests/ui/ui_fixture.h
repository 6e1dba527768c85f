#pragma once
// A headless interface: a runtime with scripted input, pointer routing and
// one canvas (1920x1080 units) on a 1280x720 screen, so one canvas unit is
// 2/3 of a pixel. Elements are placed by their rectangle in canvas units.
#include "engine/input/input_system.h"
#include "engine/log.h"
#include "engine/scene/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer.h"
#include "engine/ui/pointer_system.h"
#include "engine/ui/rect_transform.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class UiFixture : public ::testing::Test {
protected:
    UiFixture() : logGuard(log) {
        rt.addSystem(&inputSystem);
        rt.addSystem(&pointers);
        rt.input.setScreenSize({1280.f, 720.f});
        canvasObject = rt.scene.createObject("Canvas");
        canvas = canvasObject->addComponent<engine::Canvas>();
    }

    // An element whose rectangle is (x, y, w, h) in its parent's units, from
    // the parent's bottom-left corner; with an image unless told otherwise.
    engine::GameObject* box(const std::string& name, engine::GameObject* parent, float x, float y,
                            float w, float h, bool image = true) {
        engine::GameObject* o = rt.scene.createObject(name, parent ? parent : canvasObject);
        auto* r = o->addComponent<engine::RectTransform>();
        r->anchorMin = r->anchorMax = r->pivot = glm::vec2(0.f);
        r->anchoredPosition = {x, y};
        r->sizeDelta = {w, h};
        if (image) {
            o->addComponent<engine::Image>();
        }
        return o;
    }

    // One frame with these events.
    void frame(std::initializer_list<engine::InputEvent> events = {}) {
        for (const engine::InputEvent& e : events) {
            source.next(e);
        }
        rt.frame(1.f / 60.f);
    }

    engine::MemoryLogSink log;
    engine::ScopedLogSink logGuard;
    engine::Runtime rt;
    engine::ScriptedInput source;
    engine::InputSystem inputSystem{&source};
    engine::PointerSystem pointers;
    engine::GameObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
};

// Writes down every pointer event it gets as "name kind id x,y" (pixels,
// rounded), with the drag's delta for drags.
class PointerLog : public engine::Script<PointerLog>,
                   public engine::PointerDownHandler,
                   public engine::PointerUpHandler,
                   public engine::DragHandler {
public:
    std::vector<std::string>* out = nullptr;

    void onPointerDown(const engine::PointerEvent& e) override { write("down", e); }
    void onPointerUp(const engine::PointerEvent& e) override { write("up", e); }
    void onDrag(const engine::PointerEvent& e) override { write("drag", e); }

private:
    void write(const char* kind, const engine::PointerEvent& e) {
        std::string s = gameObject().name() + " " + kind + " " + std::to_string(e.pointerId) + " " +
                        xy(e.position);
        if (std::string(kind) == "drag") {
            s += " by " + xy(e.delta);
        }
        if (std::string(kind) != "down") {
            s += " from " + xy(e.pressPosition);
        }
        out->push_back(s);
    }
    static std::string xy(glm::vec2 p) {
        return std::to_string(static_cast<int>(std::lround(p.x))) + "," +
               std::to_string(static_cast<int>(std::lround(p.y)));
    }
};
