// The construction sites' progress labels and the world save's build list:
//   a frame of scene 1 with 20 more InfoBarBuild labels, beside the same
//   frame without them (the labels steady, as they are between hand-overs,
//   and with every label's numbers moving each frame, the dearest case);
//   Save_obj over 100 building objects, beside writing the same 100 records
//   straight into the store.
// Each pair in one run, with the ratio printed at the end.
#include "core/SaveSystem.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/text/text.h"
#include "engine/ui/text.h"
#include "inventory/BuildElement.h"
#include "inventory/BuildElements.h"
#include "inventory/InfoBarBuild.h"

#include "engine/text/records.h"
#include "shipped_game.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Drops every message, so logging adds neither output nor stored text to the save measurements.
class SilentLog : public engine::LogSink {
public:
    void write(engine::LogLevel, std::string_view) override {}
};

constexpr int kLabels = 20;
// Sets both the length of the build list and the count written directly, so the two save
// benchmarks handle the same number of records.
constexpr int kEntries = 100;

// Scene 1 as it is played, with the shipped sites' own labels switched off
// and, for the measured frame, 20 labels of the leaf shelter added.
struct Session : ShippedGame {
    // Leaves site null when the game did not start or the shelter is not found; frames() relies on
    // that to skip the measurement.
    explicit Session(bool labels) {
        if (!game) {
            return;
        }
        engine::Scene& scene = game->runtime().scene;
        engine::GameObject* shelter = scene.find("LeafShelter");
        site = shelter ? shelter->getComponent<BuildElements>() : nullptr;
        // Done with and without the added labels, so the shipped ones weigh on neither side and
        // the pair differs by the 20 bench labels alone.
        scene.forEachLiveComponent([](engine::Component& c) {
            if (dynamic_cast<InfoBarBuild*>(&c)) {
                c.setEnabled(false);
            }
        });
        if (!site || !labels) {
            return;
        }
        for (int k = 0; k < kLabels; ++k) {
            engine::GameObject* l = scene.createObject("BenchLabel" + std::to_string(k));
            auto* bar = l->addComponent<InfoBarBuild>();
            bar->count = l->addComponent<engine::Text>();
            bar->buildElements = site;
            // The labels go round the needed items: with three items, labels 0, 3 and 6 all show
            // item 0.
            bar->id = k % static_cast<int>(site->itemsNeeded.size());
        }
        // Lets the new labels run their first frame here, outside the timed loop.
        game->frame(1.f / 60.f);
    }
    BuildElements* site = nullptr;
};

void frames(benchmark::State& state, bool labels, bool moving) {
    engine::MemoryLogSink quiet;
    // Declared before the session, so it is released after it: messages from the game's start and
    // its teardown both go to the quiet sink.
    engine::ScopedLogSink guard(quiet);
    Session s(labels);
    if (!s.site) {
        state.SkipWithError("scene 1 has no leaf shelter");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        if (moving) {
            ++n;
            for (ReqItem& r : s.site->itemsNeeded) {
                // Walks through 0 to amountMax and round again. With a maximum of 4 the frames
                // show 1, 2, 3, 4, 0, so the number differs from the last frame yet never passes
                // the maximum. An item with maximum 0 stays at 0.
                r.amountCurrent = n % (r.amountMax + 1);
            }
        }
        s.game->frame(1.f / 60.f);
    }
}
void BM_FrameWith20Labels(benchmark::State& state) {
    frames(state, true, false);
}
void BM_FrameWith20LabelsMoving(benchmark::State& state) {
    frames(state, true, true);
}
void BM_BareFrame(benchmark::State& state) {
    frames(state, false, false);
}
// The baseline changes the amounts too, so the cost of moving them cancels out and the labels' own
// work remains.
void BM_BareFrameMoving(benchmark::State& state) {
    frames(state, false, true);
}
BENCHMARK(BM_FrameWith20Labels)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_FrameWith20LabelsMoving)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_BareFrameMoving)->Unit(benchmark::kMicrosecond)->Repetitions(3);

// 100 building objects in the build list; each save finds them moved, so
// every record is written, as after a change to every one.
struct BuildList {
    BuildList() {
        // No frame is ever run on this runtime; the benchmarks call the save directly on the
        // objects placed here.
        rt.setStore(&store);
        save = rt.scene.createObject("Managers")->addComponent<SaveSystem>();
        for (int i = 0; i < kEntries; ++i) {
            engine::GameObject* o = rt.scene.createObject("Building" + std::to_string(i));
            o->transform().localPosition = {0.5f * i, 0.25f, -3.75f * i};
            o->transform().localScale = {1.f, 1.5f, 1.f};
            auto* e = o->addComponent<BuildElement>();
            // Type, health and position vary with i, so the records are not 100 copies of one
            // text.
            e->type_elements = i % 3;
            e->hp = 80.f + i;
            // Both lists are filled in the same order, so entry i of the build list is objects[i],
            // as the direct writer expects.
            save->buildElements.emplace_back(o);
            objects.push_back(o);
        }
    }
    void nudge(int n) {
        for (engine::GameObject* o : objects) {
            // Heights cycle through 0.25, 0.375, 0.5 and 0.625. Callers start at n = 1, so even
            // the first call moves the objects off their initial 0.25, and no two calls in a row
            // give the same height.
            o->transform().localPosition.y = 0.25f + 0.125f * static_cast<float>(n % 4);
        }
    }
    SilentLog silent;
    // Member order matters: the sink comes before its guard, and the store before the runtime that
    // holds its address, so each outlives its user.
    engine::ScopedLogSink guard{silent};
    engine::SaveStore store;
    engine::Runtime rt;
    SaveSystem* save = nullptr;
    std::vector<engine::GameObject*> objects;
};

void BM_SaveObj100(benchmark::State& state) {
    BuildList b;
    int n = 0;
    for (auto _ : state) {
        // The nudge is inside the timed loop here and in the direct version, so it adds the same
        // to both.
        b.nudge(++n);
        b.save->Save_obj();
    }
}
void BM_Write100RecordsDirectly(benchmark::State& state) {
    BuildList b;
    int n = 0;
    for (auto _ : state) {
        b.nudge(++n);
        // Same work without the save system: the count first, then one text per object under a
        // numbered key.
        b.store.setInt("map0_build_objects", kEntries);
        for (int i = 0; i < kEntries; ++i) {
            const engine::GameObject* o = b.objects[static_cast<std::size_t>(i)];
            const BuildElement* e = o->getComponent<BuildElement>();
            const glm::vec3 p = o->transform().position();
            const glm::quat r = o->transform().rotation();
            const glm::vec3 sc = o->transform().localScale;
            // A record is the type and twelve floats, parted by slashes: position, rotation,
            // scale, health and maximum health. After the first nudge, object 1 gives type 1,
            // position 0.5, 0.375, -3.75, scale 1, 1.5, 1 and health 81.
            b.store.setText("map0_objects_" + std::to_string(i),
                            engine::text::formatInt(e->type_elements) + "/" +
                                engine::records::joinFloats({p.x, p.y, p.z, r.x, r.y, r.z, r.w,
                                                             sc.x, sc.y, sc.z, e->hp, e->max_hp},
                                                            '/'));
        }
    }
}
BENCHMARK(BM_SaveObj100)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_Write100RecordsDirectly)->Unit(benchmark::kMicrosecond)->Repetitions(3);

void ratio(const RatioReporter& r, const char* title, const char* a, const char* b) {
    // Prints nothing unless both halves of the pair ran, as when a filter picks only one. The
    // lookup goes through repeated() because these benchmarks are registered with repetitions.
    if (!r.has(repeated(a)) || !r.has(repeated(b))) {
        return;
    }
    const double with = r.at(repeated(a));
    const double without = r.at(repeated(b));
    std::printf("%-44s %9.2f us beside %9.2f us = %.3fx\n", title, with / 1e3, without / 1e3,
                with / without);
}

} // namespace

int main(int argc, char** argv) {
    // Set before anything runs, since records are made of numbers turned into text and the culture
    // governs how those are written.
    engine::text::setCulture("en-US");
    return runBenchmarks(argc, argv, [](const RatioReporter& r) {
        std::printf("\n== construction sites and the build list ==\n");
        ratio(r, "frame with 20 labels, steady", "BM_FrameWith20Labels", "BM_BareFrame");
        // The moving labels are held against the moving bare frame, not the steady one.
        ratio(r, "frame with 20 labels, every one moving", "BM_FrameWith20LabelsMoving",
              "BM_BareFrameMoving");
        ratio(r, "Save_obj, 100 entries / direct records", "BM_SaveObj100",
              "BM_Write100RecordsDirectly");
    });
}
