// One frame of the inventory with 40 slots refreshed (CheckForItem on each,
// half of them holding stacks, some with durability bars) and the aim ray
// from the screen centre, beside a bare frame of the same scene with both
// switched off, in one run.
#include "inventory/Inventory.h"
#include "core/GameController.h"
#include "core/PlayerInformation.h"
#include "engine/input/input_system.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "inventory/DragInventory.h"
#include "inventory/ErrorSystem.h"
#include "inventory/HotbarSlots.h"
#include "inventory/Item.h"
#include "inventory/Slot.h"
#include "ratio_reporter.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kSlots = 40;
// The first five of the 40 slots are the hand slots; the other 35 belong to the inventory screen.
constexpr int kHand = 5;

// Both benchmarks build this same scene in full. The bare one differs only in two components being
// switched off at the end, so colliders, canvas and slots cost the same on both sides.
struct Scene {
    engine::SaveStore store;
    engine::Runtime rt;
    engine::ScriptedInput input;
    // Keeps the address of input, which therefore has to be declared above it.
    engine::InputSystem inputSystem{&input};
    engine::PointerSystem pointers;
    engine::PhysicsWorld physics;
    Inventory* inv = nullptr;

    explicit Scene(bool withInventory) {
        rt.setStore(&store);
        rt.addSystem(&inputSystem);
        rt.addSystem(&pointers);
        rt.addSystem(&physics);
        engine::Scene& s = rt.scene;
        engine::Scene::Batch batch(s);
        // The eye, and a node in front of it for the aim ray to find among
        // a few hundred other colliders.
        engine::GameObject* eye = s.createObject("Camera");
        eye->transform().localPosition = {0.f, 1.f, 0.f};
        eye->addComponent<engine::Camera>();
        engine::GameObject* node = s.createObject("Grass");
        node->setTag("Resources");
        // At the eye's own height and 4 ahead, so it lies on the ray through the screen centre.
        // The pebbles begin at z = 8, behind it.
        node->transform().localPosition = {0.f, 1.f, 4.f};
        node->addComponent<engine::BoxCollider>();
        for (int i = 0; i < 300; ++i) {
            engine::GameObject* o = s.createObject("Pebble");
            // 15 rows of 20, 3 apart: pebble 45 has column 5 and row 2, so it lies at x = -15, z =
            // 14.
            o->transform().localPosition = {static_cast<float>(i % 20) * 3.f - 30.f, 0.5f,
                                            static_cast<float>(i / 20) * 3.f + 8.f};
            o->addComponent<engine::BoxCollider>();
        }
        engine::GameObject* managers = s.createObject("Managers");
        managers->addComponent<PlayerInformation>();
        inv = managers->addComponent<Inventory>();
        managers->addComponent<ErrorSystem>();
        auto* hotbar = managers->addComponent<HotbarSlots>();
        auto* drag = managers->addComponent<DragInventory>();

        engine::GameObject* canvas = s.createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        engine::GameObject* screen = element(s, "Screen", canvas, {0.f, 0.f}, {1920.f, 1080.f});
        inv->inventoryObject = screen;
        drag->inventory = screen;
        drag->inv = inv;
        for (int i = 0; i < kSlots; ++i) {
            // 16 slots to a row. Each is 100 wide at a spacing of 110, leaving gaps of 10, and the
            // last column ends at 1770, inside the 1920 wide screen. Slot 17 is second in the
            // second row, at 130, 130.
            const glm::vec2 at{20.f + 110.f * static_cast<float>(i % 16),
                               20.f + 110.f * static_cast<float>(i / 16)};
            // Hand slots hang on the canvas itself, not on the screen object, so showing or hiding
            // the inventory screen leaves them alone.
            Slot* slot = makeSlot(s, "Slot" + std::to_string(i), i < kHand ? canvas : screen, at);
            inv->slots.push_back(slot);
            // Every slot is in the full list, and then in exactly one of the two groups. The
            // hotbar gets the hand slots' objects in the same order as fastbarSlots.
            if (i < kHand) {
                inv->fastbarSlots.push_back(slot);
                hotbar->slot.push_back(&slot->gameObject());
            } else {
                inv->alwaysOpenSlots.push_back(slot);
            }
            // Even slots are filled, which makes 20 stacks; every other one of those has a maximum
            // health of 50 and so something for a durability bar to show. Slot 8, for example,
            // holds 4 of item 1 at 20 of 50.
            if (i % 2 == 0) {
                engine::GameObject* o = s.createObject("Item", &slot->gameObject());
                o->setActive(false);
                Item* item = o->addComponent<Item>();
                item->itemID = i % 7;
                item->amountInStack = 1 + i % 5;
                item->max_hp = i % 4 == 0 ? 50.f : 0.f;
                item->hp = 20.f;
                item->itemSprite = "icon";
            }
        }
        auto* aim = managers->addComponent<GameController>();
        aim->inv = inv;
        // Switched off rather than left out, so the scene holds the same objects and components in
        // both runs.
        if (!withInventory) {
            inv->setEnabled(false);
            aim->setEnabled(false);
        }
    }

    static engine::GameObject* element(engine::Scene& s, const std::string& name,
                                       engine::GameObject* parent, glm::vec2 at, glm::vec2 size) {
        engine::GameObject* o = s.createObject(name, parent);
        auto* r = o->addComponent<engine::RectTransform>();
        // With anchors and pivot all at zero, the position is measured from the parent's corner to
        // the element's own corner, and sizeDelta is the plain size.
        r->anchorMin = r->anchorMax = r->pivot = glm::vec2(0.f);
        r->anchoredPosition = at;
        r->sizeDelta = size;
        return o;
    }

    // Builds the whole tree of one slot: frame, icon with the count box and its text inside, and
    // the health bar. The Slot component comes last, when all of its children exist.
    static Slot* makeSlot(engine::Scene& s, const std::string& name, engine::GameObject* parent,
                          glm::vec2 at) {
        engine::GameObject* o = element(s, name, parent, at, {100.f, 100.f});
        o->addComponent<engine::Image>();
        // The frame starts hidden; it is part of the slot's tree but not shown at first.
        element(s, "Frame", o, {0.f, 0.f}, {100.f, 100.f})->setActive(false);
        engine::GameObject* icon = element(s, "Icon", o, {10.f, 10.f}, {80.f, 80.f});
        icon->addComponent<engine::Image>();
        engine::GameObject* box = element(s, "CountBox", icon, {50.f, 0.f}, {30.f, 30.f});
        box->addComponent<engine::Image>();
        element(s, "Count", box, {0.f, 0.f}, {30.f, 30.f})->addComponent<engine::Text>();
        engine::GameObject* bar = element(s, "Hp", o, {0.f, 0.f}, {100.f, 8.f});
        bar->addComponent<engine::Slider>();
        auto* slot = o->addComponent<Slot>();
        slot->hp_bar = bar;
        return slot;
    }
};

void runFrames(benchmark::State& state, bool withInventory) {
    engine::MemoryLogSink quiet;
    engine::ScopedLogSink guard(quiet);
    // Built after the log guard, so setup messages stay quiet too. The screen is opened for both
    // variants, which keeps the cost of the visible interface out of the difference.
    Scene scene(withInventory);
    scene.rt.frame(1.f / 60.f); // start calls
    // The screen open, as while the player sorts the inventory.
    scene.inv->inventoryObject->setActive(true);
    for (auto _ : state) {
        scene.rt.frame(1.f / 60.f);
    }
    // Proof that the refresh really ran. Item 0 lies in slots 0, 14 and 28 with stacks of 1, 5 and
    // 4, so a refreshed inventory should count 10; a zero means the figure measured nothing
    // useful.
    if (withInventory && scene.inv->GetItemAmount(0) == 0) {
        state.SkipWithError("the slots were not refreshed");
    }
}

void BM_InventoryFrame(benchmark::State& state) {
    runFrames(state, true);
}
void BM_BareFrame(benchmark::State& state) {
    runFrames(state, false);
}
// Registered without repetitions, so main looks the results up under their plain names.
BENCHMARK(BM_InventoryFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Runs after the library has taken out its own flags; anything left over is reported and ends
    // the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    // A filter may have run only one of the two, and then there is nothing to compare.
    if (r.has("BM_InventoryFrame") && r.has("BM_BareFrame")) {
        const double inventory = r.at("BM_InventoryFrame");
        const double bare = r.at("BM_BareFrame");
        std::printf("\n== inventory frame figures ==\n");
        std::printf("bare frame of the scene:              %8.2f us\n", bare / 1e3);
        std::printf("frame with %d slots and the aim ray:  %8.2f us  = %.2fx the bare frame\n",
                    kSlots, inventory / 1e3, inventory / bare);
        // The difference between the frames, spread over 40 slots: 60 us against 20 us would leave
        // 40 us, or 1 us a slot. The single aim ray is spread over the slots as well, so this is
        // slightly more than a slot alone costs.
        std::printf(
            "their own share:                      %8.2f us  (%.3f us a slot, ray included)\n",
            (inventory - bare) / 1e3, (inventory - bare) / 1e3 / kSlots);
    }
    benchmark::Shutdown();
    return 0;
}
