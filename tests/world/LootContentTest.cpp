// The shipped loot boxes, put together from the game's data by a real
// headless session: the templates the world save re-creates, what they can
// hold, the popup's and the panel's controls, and a box dropped, paid for,
// opened and emptied through the buttons themselves.
#include "core/PlayerInformation.h"
#include "core/SaveSystem.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/store/save_store.h"
#include "engine/text/text.h"
#include "inventory/Inventory.h"
#include "inventory/Item.h"
#include "support/ShippedGame.h"
#include "world/BoxController.h"
#include "world/BoxWithLoot.h"
#include "world/LootBox.h"

namespace {

// Starts a headless session of the shipped game for each test and works on its singletons, which
// are ready once open() has run. The first test only reads the box templates and the panel,
// checking that their lists and sizes agree. The second plays a box through from drop to empty,
// clicking the real buttons and running frames where the next control has to appear first.
class LootContentTest : public ShippedGameTest {
protected:
    // GoogleTest skips the test body after a fatal failure here, so no test runs without a
    // session.
    void SetUp() override {
        ShippedGameTest::SetUp();
        open(false, "en-US");
        ASSERT_TRUE(session);
    }
    engine::GameObject* find(const std::string& name) {
        return ShippedGameTest::find(name, {"LootCanvas", "Canvas"});
    }
    // A hidden button is a failure, not a click, so a test can't take a path closed to the player.
    // The ASSERT leaves only this function; the calling test goes on.
    void click(const std::string& button) {
        engine::GameObject* o = find(button);
        ASSERT_TRUE(o && o->activeInHierarchy()) << button << " is not shown";
        o->getComponent<engine::Button>()->click();
    }
};

TEST_F(LootContentTest, TheTemplatesAreModelledChestsThatHoldKindsOfTheCatalogue) {
    SaveSystem* save = SaveSystem::instance.get();
    BoxController* panel = BoxController::instance.get();
    ASSERT_TRUE(save && panel && LootBox::instance);
    ASSERT_EQ(save->lootsPrefabs.size(), 2u);
    EXPECT_EQ(save->lootsPrefabs[0]->name(), "LootBoxSeedPod") << "the box ant's drop";
    for (std::size_t t = 0; t < save->lootsPrefabs.size(); ++t) {
        const engine::GameObject& prefab = *save->lootsPrefabs[t];
        SCOPED_TRACE(prefab.name());
        EXPECT_EQ(prefab.tag(), "LootBox");
        EXPECT_TRUE(prefab.getComponent<engine::BoxCollider>());
        const BoxWithLoot* box = prefab.getComponent<BoxWithLoot>();
        ASSERT_TRUE(box);
        // A stored box names its template by its place in this list, so type_box must equal the
        // index.
        EXPECT_EQ(box->type_box, static_cast<int>(t));
        EXPECT_EQ(box->OpenTime, "");
        EXPECT_GE(box->countLootinBox, 1);
        // Each pick needs a panel slot of its own.
        EXPECT_LE(box->countLootinBox, panel->LootSlots());
        ASSERT_FALSE(box->loots.empty());
        for (const auto& loot : box->loots) {
            ASSERT_TRUE(loot);
            // The pointers are compared: looking up the itemID must give this very item, or saved
            // contents would come back as another kind.
            EXPECT_EQ(SaveSystem::CatalogueItem(loot->itemID), loot.get()) << loot->name_item;
        }
        int parts = 0;
        // Stays true only while each mesh met is a "box", so one other shape among the direct
        // children is enough.
        bool onlyBoxes = true;
        for (int k = 0; k < prefab.childCount(); ++k) {
            if (const auto* mesh = prefab.child(k)->getComponent<engine::MeshRenderer>()) {
                ++parts;
                onlyBoxes = onlyBoxes && mesh->mesh == "box";
            }
        }
        EXPECT_GE(parts, 3);
        EXPECT_FALSE(onlyBoxes) << "a pod or a nut, not a crate";
    }
    // The panel as the loot boxes need it.
    EXPECT_EQ(panel->Slots.size(), 20u);
    // The first cover stands for five slots and each further one for a single slot: two covers
    // need 2 + 4 = 6. The floor of 5 holds even with no covers, where the sum gives 4.
    EXPECT_GE(panel->VideoSlots.size(),
              std::max<std::size_t>(5, panel->backgroundVidoSlots.size() + 4));
    EXPECT_EQ(panel->CloseSlots.size(), panel->backgroundCloseSlots.size());
    for (const auto& cover : panel->backgroundVidoSlots) {
        EXPECT_GE(cover->childCount(), cover == panel->backgroundVidoSlots[0] ? 1 : 5);
    }
    for (const auto& cover : panel->backgroundCloseSlots) {
        EXPECT_GE(cover->childCount(), 4);
    }
    // Asking for more than three bindings keeps a panel without buttons from passing.
    EXPECT_GT(checkButtonBindings(*find("LootPopup")), 3);
    EXPECT_GT(checkButtonBindings(*find("BoxPanel")), 3);
}

TEST_F(LootContentTest, ADroppedBoxIsPaidForOpenedAndEmptiedThroughItsButtons) {
    SaveSystem* save = SaveSystem::instance.get();
    LootBox* popup = LootBox::instance.get();
    ASSERT_TRUE(save && popup && PlayerInformation::instance);
    // Dropped in the crosshair, 2.5 units ahead: the aim offers its popup.
    const engine::Camera* eye = rt().scene.findComponent<engine::Camera>();
    ASSERT_TRUE(eye);
    const glm::vec3 at = eye->transform().position() + 2.5f * eye->transform().forward() -
                         glm::vec3(0.f, 0.26f, 0.f);
    engine::GameObject* o =
        rt().scene.instantiate(*save->lootsPrefabs[0], at, glm::quat(1.f, 0.f, 0.f, 0.f));
    BoxWithLoot* box = o->getComponent<BoxWithLoot>();
    // A copy needs its own storage number, or its contents would mix with those of another box.
    box->id_box = BoxController::GetIDLootBox();
    // Added last, which the checks on back() and on the last record below rely on.
    save->lootElements.emplace_back(o);
    frames(2);
    // The test never sets popup->box; the aim has to find the box by itself.
    ASSERT_EQ(popup->box.get(), box);
    click("LootOpenButton");
    EXPECT_FALSE(box->OpenTime.empty());
    frames(1);
    // 20 coins a whole hour left and 20 more: four hours at once, three a second later.
    EXPECT_TRUE(popup->price == 100 || popup->price == 80) << popup->price;
    EXPECT_EQ(find("LootPrice")->getComponent<engine::Text>()->text, std::to_string(popup->price));
    // Set from the price shown, so that five coins remain whichever of the two prices holds.
    PlayerInformation::instance->coins = popup->price + 5;
    click("LootPayButton");
    EXPECT_EQ(PlayerInformation::instance->coins, 5);
    // The pay button gives way to the take button only in a frame, and click refuses a hidden one.
    frames(1);
    click("LootTakeButton");
    EXPECT_TRUE(find("BoxPanel")->activeInHierarchy());
    EXPECT_FALSE(find("EquipmentPanel")->activeInHierarchy());
    click("BoxTakeAll");
    frames(1);
    EXPECT_FALSE(find("BoxPanel")->activeSelf());
    // The list keeps its length and the entry turns null, so the record at size - 1 is still this
    // box's.
    EXPECT_EQ(save->lootElements.back().get(), nullptr) << "the emptied box is gone";
    EXPECT_EQ(rt().store()->getText(
                  SaveSystem::LootObjectKey(static_cast<int>(save->lootElements.size()) - 1)),
              "null");
    // Counts filled cells, not amounts, so the five picks must lie in five cells.
    int held = 0;
    for (const auto& s : Inventory::instance->alwaysOpenSlots) {
        held += s && s->slotsItem ? 1 : 0;
    }
    EXPECT_EQ(held, 5) << "the seed pod's five picks";
}

} // namespace
