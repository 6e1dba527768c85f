// The shop: panels switched one at a time, and offers paid and delivered in
// one frame, once.
#include "RewardsFixture.h"

#include "engine/store/sqlite_store_backend.h"

#include <filesystem>
#include <random>

namespace {

// Exercises the shop from panel switching to Buy, which takes the price from "coins" and turns a
// bundle into postbox records or a syringe into the "syringe" count. The offers come from
// buildRewards in a fixed order: Pair for 20, Syringe for 30, Broken for 5. Purchases are checked
// in the live store, after a restart, and in a database file opened a second time.
class ShopTest : public RewardsFixture {};

TEST_F(ShopTest, OpenPanelShowsThatPanelAloneAndTheWindow) {
    load();
    // 7 and -1 name none of the four panels: the window still opens, with every panel hidden.
    for (int id : {2, 0, 3, 7, -1}) {
        SCOPED_TRACE(id);
        shop->shop->setActive(false);
        shop->OpenPanel(id);
        EXPECT_TRUE(shop->shop->activeSelf());
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(shop->panel[static_cast<std::size_t>(i)]->activeSelf(), i == id) << i;
        }
    }
    shop->ShopActive();
    EXPECT_FALSE(shop->shop->activeSelf());
    shop->ShopActive();
    EXPECT_TRUE(shop->shop->activeSelf());
}

TEST_F(ShopTest, ABoughtBundleIsPaidAndDeliveredInOneFrameAndOnlyOnce) {
    // Enough for the pair at 20, too little for the syringe at 30.
    store.setInt("coins", 25);
    load();
    ShopOffer* pair = offers[0];
    ShopOffer* syringe = offers[1];
    shop->OpenPanel(0);
    step();
    EXPECT_FALSE(offers[2]->gameObject().activeSelf()) << "an offer of an unknown kind is hidden";
    EXPECT_TRUE(log.contains("offer \"Broken\" cannot be delivered"));

    syringe->Buy(); // 30 coins
    step();
    EXPECT_TRUE(errorPanels[2]->activeSelf()) << "ErrorCoins";
    EXPECT_EQ(store.getInt("coins"), 25);
    EXPECT_EQ(store.getInt("syringe"), 0);
    EXPECT_FALSE(store.hasKey("PostBoxCount"));
    offers[2]->Buy();
    EXPECT_EQ(store.getInt("coins"), 25) << "a hidden offer takes nothing";

    pair->Buy(); // 20 coins: 3 of kind 7 and 2 of kind 5
    // Read before any step(), so the payment and both records must be in the store when Buy
    // returns.
    EXPECT_EQ(store.getInt("coins"), 5);
    EXPECT_EQ(store.getText("PostBoxElement_0"), "7/3");
    EXPECT_EQ(store.getText("PostBoxElement_1"), "5/2");
    EXPECT_EQ(store.getInt("ActivePostBoxCount"), 2);
    step();
    EXPECT_TRUE(postBoxButton->activeSelf());

    restart();
    EXPECT_EQ(store.getInt("coins"), 5);
    EXPECT_EQ(store.getInt("PostBoxCount"), 2) << "delivered once, not again at a restart";
    postbox->Open();
    EXPECT_EQ(entries().size(), 2u);
    store.setInt("coins", 30);
    // Taken from offers again, since the restart rebuilt them and the local syringe pointer
    // belongs to the old scene. A balance equal to the price is enough: 30 - 30 = 0.
    offers[1]->Buy();
    EXPECT_EQ(store.getInt("syringe"), 1);
    EXPECT_EQ(store.getInt("coins"), 0);
}

// On the real backend: the frame's one commit holds the payment and the
// delivery together, and a store opened afresh (a restart) sees both.
TEST_F(ShopTest, PaymentAndDeliveryReachStorageInTheSameCommit) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("formicary-shop-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    {
        // Lives in its own block so that it is closed before the file is opened again below.
        engine::SaveStore disk(std::make_unique<engine::SqliteStoreBackend>(dir / "save.db"));
        rt.setStore(&disk);
        disk.setInt("coins", 20);
        load();
        offers[0]->Buy();
        EXPECT_TRUE(disk.hasPendingChanges());
        step(); // the frame's commit
        EXPECT_FALSE(disk.hasPendingChanges());
        // An empty scene replaces the game while disk still exists, so that no scene object using
        // it outlives it.
        scene.registerScene(-1, [](engine::Scene&) {});
        scene.loadNow(-1);
        rt.setStore(&store);
    }
    engine::SaveStore reopened(std::make_unique<engine::SqliteStoreBackend>(dir / "save.db"));
    EXPECT_EQ(reopened.getInt("coins"), 0);
    EXPECT_EQ(reopened.getInt("PostBoxCount"), 2);
    EXPECT_EQ(reopened.getText("PostBoxElement_1"), "5/2");
    fs::remove_all(dir);
}

} // namespace
