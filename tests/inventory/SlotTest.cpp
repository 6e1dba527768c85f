/*
 * Checks what a slot shows for its contents, how scene data fills slot and hotbar fields, when an
 * empty or worn-out item ends, and where a dropped item comes to rest. Most tests are tables that
 * share one scene: a case places its items, refreshes or steps, compares, then destroys what it
 * made and steps again so that the next case finds empty slots. The culture is shared beyond a
 * single test, so the test that changes it also sets it back.
 */
#include "InventoryFixture.h"

#include "app/GameScripts.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"

namespace {

class SlotTest : public InventoryFixture {
protected:
    void SetUp() override {
        build();
        step();
    }
};

TEST_F(SlotTest, TheLookFollowsWhatTheSlotHolds) {
    Slot* s = hand[0];
    // Index 0 is the colour of an empty slot and index 1 that of a filled one. Two clearly
    // different greys let the checks tell them apart.
    s->colors_sprite = {glm::vec4(0.2f), glm::vec4(0.9f)};
    struct Case {
        int amount;
        float maxHp, hp;
        const char* count;
        bool countBoxFilled;
        bool bar;
        float fill;
    };
    // The count appears from two units on, so a single piece shows no number. The bar depends on
    // max_hp alone: 25 of 50 fills it to 0.5, and 0 of 50 still shows a bar, only an empty one.
    const Case cases[] = {
        {1, 0.f, 0.f, "", false, false, 0.f},   {2, 0.f, 0.f, "2", true, false, 0.f},
        {64, 0.f, 0.f, "64", true, false, 0.f}, {1, 50.f, 25.f, "", false, true, 0.5f},
        {1, 50.f, 0.f, "", false, true, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " units, hp " << c.hp << "/" << c.maxHp);
        Item* i = put(s, kWood, c.amount);
        i->max_hp = c.maxHp;
        i->hp = c.hp;
        // The hp values were set after the item was placed, so the slot has to look again before
        // its bar can be checked.
        s->CheckForItem();
        EXPECT_EQ(s->slotsItem.get(), i);
        EXPECT_EQ(s->icon->sprite, "icon_1");
        EXPECT_EQ(s->type->sprite, "back_1");
        EXPECT_EQ(s->icon->color, glm::vec4(0.9f));
        EXPECT_EQ(s->type->color, glm::vec4(0.9f));
        EXPECT_EQ(s->amountText->text, c.count);
        EXPECT_EQ(s->amountTextBox->color, c.countBoxFilled ? glm::vec4(0.9f) : glm::vec4(0.2f));
        EXPECT_EQ(s->hp_bar->activeSelf(), c.bar);
        if (c.bar) {
            EXPECT_FLOAT_EQ(s->hp->value(), c.fill);
        }
        scene.destroy(&i->gameObject());
        step(); // the inventory refreshes every slot once the stack is gone
        EXPECT_FALSE(s->slotsItem);
        EXPECT_EQ(s->icon->sprite, "slot_empty");
        EXPECT_EQ(s->type->sprite, "slot_back");
        EXPECT_EQ(s->icon->color, glm::vec4(0.2f));
        EXPECT_EQ(s->amountTextBox->color, glm::vec4(0.2f));
        EXPECT_EQ(s->amountText->text, "");
        EXPECT_FALSE(s->hp_bar->activeSelf());
    }
}

TEST_F(SlotTest, CountsUseTheCulturesDigits) {
    put(hand[0], kWood, 12);
    ASSERT_TRUE(engine::text::setCulture("ar-EG"));
    hand[0]->CheckForItem();
    // Copied while the culture is active, because the slot's text may change later. The digits
    // must parse back to 12 here and yet differ from the plain "12" below.
    const std::string arabic = hand[0]->amountText->text;
    EXPECT_EQ(engine::text::parseInt(arabic), 12);
    // Set back before the test ends, since other tests compare counts with plain digits such as
    // "64".
    ASSERT_TRUE(engine::text::setCulture("en-US"));
    EXPECT_NE(arabic, "12");
}

TEST_F(SlotTest, SceneDataGivesColoursAsFlatNumbersAndKeysByName) {
    // The scene data names its components by type, so the types have to be registered before the
    // scene is built.
    registerGameScripts(engine::ComponentRegistry::global());
    // Colours come as one flat list, four numbers each: 8 numbers make two colours and 12 make
    // three. Four numbers give just one colour and seven do not divide by four, so both lists are
    // refused and the defaults stay.
    const char* json = R"({ "objects": [
      { "name": "Two", "components": [ { "type": "Slot",
          "colors_sprite": [0, 0, 0, 1, 1, 1, 1, 1] } ] },
      { "name": "Three", "components": [ { "type": "Slot",
          "colors_sprite": [0, 0, 0, 1, 1, 1, 1, 1, 0.5, 0.5, 0.5, 1] } ] },
      { "name": "One", "components": [ { "type": "Slot", "colors_sprite": [0, 0, 0, 1] } ] },
      { "name": "Ragged", "components": [ { "type": "Slot",
          "colors_sprite": [0, 0, 0, 1, 1, 1, 1] } ] },
      { "name": "Hotbar", "components": [ { "type": "HotbarSlots",
          "key": "Q", "key2": "F3", "key3": "Nonsense" } ] }
    ] })";
    std::string error;
    auto doc = engine::SceneDocument::parse(json, error);
    ASSERT_TRUE(doc) << error;
    // Cleared after parsing so that the counts below cover the loading alone.
    log.clear();
    scene.registerScene(7, engine::sceneBuilder(doc));
    scene.loadNow(7);
    struct Case {
        const char* name;
        std::size_t colours;
        glm::vec4 filled;
    };
    // Read from a fresh slot, so the test follows the default if it is ever changed.
    const glm::vec4 defaultFilled = Slot().colors_sprite[1];
    const Case cases[] = {{"Two", 2, glm::vec4(1.f)},
                          {"Three", 3, glm::vec4(1.f)},
                          {"One", 2, defaultFilled},
                          {"Ragged", 2, defaultFilled}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Slot* s = scene.find(c.name)->getComponent<Slot>();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->colors_sprite.size(), c.colours);
        EXPECT_EQ(s->colors_sprite[1], c.filled);
    }
    // One report each for "One" and "Ragged".
    EXPECT_EQ(log.count("colors_sprite needs at least two rgba colours"), 2);
    EXPECT_EQ(log.count("scene:"), 0) << "no slot field clashes with the component's \"type\"";
    const HotbarSlots* h = scene.find("Hotbar")->getComponent<HotbarSlots>();
    EXPECT_EQ(h->key, engine::Key::Q);
    EXPECT_EQ(h->key2, engine::Key::F3);
    EXPECT_EQ(h->key3, engine::Key::Digit3) << "an unknown name keeps the default";
    EXPECT_TRUE(log.contains("unknown key \"Nonsense\""));
}

TEST_F(SlotTest, ALooseItemThatIsEmptyOrWornOutEndsOnItsFirstFrame) {
    struct Case {
        int amount;
        float maxHp, hp;
        bool ends;
    };
    // An item ends at zero units or fewer, or when it has a max_hp and its hp is down to 0 or
    // below. Without a max_hp the hp does not matter, so the row with hp -5 survives. The row with
    // -3 units comes just before the two that must not save, so a string it left in the store
    // cannot be mistaken for theirs.
    const Case cases[] = {{0, 0.f, 0.f, true},    {1, 50.f, 0.f, true},  {1, 50.f, -2.f, true},
                          {-3, 50.f, 10.f, true}, {1, 0.f, -5.f, false}, {1, 50.f, 0.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " units, hp " << c.hp << "/" << c.maxHp);
        Item* world = loose(kAxe, c.amount);
        world->max_hp = c.maxHp;
        world->hp = c.hp;
        // The same values go into a slot, to show that being hidden and not being healthy is what
        // keeps an item.
        Item* held = put(hand[2], kAxe, c.amount);
        held->max_hp = c.maxHp;
        held->hp = c.hp;
        engine::Ref<Item> worldRef = world, heldRef = held;
        Item* wood = put(hand[0], kWood, 9); // changed since the last save
        step(2);
        // The fresh stack of 9 reaches the store only through a new save. For the first row, which
        // ends, the store must read "1/9 - 4/0 - -".
        EXPECT_EQ(storedHand() == "1/9 - 4/" + std::to_string(c.amount) + " - -", c.ends)
            << "an item that ends saves the hand slots";
        scene.destroy(&wood->gameObject());
        EXPECT_EQ(!worldRef, c.ends);
        EXPECT_TRUE(heldRef) << "a hidden item in a slot runs no step";
        scene.destroy(&held->gameObject());
        // The world item may be gone already, so its raw pointer is used only while the reference
        // still holds.
        if (worldRef) {
            scene.destroy(&world->gameObject());
        }
        step();
    }
}

// A thrown item falls onto the solid ground below the point one unit ahead
// of the eye, whichever way the eye looks; water and other triggers do not
// hold it up, and over nothing it stays where it was let go.
TEST_F(SlotTest, ADroppedItemFallsToTheGroundBelowThePointAheadOfTheCamera) {
    GameObject* ground = scene.createObject("Ground");
    ground->transform().localPosition = {0.f, -0.5f, 0.f}; // top face at y 0
    ground->addComponent<engine::BoxCollider>()->size = {40.f, 1.f, 40.f};
    GameObject* water = scene.createObject("Water");
    water->transform().localPosition = {0.f, 0.5f, 0.f};
    auto* surface = water->addComponent<engine::BoxCollider>();
    // The water fills heights 0.4 to 0.6, between most of the drop points and the ground, so an
    // item caught by it would stop well above 0.
    surface->size = {40.f, 0.2f, 40.f};
    surface->isTrigger = true;
    GameObject* eye = scene.find("Camera");
    struct Case {
        const char* what;
        glm::vec3 eye;
        glm::vec3 euler;
        bool groundThere;
        glm::vec3 landsAt;
    };
    // From (1, 2, 3) facing +X the point ahead is (2, 2, 3), which falls to y 0. Looking down 60
    // degrees from y 0.5, the point is at z 0.5 and y 0.5 - 0.87, below the ground's top, yet the
    // item must rest on top. The ground ends at x 20, so at x 101 nothing is below and y stays 2.
    const Case cases[] = {
        {"looking level, facing +X", {1.f, 2.f, 3.f}, {0.f, 90.f, 0.f}, true, {2.f, 0.f, 3.f}},
        {"looking up", {0.f, 2.f, 0.f}, {-90.f, 0.f, 0.f}, true, {0.f, 0.f, 0.f}},
        // One unit ahead is under the ground: the ground above it still holds it.
        {"looking down into the ground",
         {0.f, 0.5f, 0.f},
         {60.f, 0.f, 0.f},
         true,
         {0.f, 0.f, 0.5f}},
        {"over nothing", {100.f, 2.f, 0.f}, {0.f, 90.f, 0.f}, false, {101.f, 2.f, 0.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eye->transform().localPosition = c.eye;
        eye->transform().setLocalEulerAngles(c.euler);
        // Also the first sync after the ground and water were made, so without it the first drop
        // would find nothing below.
        physicsWorld.syncTransforms();
        Item* i = put(listSlots[0], kStone, 4);
        listSlots[0]->DropItem();
        EXPECT_EQ(i->gameObject().parent(), nullptr);
        EXPECT_TRUE(i->gameObject().activeSelf());
        const glm::vec3 at = i->gameObject().transform().position();
        EXPECT_NEAR(at.x, c.landsAt.x, 1e-3f);
        EXPECT_NEAR(at.y, c.landsAt.y, 1e-3f);
        EXPECT_NEAR(at.z, c.landsAt.z, 1e-3f);
        // Cleared within the drop itself, before a frame has passed, and the item is no longer
        // counted either.
        EXPECT_FALSE(listSlots[0]->slotsItem) << "the slot no longer names it";
        EXPECT_EQ(inv->GetItemAmount(kStone.id), 0);
        listSlots[0]->DropItem(); // empty: nothing happens
        EXPECT_EQ(i->amountInStack, 4);
        scene.destroy(&i->gameObject());
        step();
    }
}

} // namespace
