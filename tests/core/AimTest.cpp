// The aim ray and what the display offers, the action button, the tool hit at
// the moment the swing lands, and the door roll with its door.
#include "core/DoorSystem.h"
#include "core/GameplayFixture.h"
#include "core/ToolsController.h"
#include "engine/animation/animator.h"
#include "engine/store/save_store.h"
#include "world/BoxController.h"
#include "world/BoxWithLoot.h"
#include "world/EnemyController.h"
#include "world/LootBox.h"
#include "world/ResourcesItem.h"

namespace {

using engine::GameObject;

// A hinge that turns a quarter round while "open" is true.
engine::AnimatorController doorController() {
    // Closed holds a single zero key, so entering it puts the hinge back at rest. Open takes half
    // a second to reach -90 degrees about y, which is why a test must let at least that long pass
    // before it measures the hinge.
    engine::AnimatorController c;
    c.defaultState = "Closed";
    c.boolParameters = {{"open", false}};
    engine::AnimationState closed;
    closed.name = "Closed";
    closed.motion.rotationKeys = {{0.f, glm::vec3(0.f)}};
    engine::AnimationState open;
    open.name = "Open";
    open.length = 0.5f;
    open.motion.rotationKeys = {{0.f, glm::vec3(0.f)}, {0.5f, glm::vec3(0.f, -90.f, 0.f)}};
    c.states = {closed, open};
    engine::AnimationTransition opening;
    opening.from = "Closed";
    opening.to = "Open";
    opening.conditions = {{"open", "true", 0.f}};
    engine::AnimationTransition closing;
    closing.from = "Open";
    closing.to = "Closed";
    closing.conditions = {{"open", "false", 0.f}};
    c.transitions = {opening, closing};
    return c;
}

class AimTest : public GameplayFixture {
protected:
    static constexpr float kDt = 0.0625f; // exact in binary, so times add up exactly

    // The builder is assigned before load() because the scene is built there, and the pointers it
    // fills are used straight afterwards. Hit points of 30 out of 50 give the 0.6 bar share that a
    // test reads. The hotbar works on the same cells that putInHand fills, so cell 0 and hotbar
    // number 0 are the same slot.
    void SetUp() override {
        extraBuild = [this](engine::Scene& s) {
            aimed = target(s, "Target", "Untagged", 50.f);
            node = aimed->addComponent<ResourcesItem>();
            node->hp = 30.f;
            node->hp_max = 50.f;

            axeModel = s.createObject("AxeModel", camera);
            axeModel->addComponent<engine::Animator>(swingController());
            axeModel->addComponent<ToolsController>();
            hotbar = s.createObject("Hotbar")->addComponent<HotbarSlots>();
            hotbar->slot.assign(cells.begin(), cells.end());

            hinge = s.createObject("DoorHinge");
            hinge->transform().localPosition = {50.f, 0.f, 0.f}; // out of the aim until moved
            hinge->addComponent<engine::Animator>(doorController());
            door = hinge->addComponent<DoorSystem>();
            panel = s.createObject("DoorPanel", hinge);
            panel->setTag("Door");
            panel->addComponent<engine::BoxCollider>()->size = {1.f, 2.f, 0.1f};

            // Out of the aim until moved in front of the camera.
            enemyBody = target(s, "Ant", "Enemy", 50.f);
            enemyBody->transform().localPosition.x = 50.f;
            enemy = enemyBody->addComponent<EnemyController>();
            boxBody = target(s, "Box", "LootBox", 50.f);
            boxBody->transform().localPosition.x = -50.f;
            box = boxBody->addComponent<BoxWithLoot>();
            popup = s.createObject("Popup")->addComponent<LootBox>(); // reached as the instance
        };
        load();
        // The model list can be set only now, since axeModel comes out of the build. Equip then
        // has to find both the item in cell 0 and its model.
        HotbarSlots::items = {axeModel};
        tool = putInHand(0, kToolId, 1, 50.f);
        tool->damage = 10.f;
        hotbar->number = 0;
        hotbar->Equip(); // taken up as the hotbar does it
        // A fatal failure in SetUp skips the test body, so no test goes on to swing with an empty
        // hand or with the wrong animator.
        ASSERT_EQ(player->selectHotbar.get(), tool);
        ASSERT_EQ(player->Equipment_Anim.get(), axeModel->getComponent<engine::Animator>());
    }

    // The distance is to the target's near face, not its centre: a distance of 3 puts the centre
    // at 3.25. The physics world is synced after the move and before the step, so that the frame's
    // ray meets the target where it now stands. The step is part of the helper, so one frame of
    // kDt has already passed when it returns.
    void aimAt(const std::string& tag, float distance) {
        aimed->setTag(tag);
        aimed->transform().localPosition = {0.f, 0.f, distance + 0.25f};
        physicsWorld.syncTransforms();
        step(1, kDt);
    }
    // A loose item of kind 2 lying `distance` ahead, seen from the next frame.
    engine::GameObject* layLoot(float distance) {
        engine::GameObject* loose = scene.instantiate(*catalogue[2]);
        loose->setTag("Loot");
        loose->transform().localPosition = {0.f, 0.f, distance};
        physicsWorld.syncTransforms();
        step(1, kDt);
        return loose;
    }
    // The ordinary target is pushed back to 50 so that it cannot stand in front of the door. The
    // hinge is what moves; the tagged panel follows as its child.
    void aimAtDoor(float distance) {
        aimed->transform().localPosition = {0.f, 0.f, 50.f};
        hinge->transform().localPosition = {0.f, 0.f, distance};
        physicsWorld.syncTransforms();
        step(1, kDt);
    }

    // Moves one of the aim's targets `distance` ahead and the rest aside.
    void aimAtOnly(GameObject* o, float distance) {
        for (GameObject* other : {aimed, enemyBody, boxBody}) {
            other->transform().localPosition = {other == o ? 0.f : 50.f, 0.f, 50.f};
        }
        o->transform().localPosition = {0.f, 0.f, distance};
        physicsWorld.syncTransforms();
        step(1, kDt);
    }

    GameObject* aimed = nullptr;
    ResourcesItem* node = nullptr;
    GameObject* enemyBody = nullptr;
    EnemyController* enemy = nullptr;
    GameObject* boxBody = nullptr;
    BoxWithLoot* box = nullptr;
    LootBox* popup = nullptr;
    GameObject* axeModel = nullptr;
    HotbarSlots* hotbar = nullptr;
    GameObject* hinge = nullptr;
    GameObject* panel = nullptr;
    DoorSystem* door = nullptr;
    Item* tool = nullptr;
};

TEST_F(AimTest, TagAndReachDecideWhatTheDisplayOffers) {
    // The flags after the distance are the state expected one frame after aiming. The last one,
    // keepsRoll, tells whether a door roll that is already pending survives that frame.
    struct Case {
        const char* tag;
        float distance;
        bool tap, fight, aimShown, butTake, bar, take, keepsRoll;
    };
    // The Loot rows bracket the aim's reach: 5.9 is offered and 6.1 is not. The Untagged row is
    // well within reach at 2 and still offers nothing, so distance alone is not enough.
    const Case cases[] = {
        {"Loot", 5.9f, true, false, true, true, false, true, true},
        {"Loot", 6.1f, false, false, false, false, false, false, false},
        {"Resources", 5.9f, false, true, true, false, true, false, true},
        {"Resources", 6.5f, false, false, false, false, false, false, false},
        {"Recycle", 4.f, true, false, true, false, false, true, true},
        {"Untagged", 2.f, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " at " << c.distance);
        aimAt("Untagged", 50.f);  // everything hidden between cases
        // This has to come after the reset above, because aiming at nothing clears Action and the
        // flag would be gone before the case began.
        inventory->Action = true; // as after a take action on a door
        aimAt(c.tag, c.distance);
        EXPECT_EQ(shown(aim->buttonTap), c.tap);
        EXPECT_EQ(shown(aim->buttonFight), c.fight);
        EXPECT_EQ(shown(aim->buttonAim), c.aimShown);
        EXPECT_EQ(shown(aim->but_take), c.butTake);
        EXPECT_EQ(shown(aim->hp_bar), c.bar);
        EXPECT_EQ(aim->take, c.take);
        EXPECT_EQ(inventory->Action, c.keepsRoll) << "a pending door roll";
        step(1, kDt);
        EXPECT_EQ(shown(aim->icon_take), c.take) << "the icon follows the last frame's take";
        EXPECT_EQ(shown(aim->icon_attack), !c.take);
    }
}

// The fill is hp over hp_max: 30 of 50 gives 0.6, and 5 of 50 gives 0.1 on the next frame without
// aiming anew. Moving on to loot switches taking on but leaves the bar and the fight button as the
// node left them.
TEST_F(AimTest, HealthBarShowsTheNodesShareAndStaysWhenTheAimMovesToLoot) {
    aimAt("Resources", 3.f);
    EXPECT_FLOAT_EQ(aim->hp_bar_line->fillAmount(), 0.6f);
    node->hp = 5.f;
    step(1, kDt);
    EXPECT_FLOAT_EQ(aim->hp_bar_line->fillAmount(), 0.1f);
    aimAt("Loot", 3.f);
    EXPECT_TRUE(shown(aim->hp_bar)) << "only aiming at nothing hides the bar";
    EXPECT_TRUE(shown(aim->buttonFight));
    EXPECT_TRUE(aim->take);
}

// 6.5 lies past the aim's reach but inside the tool's, so the hit cannot depend on what the
// display offers. Three frames make 0.1875 s and the fourth reaches 0.25 s, when the blade lands:
// the node loses the tool's damage of 10 and the tool loses one hit point.
TEST_F(AimTest, SwingHitsWhenTheBladeLandsNotWhenTheButtonIsPressed) {
    aimAt("Resources", 6.5f); // beyond the aim, within the tool's reach
    EXPECT_FALSE(shown(aim->hp_bar));
    aim->button_fight();
    step(3, kDt);
    EXPECT_EQ(node->hp, 30.f) << "the blade has not landed yet";
    EXPECT_EQ(tool->hp, 50.f);
    step(1, kDt); // 0.25 s into the swing
    EXPECT_EQ(node->hp, 20.f);
    EXPECT_EQ(tool->hp, 49.f);
    step(12, kDt); // the swing ends; no second hit
    EXPECT_EQ(node->hp, 20.f);
    EXPECT_EQ(tool->hp, 49.f);

    aimAt("Resources", 7.5f); // out of the tool's reach
    aim->button_fight();
    // Eight frames are 0.5 s, well past the 0.25 s at which a hit would have landed, so unchanged
    // values mean a miss and not a swing still under way.
    step(8, kDt);
    EXPECT_EQ(node->hp, 20.f);
    EXPECT_EQ(tool->hp, 49.f) << "a swing at nothing does not wear the tool";
}

TEST_F(AimTest, ActionButtonTakesWhileTakingIsOfferedInsteadOfSwinging) {
    aimAt("Loot", 3.f);
    // The loose item lies at 2, in front of the target at 3, so the ray meets the item first. Cell
    // 0 holds the axe, which makes cells[1] the first free slot.
    engine::GameObject* loose = layLoot(2.f);
    aim->button_fight();
    EXPECT_EQ(loose->parent(), cells[1]) << "taken into the first free hand slot";
    step(8, kDt);
    EXPECT_EQ(node->hp, 30.f) << "no swing";
}

TEST_F(AimTest, TheActionKeyDoesWhatTheActionButtonDoes) {
    // The key-up is queued but not stepped, so it is delivered with the caller's next frame.
    // Without it the key would still be down at the second call, and that would not be a new
    // press.
    auto pressF = [&] {
        scripted.next(engine::InputEvent::keyDown(engine::Key::F));
        step(1, kDt);
        scripted.next(engine::InputEvent::keyUp(engine::Key::F));
    };
    aimAt("Resources", 3.f);
    pressF();
    step(4, kDt);
    EXPECT_EQ(node->hp, 20.f) << "a swing";
    aimAt("Loot", 3.f);
    engine::GameObject* loose = layLoot(2.f);
    pressF();
    EXPECT_EQ(loose->parent(), cells[1]) << "a take";
}

// The button is pressed while the model, and the animator on it, is inactive. The ten frames after
// it returns make 0.625 s, enough for a swing left waiting to start and land at 0.25 s; unchanged
// hit points show that none was kept.
TEST_F(AimTest, AHiddenToolDoesNotKeepASwingForLater) {
    axeModel->setActive(false); // an empty hand slot chosen after the axe
    aimAt("Resources", 3.f);
    aim->button_fight();
    step(2, kDt);
    axeModel->setActive(true); // the axe taken up again
    step(10, kDt);
    EXPECT_EQ(node->hp, 30.f);
    EXPECT_EQ(tool->hp, 50.f);
}

TEST_F(AimTest, ToolWornOutInTheHandBreaksAndLeavesTheSavedHandSlots) {
    // One hit point is left, so the first landed hit uses the tool up. It is saved beforehand
    // because the test needs an existing record to see removed; 4/1/1 is the item's kind, its
    // amount and its hit points.
    tool->hp = 1.f;
    save->SaveInventory();
    ASSERT_EQ(store.getText("handSlots_0"), "4/1/1");
    aimAt("Resources", 3.f);
    aim->button_fight();
    step(4, kDt);
    EXPECT_EQ(node->hp, 20.f);
    EXPECT_FALSE(store.hasKey("handSlots_0"));
    EXPECT_FALSE(axeModel->activeSelf());
    // The saved slot and the model change in the frame of the hit, but the item itself is looked
    // for one frame later. By then the cell is down to its fixed children and the player's
    // reference to the tool reads as empty.
    step(1, kDt);
    EXPECT_EQ(cells[0]->childCount(), Slot::kFixedChildren);
    EXPECT_FALSE(player->selectHotbar);
}

TEST_F(AimTest, AnEnemyShowsItsHitPointsOutOfAHundredAndALootBoxBecomesThePopupsBox) {
    ASSERT_EQ(aim->lootBox.get(), nullptr) << "the popup is found as the instance";
    // The enemy bar uses a fixed full value of 100, so 40 hit points fill 0.4 of it.
    enemy->hp = 40.f;
    aimAtOnly(enemyBody, 3.f);
    EXPECT_FLOAT_EQ(aim->hp_bar_line->fillAmount(), 0.4f);
    EXPECT_TRUE(shown(aim->buttonFight));
    EXPECT_TRUE(shown(aim->buttonAim));
    EXPECT_TRUE(shown(aim->hp_bar));
    EXPECT_FALSE(shown(aim->but_take));
    EXPECT_FALSE(aim->take);

    aimAtOnly(boxBody, 3.f);
    EXPECT_EQ(popup->box.get(), box);
    EXPECT_FALSE(shown(aim->buttonAim));
    EXPECT_FALSE(aim->take);
    EXPECT_TRUE(shown(aim->hp_bar)) << "only aiming at nothing hides the bar";
    BoxWithLoot* other = scene.createObject("OtherBox")->addComponent<BoxWithLoot>();
    // The ray still rests on the first box while the popup is given another. The next frame must
    // leave that choice alone, so the aim fills the link only when it is empty.
    popup->box = other;
    step(1, kDt);
    EXPECT_EQ(popup->box.get(), other) << "a box already chosen is kept";

    struct Away {
        const char* what;
        // Null stands for aiming at nothing, which the loop does by leaving the box straight ahead
        // but out of reach at 40.
        GameObject* to;
    };
    for (const Away& a :
         {Away{"an enemy", enemyBody}, Away{"a node", aimed}, Away{"nothing", nullptr}}) {
        SCOPED_TRACE(a.what);
        // Going back to the box fills the popup's link again, and the assertion after it proves
        // so. Otherwise the second and third cases would pass on a link that the first had already
        // emptied.
        aimAtOnly(boxBody, 3.f);
        ASSERT_TRUE(popup->box);
        if (a.to) {
            // The target starts out Untagged and would count as nothing, so it needs this tag to
            // stand for a node.
            aimed->setTag("Resources");
            aimAtOnly(a.to, 3.f);
        } else {
            aimAtOnly(boxBody, 40.f);
        }
        EXPECT_FALSE(popup->box);
    }
}

// Taking needs both conditions: the emptied enemy is dead without loot and the live one has loot
// without being dead, and both still offer the fight. Hit points of -10 count as dead just as 0
// does.
TEST_F(AimTest, ADeadEnemyWithLootOffersTakingInsteadOfAFight) {
    struct Case {
        const char* what;
        float hp;
        bool holds;
        bool take;
    };
    const Case cases[] = {
        {"dead, holding loot", 0.f, true, true},
        {"dead, emptied", -10.f, false, false},
        {"alive", 20.f, true, false},
    };
    enemy->id_box = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        aimAtOnly(aimed, 40.f); // everything hidden between cases
        enemy->hp = c.hp;
        // What an enemy holds is read from the store under its id_box, so the test writes or
        // deletes a slot record and touches no object. The branch runs for each case because the
        // second one deletes what the third needs again.
        if (c.holds) {
            store.setText(BoxController::SlotKey(true, 5, 2), "1/1/0");
        } else {
            store.deleteKey(BoxController::SlotKey(true, 5, 2));
        }
        aimAtOnly(enemyBody, 3.f);
        EXPECT_EQ(aim->take, c.take);
        EXPECT_TRUE(shown(aim->buttonAim));
        EXPECT_EQ(shown(aim->buttonTap), c.take);
        EXPECT_EQ(shown(aim->buttonFight), !c.take);
        EXPECT_EQ(shown(aim->hp_bar), !c.take);
        EXPECT_FALSE(shown(aim->but_take)) << "that one is for loose items";
    }
}

TEST_F(AimTest, AToolHitOnAnEnemyTakesTheEnemyDamageAndWearsNothing) {
    struct Case {
        EnemyController::Types type;
        bool turns;
    };
    // 15 is chosen to differ from the tool's damage of 10, so the expected 100 - 15 = 85 shows
    // which of the two was applied.
    player->damage_enemy = 15.f;
    playerBody->transform().localPosition = {0.f, 0.f, 4.f}; // a hunter keeps to it
    for (const Case c : {Case{EnemyController::Types::Attack, true},
                         Case{EnemyController::Types::Spider, false}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        enemy->type = c.type;
        // Hit points and temper are put back for each type, since the same enemy object serves
        // both cases. Being hit turns the Attack type hostile and leaves the Spider as it was.
        enemy->hp = 100.f;
        enemy->agressiv = false;
        aimAtOnly(enemyBody, 6.5f); // beyond the aim, within the tool's reach
        aim->button_fight();
        step(8, kDt);
        EXPECT_EQ(enemy->hp, 85.f);
        EXPECT_EQ(enemy->agressiv, c.turns);
        EXPECT_EQ(tool->hp, 50.f) << "enemy hits do not wear the tool";
    }
}

TEST_F(AimTest, DoorRollFillsTheRingForASecondThenTogglesTheDoor) {
    aimAtDoor(3.f);
    EXPECT_TRUE(aim->take);
    EXPECT_TRUE(shown(aim->buttonTap));
    EXPECT_FALSE(aim->actionRoll->gameObject().activeSelf());
    aim->button_fight(); // the take action on a door asks for the roll
    ASSERT_TRUE(inventory->Action);

    // Each frame is 0.125 s, so the ring goes from 0.125 on the first frame to 1 on the eighth.
    // The door is still shut at that point: the toggle comes on the ninth frame, which finds the
    // full second already counted.
    for (int frame = 1; frame <= 8; ++frame) {
        step(1, kDt * 2.f);
        SCOPED_TRACE(frame);
        EXPECT_TRUE(aim->actionRoll->gameObject().activeSelf());
        EXPECT_FLOAT_EQ(aim->actionRoll->fillAmount(), 0.125f * static_cast<float>(frame));
        EXPECT_FALSE(hinge->getComponent<engine::Animator>()->getBool("open"));
    }
    step(1, kDt * 2.f); // begins with sec at 1
    EXPECT_TRUE(hinge->getComponent<engine::Animator>()->getBool("open"));
    EXPECT_FALSE(inventory->Action);
    EXPECT_EQ(aim->sec, 0.f);
    EXPECT_TRUE(door->active);
    // One second is twice the length of the opening clip. After the quarter turn the hinge's
    // forward axis stands at right angles to z, so the dot product is close to 0.
    step(8, kDt * 2.f);
    EXPECT_LT(glm::dot(hinge->transform().forward(), glm::vec3(0.f, 0.f, 1.f)), 0.1f)
        << "the hinge has turned the door aside";
}

TEST_F(AimTest, DoorRollPausesOnTaggedTargetsAndStopsOnAnythingElse) {
    aimAtDoor(3.f);
    aim->button_fight();
    // Four frames of 0.125 s bring the roll to exactly half.
    step(4, kDt * 2.f);
    ASSERT_FLOAT_EQ(aim->sec, 0.5f);

    // aimAt moves only the ordinary target, so the door has to be taken out of the ray by hand
    // first.
    hinge->transform().localPosition = {50.f, 0.f, 0.f};
    aimAt("Loot", 3.f);
    EXPECT_FLOAT_EQ(aim->sec, 0.5f) << "paused, not cancelled";
    EXPECT_TRUE(inventory->Action);
    // The helper steps one frame of 0.0625 s, and 0.5 + 0.0625 gives the 0.5625 expected next.
    aimAtDoor(3.f);
    EXPECT_FLOAT_EQ(aim->sec, 0.5625f) << "goes on where it paused";

    hinge->transform().localPosition = {50.f, 0.f, 0.f};
    aimAt("Untagged", 50.f);
    EXPECT_EQ(aim->sec, 0.f);
    EXPECT_FALSE(inventory->Action) << "aiming at nothing cancels the roll";
    EXPECT_FALSE(aim->actionRoll->gameObject().activeSelf());
    aimAtDoor(3.f);
    EXPECT_TRUE(aim->take) << "a new take action is needed";
    EXPECT_EQ(aim->sec, 0.f);
}

// The limit is strict: 40 frames of 0.125 s make exactly 5 s and the door stays open, and the 41st
// closes it. The step is exact in binary, so rounding cannot shift that frame.
TEST_F(AimTest, OpenedDoorClosesOnTheFirstFramePastFiveSeconds) {
    const float dt = 0.125f;
    engine::Animator* anim = hinge->getComponent<engine::Animator>();
    door->UseDoor();
    EXPECT_TRUE(anim->getBool("open"));
    step(40, dt); // exactly 5 s
    EXPECT_TRUE(anim->getBool("open"));
    step(1, dt);
    EXPECT_FALSE(anim->getBool("open"));
    EXPECT_FALSE(door->active);

    // Closed by hand and opened again: the timer starts over from the new opening.
    door->UseDoor();
    step(16, dt); // 2 s
    door->UseDoor();
    EXPECT_FALSE(anim->getBool("open"));
    step(8, dt); // 3 s
    door->UseDoor();
    EXPECT_TRUE(anim->getBool("open"));
    // A timer left over from the first opening would have run out 2 s after the reopening, within
    // these 32 frames. The nine frames that follow bring the new opening to 5.125 s, just past its
    // own limit.
    step(32, dt); // 4 s after the reopening, 7 s after the first
    EXPECT_TRUE(anim->getBool("open"));
    step(9, dt);
    EXPECT_FALSE(anim->getBool("open"));
}

} // namespace
