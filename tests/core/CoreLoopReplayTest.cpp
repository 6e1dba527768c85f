// The core loop played for real: the game runs headless through scene 1 from
// the two shipped replays on one fresh save. The first takes the starting
// axe, fells the grass blade ahead with three swings and takes a drop; the
// game is then restarted, and the second sells that drop at the recycling
// point. The store must show the worn axe, the drop carried across the
// restart, and the progress raised by exactly the drop's price.
#include "support/Process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> storeRows(const fs::path& db) {
    std::map<std::string, std::string> rows;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT key, value FROM store", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return rows;
}

nlohmann::json readJson(const std::string& name) {
    std::ifstream in(fs::path(FORMICARY_DATA_DIR) / "scenes" / name);
    return nlohmann::json::parse(in);
}

// The catalogue entry of an item template by its id in the data.
const nlohmann::json* itemOf(const nlohmann::json& items, const std::string& id) {
    for (const auto& t : items["templates"]) {
        if (t["name"] == id) {
            for (const auto& c : t["components"]) {
                if (c["type"] == "Item") {
                    return &c;
                }
            }
        }
    }
    return nullptr;
}

TEST(CoreLoopReplay, FellTakeRestartAndSellRaisesProgressByThePrice) {
    const fs::path dir = fs::temp_directory_path() /
                         ("formicary-core-loop-" + std::to_string(std::random_device{}()));
    const std::string save = (dir / "save").string();
    const std::string replays = std::string(FORMICARY_DATA_DIR) + "/replays/";
    const std::vector<std::string> common = {"--headless", "--fixed-dt", "0.02", "--save-dir",
                                             save,         "--culture",  "en-US"};

    auto args = common;
    args.insert(args.end(), {"--frames", "200", "--replay", replays + "core_loop_gather.replay"});
    ProcessResult r = runProcess(FORMICARY_EXE, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto rows = storeRows(fs::path(save) / "save.db");

    // Three swings of the stone axe (durability 100) landed.
    const nlohmann::json items = readJson("items.json");
    const nlohmann::json* axe = itemOf(items, "ItemStoneAxe");
    ASSERT_NE(axe, nullptr);
    EXPECT_EQ(rows["handSlots_0"], std::to_string((*axe)["itemID"].get<int>()) + "/1/" +
                                       std::to_string((*axe)["max_hp"].get<int>() - 3));
    // The drop taken is one of the blade's.
    ASSERT_TRUE(rows.count("handSlots_1")) << "a drop in the second hand slot";
    const int kind = std::stoi(rows["handSlots_1"]);
    int price = -1;
    const nlohmann::json nodes = readJson("nodes.json");
    for (const auto& group : nodes["objects"]) {
        for (const auto& node : group.value("children", nlohmann::json::array())) {
            if (node.value("name", "") != "Grass blade 0") {
                continue;
            }
            for (const auto& drop : node["components"][0]["resources"]) {
                const nlohmann::json* item = itemOf(items, drop.get<std::string>());
                if (item && (*item)["itemID"] == kind) {
                    price = (*item)["price"];
                }
            }
        }
    }
    ASSERT_GT(price, 0) << "kind " << kind << " is not a drop of the blade";
    EXPECT_FALSE(rows.count("player_progress"));

    args = common;
    args.insert(args.end(), {"--frames", "60", "--replay", replays + "core_loop_sell.replay"});
    r = runProcess(FORMICARY_EXE, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    rows = storeRows(fs::path(save) / "save.db");
    EXPECT_EQ(rows["player_progress"], std::to_string(price) + ".0");
    EXPECT_FALSE(rows.count("handSlots_1")) << "sold";
    EXPECT_TRUE(rows.count("handSlots_0")) << "the axe stays in hand";
    fs::remove_all(dir);
}

} // namespace
