// The world save's list of loot boxes: written whole with "null" for a box
// gone, read back without the gaps, records of 12 fields read too, and
// damaged records skipped with a log line.
#include "LootFixture.h"

namespace {

// Checks the list of boxes in both directions through map0_loot_objects, the count, and
// map0_loots_N, one record for each place. Tests either drop boxes and restart, or write records
// before load() reads them. Loading leaves out gaps and bad records and stores the shortened list
// at once, so a box's place after a load may differ from its old one.
class LootListTest : public LootFixture {
protected:
    bool logged(const std::string& part) const { return log.contains(part); }
};

TEST_F(LootListTest, AListWithAGoneBoxIsStoredWithNullAndRestoredWithoutIt) {
    load();
    BoxWithLoot* a = drop(0, {1.f, 0.f, 10.f});
    BoxWithLoot* gone = drop(1, {2.f, 0.f, 10.f});
    BoxWithLoot* b = drop(0, {3.f, 0.5f, 10.f});
    b->OpenTime = endIn(2 * kHour);
    b->gameObject().transform().localScale = {1.5f, 1.5f, 1.5f};
    scene.destroy(&gone->gameObject());
    step();
    // The gone box still holds its place, so the count stays 3 and the third box keeps record 2.
    EXPECT_EQ(store.getInt("map0_loot_objects"), 3);
    EXPECT_EQ(text("map0_loots_1"), "null");
    // The fields are template, position, rotation with w last, scale, OpenTime (empty here) and
    // storage number: 1 + 3 + 4 + 3 + 1 + 1 = 13.
    EXPECT_EQ(text("map0_loots_0"), "0|1|0|10|0|0|0|1|1|1|1||" + std::to_string(a->id_box));
    const std::string openTime = b->OpenTime;
    const int idB = b->id_box;

    restart();
    ASSERT_EQ(boxes().size(), 2u);
    // The third box has moved up to place 1, as the gap was not restored.
    EXPECT_EQ(boxes()[1]->OpenTime, openTime);
    EXPECT_EQ(boxes()[1]->id_box, idB);
    EXPECT_EQ(boxes()[1]->gameObject().transform().position(), glm::vec3(3.f, 0.5f, 10.f));
    EXPECT_EQ(boxes()[1]->gameObject().transform().localScale, glm::vec3(1.5f));
    EXPECT_EQ(boxes()[1]->gameObject().tag(), "LootBox");
    EXPECT_EQ(store.getInt("map0_loot_objects"), 2) << "the list renumbered at once";
    EXPECT_TRUE(logged("LOAD Loot"));
    EXPECT_TRUE(logged("SAVE LOOT"));
}

TEST_F(LootListTest, ARecordOfTwelveFieldsKeepsTheTemplatesStorage) {
    store.setInt("map0_loot_objects", 1);
    // With no thirteenth field, id_box stays at the 7 set on the template.
    store.setText("map0_loots_0", "1|0|0|5|0|0|0|1|1|1|1|");
    load();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0]->id_box, 7);
    EXPECT_EQ(boxes()[0]->type_box, 1);
    EXPECT_TRUE(logged("1|0|0|5|0|0|0|1|1|1|1|")) << "each record's text is logged";
}

struct BadRecord {
    // Becomes part of the test's name, so it must be unique and free of spaces and punctuation.
    const char* name;
    const char* record;
};

class BadLootRecord : public LootListTest, public ::testing::WithParamInterface<BadRecord> {};

TEST_P(BadLootRecord, IsSkippedWithALogLineAndTheRestLoads) {
    store.setInt("map0_loot_objects", 3);
    // Good records on both sides show that loading goes on after the bad one. Their storage
    // numbers 3 and 4 are taken, which is what makes the SharedStorage case clash.
    store.setText("map0_loots_0", "0|1|0|5|0|0|0|1|1|1|1||3");
    store.setText("map0_loots_1", GetParam().record);
    store.setText("map0_loots_2", "0|2|0|5|0|0|0|1|1|1|1||4");
    load();
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0]->id_box, 3);
    EXPECT_EQ(boxes()[1]->id_box, 4);
    EXPECT_TRUE(logged("map0_loots_1 record")) << GetParam().record;
    EXPECT_EQ(store.getInt("map0_loot_objects"), 2);
    EXPECT_EQ(scene.findAllWithTag("LootBox").size(), 2u) << "nothing made from the bad one";
}

// The two templates allow indices 0 and 1, so 2 and -1 both fall outside. NoRotation has four
// zeros, which is no valid quaternion, and ExtraFields has 14 fields.
INSTANTIATE_TEST_SUITE_P(
    Records, BadLootRecord,
    ::testing::Values(BadRecord{"Short", "0|1|0|5|0|0"}, BadRecord{"Blank", ""},
                      BadRecord{"Unparseable", "0|x|0|5|0|0|0|1|1|1|1||5"},
                      BadRecord{"OtherCulture", "0|1,5|0|5|0|0|0|1|1|1|1||5"},
                      BadRecord{"TemplateOutside", "2|1|0|5|0|0|0|1|1|1|1||5"},
                      BadRecord{"NegativeTemplate", "-1|1|0|5|0|0|0|1|1|1|1||5"},
                      BadRecord{"NegativeStorage", "0|1|0|5|0|0|0|1|1|1|1||-2"},
                      BadRecord{"SharedStorage", "0|1|0|5|0|0|0|1|1|1|1||3"},
                      BadRecord{"NoRotation", "0|1|0|5|0|0|0|0|1|1|1||5"},
                      BadRecord{"ExtraFields", "0|1|0|5|0|0|0|1|1|1|1||5|9"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
