// Loot storage in the store and the box panel over it: numbers handed out
// lowest first, contents written once and read back into the panel, take
// all into the free cells, and the emptied box gone with its storage.
#include "LootFixture.h"

namespace {

class BoxControllerTest : public LootFixture {};

TEST_F(BoxControllerTest, StorageNumbersAreHandedOutLowestFirstAndFreedByDestroy) {
    load();
    for (int n : {0, 1, 3}) {
        store.setInt("lootbox_id_" + std::to_string(n) + "_have", 1);
    }
    EXPECT_EQ(BoxController::GetIDLootBox(), 2);
    EXPECT_EQ(BoxController::GetIDLootBox(), 4);
    EXPECT_TRUE(store.hasKey("lootbox_id_2_have"));

    std::vector<engine::Ref<Item>> items;
    items.emplace_back(catalogue[2]->getComponent<Item>());
    items.emplace_back(nullptr); // a template gone from the scene takes no slot
    items.emplace_back(catalogue[kToolId]->getComponent<Item>());
    catalogue[kToolId]->getComponent<Item>()->hp = 12.5f;
    {
        ScopedCulture german("de-DE");
        BoxController::SpawnLootToBox(2, items);
    }
    EXPECT_EQ(text("lootbox_id_2_boxSlots_0"), "2/1/0");
    EXPECT_EQ(text("lootbox_id_2_boxSlots_1"), "4/1/12,5") << "the culture's own float text";
    EXPECT_FALSE(store.hasKey("lootbox_id_2_boxSlots_2"));
    EXPECT_TRUE(BoxController::haveSpawn(2));
    EXPECT_TRUE(BoxController::HoldsItems(2));
    EXPECT_FALSE(BoxController::HoldsItems(3));

    storeSlot(2, 19, "1/1/0"); // the last slot a storage has
    BoxController::DeleteLootInBox(2);
    EXPECT_FALSE(BoxController::HoldsItems(2));
    EXPECT_FALSE(BoxController::haveSpawn(2));
    EXPECT_TRUE(store.hasKey("lootbox_id_2_have")) << "emptied, still taken";
    EXPECT_EQ(BoxController::GetIDLootBox(), 5);

    BoxController::DestroyLootBox(2);
    EXPECT_FALSE(store.hasKey("lootbox_id_2_have"));
    EXPECT_EQ(BoxController::GetIDLootBox(), 2) << "a destroyed number is handed out again";
}

} // namespace
