#include "InventoryFixture.h"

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
    s->colors_sprite = {glm::vec4(0.2f), glm::vec4(0.9f)};
    struct Case {
        int amount;
        float maxHp, hp;
        const char* count;
        bool countBoxFilled;
        bool bar;
        float fill;
    };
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
    const std::string arabic = hand[0]->amountText->text;
    EXPECT_EQ(engine::text::parseInt(arabic), 12);
    ASSERT_TRUE(engine::text::setCulture("en-US"));
    EXPECT_NE(arabic, "12");
}

TEST_F(SlotTest, ColoursComeFromSceneDataAsFlatNumbers) {
    struct Case {
        std::vector<float> data;
        std::size_t colours;
        bool warned;
    };
    const Case cases[] = {
        {{0, 0, 0, 1, 1, 1, 1, 1}, 2, false},
        {{0, 0, 0, 1, 1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1}, 3, false},
        {{0, 0, 0, 1}, 2, true},
        {{0, 0, 0, 1, 1, 1, 1}, 2, true},
    };
    // A visitor that fills one list of numbers, as scene data would.
    class Fill : public engine::FieldVisitor {
    public:
        explicit Fill(std::vector<float> v) : numbers(std::move(v)) {}
        std::vector<float> numbers;
        void field(std::string_view name, std::vector<float>& value) override {
            if (name == "colors_sprite") {
                value = numbers;
            }
        }
        void field(std::string_view, int&) override {}
        void field(std::string_view, float&) override {}
        void field(std::string_view, bool&) override {}
        void field(std::string_view, std::string&) override {}
        void field(std::string_view, glm::vec2&) override {}
        void field(std::string_view, glm::vec3&) override {}
        void field(std::string_view, glm::vec4&) override {}
        void field(std::string_view, std::vector<int>&) override {}
        void field(std::string_view, std::vector<std::string>&) override {}
        void field(std::string_view, engine::Ref<GameObject>&) override {}
        void field(std::string_view, std::vector<engine::Ref<GameObject>>&) override {}

    protected:
        bool readObject(std::string_view, engine::Ref<GameObject>&) override { return false; }
        bool readObjectList(std::string_view, std::vector<engine::Ref<GameObject>>&) override {
            return false;
        }
        void missingComponent(std::string_view, GameObject*) override {}
        int beginList(std::string_view) override { return -1; }
        void enterElement(int) override {}
        void leaveElement() override {}
        void endList() override {}
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.data.size() << " numbers");
        log.clear();
        Slot* s = hand[1];
        s->colors_sprite = {glm::vec4(0.3f), glm::vec4(0.6f)};
        Fill fill(c.data);
        s->fields(fill);
        EXPECT_EQ(s->colors_sprite.size(), c.colours);
        EXPECT_EQ(log.contains("colors_sprite"), c.warned);
        if (c.warned) {
            EXPECT_EQ(s->colors_sprite[1], glm::vec4(0.6f)) << "the defaults stay";
        } else {
            EXPECT_EQ(s->colors_sprite[1], glm::vec4(1.f));
        }
    }
}

TEST_F(SlotTest, ALooseItemThatIsEmptyOrWornOutEndsOnItsFirstFrame) {
    struct Case {
        int amount;
        float maxHp, hp;
        bool ends;
    };
    const Case cases[] = {{0, 0.f, 0.f, true},    {1, 50.f, 0.f, true},  {1, 50.f, -2.f, true},
                          {-3, 50.f, 10.f, true}, {1, 0.f, -5.f, false}, {1, 50.f, 0.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " units, hp " << c.hp << "/" << c.maxHp);
        Item* world = loose(kAxe, c.amount);
        world->max_hp = c.maxHp;
        world->hp = c.hp;
        Item* held = put(hand[2], kAxe, c.amount);
        held->max_hp = c.maxHp;
        held->hp = c.hp;
        engine::Ref<Item> worldRef = world, heldRef = held;
        Item* wood = put(hand[0], kWood, 9); // changed since the last save
        step(2);
        EXPECT_EQ(storedHand() == "1/9 - 4/" + std::to_string(c.amount) + " - -", c.ends)
            << "an item that ends saves the hand slots";
        scene.destroy(&wood->gameObject());
        EXPECT_EQ(!worldRef, c.ends);
        EXPECT_TRUE(heldRef) << "a hidden item in a slot runs no step";
        scene.destroy(&held->gameObject());
        if (worldRef) {
            scene.destroy(&world->gameObject());
        }
        step();
    }
}

TEST_F(SlotTest, ADroppedItemLandsOneUnitBeforeTheCamera) {
    GameObject* eye = scene.find("Camera");
    eye->transform().localPosition = {1.f, 2.f, 3.f};
    eye->transform().setLocalEulerAngles({0.f, 90.f, 0.f}); // facing +X
    Item* i = put(listSlots[0], kStone, 4);
    listSlots[0]->DropItem();
    EXPECT_EQ(i->gameObject().parent(), nullptr);
    EXPECT_TRUE(i->gameObject().activeSelf());
    const glm::vec3 at = i->gameObject().transform().position();
    EXPECT_NEAR(at.x, 2.f, 1e-5f);
    EXPECT_NEAR(at.y, 2.f, 1e-5f);
    EXPECT_NEAR(at.z, 3.f, 1e-5f);
    EXPECT_FALSE(listSlots[0]->slotsItem) << "the slot no longer names it";
    EXPECT_EQ(inv->GetItemAmount(kStone.id), 0);
    listSlots[0]->DropItem(); // empty: nothing happens
    EXPECT_EQ(i->amountInStack, 4);
}

} // namespace
