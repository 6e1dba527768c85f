// Saving what the player holds after one stack changed, over the cells of
// scene 1 (5 hand cells, a bag of 20, a backpack of 8, 4 equipment cells,
// 23 of them filled), beside writing every filled record directly and beside
// writing only the changed one, in one run:
//   in memory: the sets (and the commit of a memory backend);
//   on disk: the same followed by the frame's SQLite commit, which is where
//   the store work of a save really lands.
// The SQLite file goes to a fresh folder under the system temp directory
// (TMPDIR), which should be on a real disk for the figures to mean anything.
#include "core/SaveSystem.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/store/sqlite_store_backend.h"
#include "engine/text/text.h"
#include "inventory/Item.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Cells of each list and how many hold a stack.
struct List {
    const char* prefix;
    int cells;
    int filled;
};
constexpr List kLists[] = {{"hand", 5, 5}, {"bag", 20, 12}, {"backpack", 8, 4}, {"equip", 4, 2}};
constexpr int kChanged = 2; // the hand stack that changes

// Rows per save of the last run, by benchmark and disk flag.
std::map<std::pair<std::string, int>, double> g_rows;

class SilentLog : public engine::LogSink {
public:
    void write(engine::LogLevel, std::string_view) override {}
};

fs::path benchDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() /
                     ("formicary-bench-save-inventory-" + std::to_string(getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Counts the rows each commit hands to the durable side: the store work a
// save causes, whatever the backend makes of it.
class CountingBackend : public engine::StoreBackend {
public:
    explicit CountingBackend(std::unique_ptr<engine::StoreBackend> inner)
        : m_inner(std::move(inner)) {}
    engine::StoreOpenReport load(engine::StoreMap& into) override { return m_inner->load(into); }
    bool commit(const std::vector<engine::StoreChange>& changes) override {
        rows += static_cast<long long>(changes.size());
        return m_inner->commit(changes);
    }
    void quiet() override { m_inner->quiet(); }
    std::string lastError() const override { return m_inner->lastError(); }
    bool lastCommitDeferred() const override { return m_inner->lastCommitDeferred(); }

    long long rows = 0;

private:
    std::unique_ptr<engine::StoreBackend> m_inner;
};

std::unique_ptr<CountingBackend> backend(bool onDisk, const char* name) {
    if (!onDisk) {
        return std::make_unique<CountingBackend>(std::make_unique<engine::MemoryStoreBackend>());
    }
    const fs::path file = benchDir() / name;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::remove(fs::path(file.string() + suffix));
    }
    return std::make_unique<CountingBackend>(std::make_unique<engine::SqliteStoreBackend>(file));
}

// The cells, each with its three fixed children and a stack as its fourth
// where filled, under a world save; the store already holds their records.
struct Hands {
    explicit Hands(bool onDisk, const char* file) : Hands(backend(onDisk, file)) {}
    explicit Hands(std::unique_ptr<CountingBackend> b) : counter(b.get()), store(std::move(b)) {
        rt.setStore(&store);
        save = rt.scene.createObject("Managers")->addComponent<SaveSystem>();
        std::vector<engine::Ref<engine::GameObject>>* targets[] = {
            &save->handSlots, &save->bagSlots, &save->backpackSlots, &save->equipmentSlots};
        const char* keys[] = {"handSlots_", "bagSlots_", "backpackSlots_", "equipSlots_"};
        for (std::size_t l = 0; l < std::size(kLists); ++l) {
            for (int i = 0; i < kLists[l].cells; ++i) {
                engine::GameObject* cell =
                    rt.scene.createObject(kLists[l].prefix + std::to_string(i));
                for (int c = 0; c < 3; ++c) {
                    rt.scene.createObject("Part", cell);
                }
                if (i < kLists[l].filled) {
                    engine::GameObject* held = rt.scene.createObject("Item", cell);
                    held->setActive(false);
                    Item* item = held->addComponent<Item>();
                    item->itemID = 3 + i;
                    item->amountInStack = 10 + i;
                    item->hp = 12.5f * static_cast<float>(i);
                    items.push_back(item);
                    itemKeys.push_back(keys[l] + std::to_string(i));
                }
                targets[l]->push_back(cell);
            }
        }
        save->SaveInventory();
        store.commit();
        counter->rows = 0;
    }

    // Rows committed per iteration, as a benchmark counter.
    void report(benchmark::State& state, const char* what) const {
        const double rows =
            static_cast<double>(counter->rows) / static_cast<double>(state.iterations());
        state.counters["rows_per_save"] = rows;
        g_rows[{what, static_cast<int>(state.range(0))}] = rows;
    }

    std::string record(std::size_t i) const {
        const Item& item = *items[i];
        return engine::text::formatInt(item.itemID) + "/" +
               engine::text::formatInt(item.amountInStack) + "/" +
               engine::text::formatFloat(item.hp);
    }

    CountingBackend* counter; // owned by the store
    engine::SaveStore store;
    engine::Runtime rt;
    SaveSystem* save = nullptr;
    std::vector<Item*> items;
    std::vector<std::string> itemKeys;
};

// One stack changes (a unit eaten, one picked up), then everything held is
// saved and the frame committed.
void BM_SaveInventory(benchmark::State& state) {
    const bool onDisk = state.range(0) != 0;
    Hands hands(onDisk, "save_inventory.db");
    int n = 0;
    for (auto _ : state) {
        hands.items[kChanged]->amountInStack = 20 + (++n & 1);
        hands.save->SaveInventory();
        hands.store.commit();
    }
    hands.report(state, "save");
}

// The same change, then every filled record written straight into the store.
void BM_AllRecordsDirect(benchmark::State& state) {
    const bool onDisk = state.range(0) != 0;
    Hands hands(onDisk, "all_records.db");
    int n = 0;
    for (auto _ : state) {
        hands.items[kChanged]->amountInStack = 20 + (++n & 1);
        for (std::size_t i = 0; i < hands.items.size(); ++i) {
            hands.store.setText(hands.itemKeys[i], hands.record(i));
        }
        hands.store.commit();
    }
    hands.report(state, "all");
}

// The least a save can do: the changed record alone.
void BM_OneRecordDirect(benchmark::State& state) {
    const bool onDisk = state.range(0) != 0;
    Hands hands(onDisk, "one_record.db");
    int n = 0;
    for (auto _ : state) {
        hands.items[kChanged]->amountInStack = 20 + (++n & 1);
        hands.store.setText(hands.itemKeys[kChanged], hands.record(kChanged));
        hands.store.commit();
    }
    hands.report(state, "one");
}

BENCHMARK(BM_SaveInventory)->ArgName("disk")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllRecordsDirect)->ArgName("disk")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneRecordDirect)->ArgName("disk")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    SilentLog silent; // SaveInventory writes a line each time
    engine::ScopedLogSink quiet(silent);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n== save of everything held after one change (23 stacks in 37 cells) ==\n");
    for (const auto& [disk, where] : {std::pair{0, "in memory"}, std::pair{1, "with SQLite"}}) {
        const std::string d = "/disk:" + std::to_string(disk);
        const std::string save = "BM_SaveInventory" + d;
        const std::string all = "BM_AllRecordsDirect" + d;
        const std::string one = "BM_OneRecordDirect" + d;
        if (!reporter.has(save) || !reporter.has(all) || !reporter.has(one)) {
            std::printf("%-12s (not run)\n", where);
            continue;
        }
        std::printf("%-12s SaveInventory %.2f us vs every record written directly %.2f us: "
                    "ratio %.2f\n",
                    where, reporter.at(save) / 1e3, reporter.at(all) / 1e3,
                    reporter.at(save) / reporter.at(all));
        std::printf("%-12s SaveInventory vs the changed record alone %.2f us: ratio %.2f\n", "",
                    reporter.at(one) / 1e3, reporter.at(save) / reporter.at(one));
        std::printf("%-12s rows committed per save: %.0f, %.0f, %.0f\n", "", g_rows[{"save", disk}],
                    g_rows[{"all", disk}], g_rows[{"one", disk}]);
    }
    std::error_code ec;
    fs::remove_all(benchDir(), ec);
    benchmark::Shutdown();
    return 0;
}
