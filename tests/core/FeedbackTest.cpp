// What the player sees, hears and feels after an action: floating texts on a
// take and a sale, the hands-full sign, the chips, the camera kick, the
// sound and the rumble of a landed hit, the hurt flash and the target bar's
// trailing fill.
#include "core/Feedback.h"
#include "core/GameplayFixture.h"
#include "core/ToolsController.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/render/mesh_renderer.h"
#include "engine/services/haptics.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "world/ResourcesItem.h"

namespace {

using engine::GameObject;

// A sixteenth of a second is exact in binary, so 16 frames add up to one second without rounding.
constexpr float kDt = 0.0625f;

// No transition leads to Kick, so it is entered only by being played directly. It lasts 0.2 s, and
// a test must look at the state soon after a hit.
engine::AnimatorController cameraController() {
    engine::AnimatorController c;
    c.defaultState = "Move";
    engine::AnimationState move;
    move.name = "Move";
    move.loop = true;
    engine::AnimationState kick;
    kick.name = "Kick";
    kick.length = 0.2f;
    c.states = {move, kick};
    return c;
}

class FeedbackTest : public GameplayFixture {
protected:
    void SetUp() override {
        // Both recorders are in place before load(), so whatever the build or the first frames
        // play is already caught.
        rt.services.audio = &sound;
        rt.services.haptics = &motor;
        extraBuild = [this](engine::Scene& s) {
            camera->addComponent<engine::Animator>(cameraController());
            aimed = target(s, "Clover", "Resources", 50.f);
            aimed->addComponent<engine::MeshRenderer>()->color = {0.2f, 0.7f, 0.1f, 1.f};
            node = aimed->addComponent<ResourcesItem>();
            node->hp = 30.f;
            node->hp_max = 50.f;
            // The node is given a sound of its own, so a test can tell it from hit_grass.
            node->hitSound = "hit_soft";
            axeModel = s.createObject("AxeModel", camera);
            axeModel->addComponent<engine::Animator>(swingController());
            axeModel->addComponent<ToolsController>();
            hotbar = s.createObject("Hotbar")->addComponent<HotbarSlots>();
            hotbar->slot.assign(cells.begin(), cells.end());

            GameObject* canvas = s.createObject("FeedbackCanvas");
            canvas->addComponent<engine::Canvas>();
            auto* stretch = canvas->addComponent<engine::RectTransform>();
            stretch->anchorMin = glm::vec2(0.f);
            stretch->anchorMax = glm::vec2(1.f);
            GameObject* layer = s.createObject("FloatingTexts", canvas);
            auto* layerRect = layer->addComponent<engine::RectTransform>();
            layerRect->anchorMin = glm::vec2(0.f);
            layerRect->anchorMax = glm::vec2(1.f);
            GameObject* floater = s.createObject("FloatingText", layer);
            floater->addComponent<engine::RectTransform>()->sizeDelta = {700.f, 70.f};
            floater->addComponent<engine::Text>();
            floater->setActive(false);
            GameObject* sign = s.createObject("HandsFullSign", canvas);
            sign->addComponent<engine::Text>()->text = "Hands full!";

            GameObject* manager = s.createObject("Feedback");
            feedback = manager->addComponent<Feedback>();
            feedback->floatingRoot = layerRect;
            feedback->floatingText = floater;
            feedback->handsFullSign = sign;
            for (const char* edge : {"FlashTop", "FlashBottom"}) {
                feedback->flashEdges.emplace_back(
                    s.createObject(edge, canvas)->addComponent<engine::Image>());
            }
            feedback->chips = s.createObject("HitChips")->addComponent<engine::ParticleSystem>();
        };
        load();
        HotbarSlots::items = {axeModel};
        tool = putInHand(0, kToolId, 1, 50.f);
        tool->damage = 10.f;
        hotbar->number = 0;
        hotbar->Equip();
        // Taking up the axe may already have been heard, so the record is emptied and the tests
        // count from nothing.
        sound.requests.clear();
    }
    void TearDown() override {
        // The recorders belong to this class and are destroyed before the base fixture. The
        // service pointers are cleared so that nothing the base still tears down can reach them.
        rt.services.audio = nullptr;
        rt.services.haptics = nullptr;
    }

    void aimAt(const std::string& tag, float distance) {
        aimed->setTag(tag);
        aimed->transform().localPosition = {0.f, 0.f, distance + 0.25f};
        physicsWorld.syncTransforms();
        step(1, kDt);
    }
    // Also sends the ordinary target back to 50, so the loose item is the nearest thing on the
    // ray. One frame has passed on return, and the aim has already seen the item.
    engine::GameObject* layLoot(int id, int amount, float distance) {
        engine::GameObject* loose = scene.instantiate(*catalogue[static_cast<std::size_t>(id)]);
        loose->setTag("Loot");
        loose->getComponent<Item>()->amountInStack = amount;
        loose->transform().localPosition = {0.f, 0.f, distance};
        aimed->transform().localPosition = {0.f, 0.f, 50.f};
        physicsWorld.syncTransforms();
        step(1, kDt);
        return loose;
    }
    std::vector<std::string> floatingTexts() const {
        std::vector<std::string> out;
        for (const Feedback::Floater& f : feedback->floaters()) {
            out.push_back(f.object ? f.object->getComponent<engine::Text>()->text : "(gone)");
        }
        return out;
    }
    // Searches from the newest request backwards and returns null if the name was never played.
    // The result points into the record itself, so it must be read before the record is cleared.
    const engine::SilentAudio::Request* last(const std::string& name) const {
        for (auto it = sound.requests.rbegin(); it != sound.requests.rend(); ++it) {
            if (it->name == name) {
                return &*it;
            }
        }
        return nullptr;
    }

    engine::SilentAudio sound;
    engine::RecordingHaptics motor;
    GameObject* aimed = nullptr;
    ResourcesItem* node = nullptr;
    GameObject* axeModel = nullptr;
    HotbarSlots* hotbar = nullptr;
    Feedback* feedback = nullptr;
    Item* tool = nullptr;
};

TEST_F(FeedbackTest, ATakeShowsCountAndNameOverTheItemAndIsHeardThere) {
    catalogue[2]->getComponent<Item>()->name_item = "Fibre";
    GameObject* loose = layLoot(2, 3, 2.f);
    inventory->button_take();
    ASSERT_EQ(loose->parent(), cells[1]);
    EXPECT_EQ(floatingTexts(), std::vector<std::string>{"+3 Fibre"});
    const auto* take = last("take");
    ASSERT_NE(take, nullptr);
    EXPECT_TRUE(take->positioned);
    // The sound belongs where the item lay, at 2 ahead, although by now the item is a child of the
    // hand cell.
    EXPECT_EQ(take->position, glm::vec3(0.f, 0.f, 2.f));
    EXPECT_EQ(sound.count("hands_full"), 0);
    EXPECT_FALSE(feedback->handsFullShown());

    // It rises and fades, then goes.
    const glm::vec2 start = feedback->floaters()[0].from;
    step(12, kDt); // 0.75 s of 1.1
    ASSERT_EQ(feedback->floaters().size(), 1u);
    GameObject* text = feedback->floaters()[0].object.get();
    EXPECT_GT(text->getComponent<engine::RectTransform>()->anchoredPosition.y, start.y + 50.f);
    EXPECT_LT(text->getComponent<engine::Text>()->color.a, 1.f);
    // Together with the 12 frames before, this makes 18 frames or 1.125 s, just over the text's
    // 1.1 s.
    step(6, kDt);
    EXPECT_TRUE(feedback->floaters().empty());
}

TEST_F(FeedbackTest, FullHandsShowTheSignAndSoundItButTakeNothing) {
    // The axe is in cell 0, so these four leave no hand slot free. They are of kind 1 and the loot
    // is of kind 2, so it cannot join a stack either.
    for (int cell = 1; cell < 5; ++cell) {
        putInHand(cell, 1, 1, 0.f);
    }
    inventory->open_slots = 3;
    step(1, kDt);
    GameObject* loose = layLoot(2, 1, 2.f);
    // Emptied after the item is laid and just before the button, so the counts below belong to
    // this one attempt.
    sound.requests.clear();
    inventory->button_take();
    EXPECT_EQ(loose->parent(), nullptr);
    EXPECT_EQ(sound.count("hands_full"), 1);
    EXPECT_EQ(sound.count("take"), 0);
    EXPECT_TRUE(floatingTexts().empty());
    step(1, kDt);
    EXPECT_TRUE(feedback->handsFullShown());
    step(30, kDt); // past the sign's time
    EXPECT_FALSE(feedback->handsFullShown());
}

TEST_F(FeedbackTest, ASaleShowsTheProgressGainedAndIsHeard) {
    // One seed at a price of 3 raises progress by 3, and the text shows the same amount. Setting
    // the hotbar number is enough to choose what is sold; nothing is equipped.
    Item* seed = putInHand(1, 3, 1, 0.f);
    seed->price = 3;
    hotbar->number = 1;
    aimAt("Recycle", 3.f);
    inventory->button_take();
    EXPECT_FLOAT_EQ(player->progress, 3.f);
    EXPECT_EQ(floatingTexts(), std::vector<std::string>{"+3$"});
    EXPECT_EQ(sound.count("sell"), 1);
}

TEST_F(FeedbackTest, EatingAndDrinkingFromTheHotbarSoundApart) {
    struct Case {
        float food, water;
        const char* heard;
    };
    // The first meal gives water as well and is still heard as eating, so any food decides it.
    // Only the one with no food is heard as a drink.
    const Case cases[] = {{20.f, 5.f, "eat"}, {0.f, 15.f, "drink"}};
    for (const Case& c : cases) {
        Item* meal = putInHand(1, 5, 2, 0.f);
        meal->equipmentType = "Food";
        meal->add_food = c.food;
        meal->add_water = c.water;
        sound.requests.clear();
        hotbar->number = 1;
        hotbar->Equip();
        // One of the two in the stack is used up. The exact count of requests below also rules out
        // a second sound for the same act.
        EXPECT_EQ(meal->amountInStack, 1) << c.heard;
        EXPECT_EQ(sound.count(c.heard), 1) << c.heard;
        EXPECT_EQ(sound.requests.size(), 1u) << c.heard;
        // The rest of the stack is destroyed and a frame passed so that cell 1 is free for the
        // next meal.
        scene.destroy(&meal->gameObject());
        step(1, kDt);
    }
}

TEST_F(FeedbackTest, ALandedSwingChipsKicksRumblesAndSoundsTheNode) {
    aimAt("Resources", 3.f);
    aim->button_fight();
    // The swing is heard at the press, while the hit waits four frames, 0.25 s, for the blade to
    // land.
    EXPECT_EQ(sound.count("swing"), 1);
    EXPECT_EQ(sound.count("hit_soft"), 0) << "the blade has not landed";
    step(4, kDt);
    ASSERT_EQ(node->hp, 20.f);
    const auto* hit = last("hit_soft");
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->positioned);
    EXPECT_NEAR(hit->position.z, 3.f, 1e-3f); // the struck face
    EXPECT_EQ(sound.count("hit_grass"), 0);
    const auto& chips = feedback->chips->particles();
    ASSERT_EQ(static_cast<int>(chips.size()), feedback->chipsPerHit);
    // The chips take the colour of the struck mesh, whose green is 0.7.
    EXPECT_NEAR(chips[0].color.g, 0.7f, 1e-6f);
    EXPECT_EQ(camera->getComponent<engine::Animator>()->currentStateName(), "Kick");
    ASSERT_EQ(motor.rumbles.size(), 1u);
    EXPECT_GT(motor.rumbles[0].strength, 0.f);

    // A swing at nothing: no hit sound, chips, kick or rumble.
    aimAt("Resources", 20.f);
    // Chips from the first hit need time to die out. The assertion after it makes sure they have,
    // or the later check for no chips would be meaningless.
    step(10, kDt);
    ASSERT_TRUE(feedback->chips->particles().empty());
    sound.requests.clear();
    aim->button_fight();
    step(8, kDt);
    EXPECT_EQ(sound.count("swing"), 1);
    EXPECT_EQ(sound.count("hit_soft"), 0);
    EXPECT_TRUE(feedback->chips->particles().empty());
    // The count is still the one from the first hit, because the motor's record was not cleared
    // along with the sounds.
    EXPECT_EQ(motor.rumbles.size(), 1u);

    // Felled, it is heard falling.
    aimAt("Resources", 3.f);
    // Health is set directly, so the fall is heard on the next frame without any swing behind it.
    node->hp = 0.f;
    step(1, kDt);
    EXPECT_EQ(sound.count("node_fall"), 1);
}

TEST_F(FeedbackTest, HealthDroppingFlashesTheEdgesWhateverLoweredIt) {
    // A frame with no loss comes first, to show that the starting health itself is not taken for a
    // hurt.
    step(1, kDt);
    EXPECT_EQ(feedback->flashLevel(), 0.f);
    player->hp = 80.f; // a bite
    step(1, kDt);
    EXPECT_GT(feedback->flashEdges[0]->color.a, 0.3f);
    EXPECT_EQ(feedback->flashEdges[1]->color.a, feedback->flashEdges[0]->color.a);
    EXPECT_EQ(sound.count("hurt"), 1);
    EXPECT_EQ(motor.rumbles.size(), 1u);
    step(10, kDt);
    EXPECT_EQ(feedback->flashLevel(), 0.f) << "faded";

    // A slow drain adds up: a tenth a frame is a hurt every ten frames; a
    // heal is none.
    for (int i = 0; i < 25; ++i) {
        player->hp = player->hp - 0.1f;
        step(1, kDt);
    }
    // The bite made one. The drain of 25 times 0.1 is 2.5 in all, which adds two more, near the
    // tenth and twentieth frames, and leaves half a point over. That remainder also absorbs
    // rounding, since 0.1 is not exact in binary.
    EXPECT_EQ(sound.count("hurt"), 3);
    player->hp = 100.f;
    step(1, kDt);
    EXPECT_EQ(sound.count("hurt"), 3);
}

// The fill drops at once from 30/50 = 0.6 to 10/50 = 0.2, while the trail starts at the old share
// and comes down over several frames. It is shown only while it lies above the fill: hidden before
// the loss, and hidden again once it has caught up.
TEST_F(FeedbackTest, TheTargetBarKeepsItsExactFillWithATrailThatEasesDown) {
    aimAt("Resources", 3.f);
    EXPECT_FALSE(aim->ghostFill()->gameObject().activeSelf());
    node->hp = 10.f;
    step(1, kDt);
    EXPECT_FLOAT_EQ(aim->hp_bar_line->fillAmount(), 0.2f);
    const float first = aim->ghostLevel();
    EXPECT_GT(first, 0.2f);
    EXPECT_LT(first, 0.6f);
    EXPECT_TRUE(aim->ghostFill()->gameObject().activeSelf());
    step(1, kDt);
    EXPECT_LT(aim->ghostLevel(), first);
    EXPECT_FLOAT_EQ(aim->hp_bar_line->fillAmount(), 0.2f);
    step(30, kDt);
    EXPECT_FLOAT_EQ(aim->ghostLevel(), 0.2f);
    EXPECT_FALSE(aim->ghostFill()->gameObject().activeSelf());
}

} // namespace
