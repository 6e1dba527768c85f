// The shipped scene 1 holds together: the catalogue matches the ids that the
// saved hand slots carry, every tool can swing and hit, every node drops
// catalogue items and belongs to a grass point, every pick-up lies on a loot
// point, the hand cells are the same five everywhere, and every tutorial step
// that no script advances has a button that does.
#include "app/GameSession.h"
#include "core/DoorSystem.h"
#include "core/SaveSystem.h"
#include "core/ToolsController.h"
#include "core/TutorialController.h"
#include "engine/animation/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/button.h"
#include "engine/ui/look_field.h"
#include "inventory/HotbarSlots.h"
#include "inventory/Inventory.h"
#include "inventory/Item.h"
#include "inventory/Slot.h"
#include "movement/TouchField.h"
#include "support/GameFixture.h"
#include "world/GrassPoint.h"
#include "world/LootController.h"
#include "world/LootPoint.h"
#include "world/ResourcesController.h"
#include "world/ResourcesItem.h"

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <utility>

namespace {

namespace fs = std::filesystem;

// A fixture that boots the shipped scene 1 afresh for each test. The tests mostly read what the
// boot built; two of them also run frames or change state, which is harmless to the others because
// TearDown throws the scene away.
class GameContentTest : public GameFixture {
protected:
    // GoogleTest calls this once, before the first SetUp of the suite, so the types are registered
    // by the time a scene is booted.
    static void SetUpTestSuite() { registerComponentTypes(); }
    // The physics world joins the runtime before the boot, so it is present when the scene is
    // built. A failed ASSERT here keeps the test body from running, which is why the tests use the
    // three instances checked last without testing them for null.
    void SetUp() override {
        rt.addSystem(&physicsWorld);
        ASSERT_TRUE(registerShippedScenes());
        rt.boot(1);
        step(2);
        ASSERT_EQ(log.count("scene:"), 0) << "the data names only known fields and ids";
        ASSERT_TRUE(SaveSystem::instance && Inventory::instance && HotbarSlots::instance);
    }
    // Swaps in an empty scene so that the shipped objects go while physicsWorld still exists: as a
    // member of this class it is destroyed before the members of GameFixture. The held models are
    // static and would outlive the test, so they are cleared by hand.
    void TearDown() override {
        scene.registerScene(-1, [](engine::Scene&) {});
        scene.loadNow(-1);
        HotbarSlots::items.clear();
    }

    // Every object under root, root included, hidden ones too.
    static void walk(engine::GameObject* root, const std::function<void(engine::GameObject&)>& f) {
        // Parents come before their children, and nothing ends the walk early, so a caller
        // collects its result in a captured variable.
        f(*root);
        for (engine::GameObject* c : root->children()) {
            walk(c, f);
        }
    }

    // The runtime is given only its address, so the world has to outlive the loaded scene.
    engine::PhysicsWorld physicsWorld;
};

// A missing template or Item ends the test at once, since later lines read through it; a wrong
// field is only noted, so one run reports the bad fields of many items.
TEST_F(GameContentTest, CatalogueIsIndexedByItemIdAndEveryKindIsComplete) {
    const auto& catalogue = SaveSystem::instance->prefabItems;
    // A lower bound: items can be added without touching the test.
    ASSERT_GE(catalogue.size(), 15u);
    std::map<std::string, int> kinds;
    for (std::size_t id = 0; id < catalogue.size(); ++id) {
        SCOPED_TRACE("item " + std::to_string(id));
        ASSERT_TRUE(catalogue[id]);
        const Item* item = catalogue[id]->getComponent<Item>();
        ASSERT_NE(item, nullptr);
        // The template at index 7 must carry itemID 7. Inserting one in the middle shifts the
        // later ones and fails here for each of them, so new items belong at the end.
        EXPECT_EQ(item->itemID, static_cast<int>(id)) << "saved records name items by index";
        EXPECT_FALSE(item->name_item.empty());
        EXPECT_FALSE(item->discription.empty());
        // Sprite fields hold bare names. A field that already ends in .png would be looked up with
        // the extension twice and fail.
        EXPECT_TRUE(fs::exists(fs::path(FORMICARY_DATA_DIR) / "ui" / (item->itemSprite + ".png")))
            << item->itemSprite;
        EXPECT_TRUE(fs::exists(fs::path(FORMICARY_DATA_DIR) / "ui" / (item->typeSprite + ".png")))
            << item->typeSprite;
        EXPECT_GE(item->maxStackSize, 1);
        EXPECT_GT(item->price, 0);
        EXPECT_EQ(item->amountInStack, 1);
        // Zero equals zero, so items without durability pass as well; that tools have some is
        // checked separately in the Axe branch.
        EXPECT_EQ(item->hp, item->max_hp) << "a new item is unworn";
        EXPECT_TRUE(catalogue[id]->compareTag("Loot")) << "loose copies must offer taking";
        EXPECT_NE(catalogue[id]->getComponent<engine::Collider>(), nullptr) << "rays must find it";
        ++kinds[item->equipmentType];
        const std::string& type = item->equipmentType;
        if (type == "Food") {
            // The sum is tested, so a drink with 0 food and 20 water passes.
            EXPECT_GT(item->add_food + item->add_water, 0.f);
        } else if (type == "Axe") {
            EXPECT_GT(item->damage, 0.f);
            EXPECT_GT(item->max_hp, 0.f) << "tools wear";
            EXPECT_EQ(item->maxStackSize, 1);
        } else if (type == "head" || type == "body" || type == "pants") {
            EXPECT_GT(item->armor, 0);
        } else if (type == "backpack") {
            // The bonus has to lie between 1 and the number of backpack slots the inventory really
            // has.
            EXPECT_GT(item->backpack_slot, 0);
            EXPECT_LE(item->backpack_slot,
                      static_cast<int>(Inventory::instance->backPackSlots.size()));
        }
        if (type == "Axe" || type == "Loot") {
            // The cast turns a negative index into a huge one, so the single upper check below
            // rejects both ends before the list is read.
            const std::size_t model = static_cast<std::size_t>(item->equipmentIndex);
            ASSERT_LT(model, HotbarSlots::items.size()) << "a held model for it";
            ASSERT_TRUE(HotbarSlots::items[model]);
        }
    }
    // Reading an absent kind from the map creates it with a count of 0, so a kind that vanished
    // fails here like one that is too small.
    EXPECT_GE(kinds[""], 6) << "resources";
    EXPECT_GE(kinds["Food"], 3);
    EXPECT_GE(kinds["Axe"], 2);
    for (const char* wear : {"head", "body", "pants", "backpack"}) {
        EXPECT_GE(kinds[wear], 1) << wear;
    }
}

// Follows the chain a swing depends on: catalogue item, held model by equipmentIndex, animator,
// then the events of its states.
TEST_F(GameContentTest, EveryToolModelSwingsAndItsSwingLandsAHit) {
    int tools = 0;
    for (const auto& t : SaveSystem::instance->prefabItems) {
        const Item* item = t->getComponent<Item>();
        if (item->equipmentType != "Axe") {
            continue;
        }
        ++tools;
        SCOPED_TRACE(item->name_item);
        // Relies on the index range that the catalogue test checks.
        engine::GameObject* model =
            HotbarSlots::items[static_cast<std::size_t>(item->equipmentIndex)].get();
        EXPECT_FALSE(model->activeSelf()) << "nothing is held at start";
        // The model is inactive at this point, so the search has to take in hidden objects.
        auto* animator = model->getComponentInChildren<engine::Animator>(true);
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(animator->gameObject().getComponent<ToolsController>(), nullptr)
            << "the hit event reaches the tool action on the animator's object";
        EXPECT_TRUE(animator->hasParameter("hit"));
        // Summed over all states of the controller: a hit event in a second state makes 2 and
        // fails, just as a swing without one leaves 0.
        int hitEvents = 0;
        for (const auto& state : animator->controller.states) {
            for (const auto& event : state.events) {
                hitEvents += event.name == ToolsController::kHitEvent ? 1 : 0;
            }
        }
        EXPECT_EQ(hitEvents, 1) << "one hit per swing";
    }
    // Without this, a catalogue with no tools would skip the whole loop and pass.
    EXPECT_GE(tools, 2);
}

TEST_F(GameContentTest, NodesDropCatalogueItemsAndTheWorldHasItsPlaces) {
    // Holds addresses, so a drop must refer to the catalogue template itself; an equal copy of it
    // does not count.
    std::set<const engine::GameObject*> catalogue;
    for (const auto& t : SaveSystem::instance->prefabItems) {
        catalogue.insert(t.get());
    }
    // Lists are compared in order, so the same two drops the other way round count as a different
    // kind.
    std::set<std::vector<std::string>> dropSets;
    const auto nodes = scene.findAllWithTag("Resources");
    ASSERT_GE(nodes.size(), 3u);
    for (const engine::GameObject* o : nodes) {
        SCOPED_TRACE(o->name());
        const ResourcesItem* node = o->getComponent<ResourcesItem>();
        ASSERT_NE(node, nullptr);
        EXPECT_GT(node->hp_max, 0.f);
        EXPECT_EQ(node->hp, node->hp_max);
        EXPECT_NE(o->getComponent<engine::Collider>(), nullptr);
        ASSERT_FALSE(node->resources.empty());
        std::vector<std::string> drops;
        for (const auto& d : node->resources) {
            EXPECT_TRUE(catalogue.count(d.get())) << "drops are catalogue items";
            // A missing drop is entered as an empty name rather than read through.
            drops.push_back(d ? d->name() : "");
        }
        dropSets.insert(drops);
    }
    // The count of nodes above would accept three alike; this one needs three different drop
    // lists.
    EXPECT_GE(dropSets.size(), 3u) << "at least three kinds of node";

    EXPECT_FALSE(scene.findAllWithTag("Recycle").empty());
    const auto doors = scene.findAllWithTag("Door");
    ASSERT_FALSE(doors.empty());
    // The tagged object is a child; the door logic and the animator sit on its parent, so the
    // parent is checked before it is used.
    for (const engine::GameObject* d : doors) {
        ASSERT_NE(d->parent(), nullptr);
        EXPECT_NE(d->parent()->getComponent<DoorSystem>(), nullptr);
        const auto* anim = d->parent()->getComponent<engine::Animator>();
        ASSERT_NE(anim, nullptr);
        EXPECT_TRUE(anim->hasParameter("open"));
    }

    // A starting axe within the take action's reach of the start.
    const glm::vec3 start = scene.find("Player")->transform().position();
    bool axeNearby = false;
    for (const engine::GameObject* o : scene.findAllWithTag("Loot")) {
        const Item* item = o->getComponent<Item>();
        // Loot without an Item stops at the first operand and is never read. One axe strictly
        // inside the reach is enough, and later items cannot reset the flag.
        axeNearby |= item && item->equipmentType == "Axe" &&
                     glm::distance(o->transform().position(), start) < Inventory::kTakeReach;
    }
    EXPECT_TRUE(axeNearby);
}

// First gathers the points from the controllers, then checks the links between points and nodes in
// both directions, then the loot settings, and last runs the game to see what is really laid.
TEST_F(GameContentTest, EveryNodeHasAGrassPointAndEveryPickUpALootPoint) {
    // Controllers are untagged objects; the shown ones of the whole scene.
    std::vector<GrassPoint*> grass;
    std::vector<LootPoint*> loot;
    for (engine::GameObject* o : scene.findAllWithTag("Untagged")) {
        if (const auto* c = o->getComponent<ResourcesController>()) {
            for (const auto& p : c->points) {
                grass.push_back(p.get());
            }
        }
        // Not an else: one object may carry both controllers.
        if (const auto* c = o->getComponent<LootController>()) {
            for (const auto& p : c->points) {
                loot.push_back(p.get());
            }
        }
    }
    ASSERT_FALSE(grass.empty());
    ASSERT_FALSE(loot.empty());
    // A key is the pair of level and id_object, unique within its own kind only: a grass point and
    // a loot point may share one.
    std::set<std::pair<int, int>> grassKeys;
    std::set<std::pair<int, int>> lootKeys;

    // Filling this map fails for a node listed by two points; the later pass over the tagged nodes
    // fails for one listed by none. Together they demand exactly one point per shown node.
    std::map<const ResourcesItem*, const GrassPoint*> owner;
    for (const GrassPoint* p : grass) {
        SCOPED_TRACE(p->gameObject().name());
        EXPECT_TRUE(grassKeys.insert({p->level, p->id_object}).second) << "keys of their own";
        EXPECT_FALSE(p->resources.empty());
        EXPECT_GE(p->spawn_timer, 60) << "a felled group is gone a while";
        for (const auto& n : p->resources) {
            ASSERT_TRUE(n);
            EXPECT_TRUE(owner.emplace(n.get(), p).second) << n->gameObject().name() << " twice";
            EXPECT_EQ(n->point.get(), p) << "told of its point, so that a felling is stored";
        }
    }
    for (const engine::GameObject* o : scene.findAllWithTag("Resources")) {
        // A tagged object without a ResourcesItem looks up null, which is never a key here, and so
        // fails too.
        EXPECT_TRUE(owner.count(o->getComponent<ResourcesItem>())) << o->name();
    }

    std::set<const engine::GameObject*> catalogue;
    for (const auto& t : SaveSystem::instance->prefabItems) {
        catalogue.insert(t.get());
    }
    for (const LootPoint* p : loot) {
        SCOPED_TRACE(p->gameObject().name());
        EXPECT_TRUE(lootKeys.insert({p->level, p->id_object}).second) << "keys of their own";
        EXPECT_FALSE(p->broken());
        for (const auto& t : p->prefab_loot) {
            ASSERT_TRUE(catalogue.count(t.get())) << "lays catalogue items";
            const std::string& type = t->getComponent<Item>()->equipmentType;
            // An empty type or Food gives false, Axe or head gives true. Since each prefab is
            // compared with the same flag, a point that mixes food and tools fails whichever way
            // the flag is set.
            const bool keepsake = !type.empty() && type != "Food";
            EXPECT_EQ(p->oneOfAKind, keepsake) << "tools and wearables lie once";
        }
        // Spawn times are checked only where loot is not one of a kind; the minimum must be above
        // zero and strictly below the maximum.
        if (!p->oneOfAKind) {
            EXPECT_GT(p->min_spawn_timer, 0);
            EXPECT_LT(p->min_spawn_timer, p->max_spawn_timer);
        }
    }

    // After the first check every point holds its loot, and nothing else lies
    // loose: anything lying about would come back after a restart twice over.
    step(70);
    std::set<const engine::GameObject*> laid;
    for (const LootPoint* p : loot) {
        EXPECT_TRUE(p->current_loot) << p->gameObject().name();
        laid.insert(p->current_loot.get());
    }
    // Items are sought under both tags, so one that lost its Loot tag is still counted.
    int loose = 0;
    for (const char* tag : {"Loot", "Untagged"}) {
        for (const engine::GameObject* o : scene.findAllWithTag(tag)) {
            if (o->getComponent<Item>()) {
                ++loose;
                EXPECT_TRUE(laid.count(o)) << o->name() << " lies outside a loot point";
            }
        }
    }
    // Catches what the membership test cannot: with ten points, two sharing one object would leave
    // nine loose items, all of them known.
    EXPECT_EQ(loose, static_cast<int>(loot.size()));
}

TEST_F(GameContentTest, TheFiveHandCellsAreTheSameForInventoryHotbarAndSave) {
    const Inventory& inv = *Inventory::instance;
    const SaveSystem& save = *SaveSystem::instance;
    const HotbarSlots& hotbar = *HotbarSlots::instance;
    ASSERT_EQ(inv.fastbarSlots.size(), 5u);
    ASSERT_EQ(save.handSlots.size(), 5u);
    ASSERT_GE(hotbar.slot.size(), 5u);
    // The slots in inv.slots; the hand, always-open and backpack lists must all be subsets of it.
    std::set<const Slot*> counted;
    for (const auto& s : inv.slots) {
        counted.insert(s.get());
    }
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The inventory lists Slot components while the other two list objects, so all are
        // compared as objects. Position matters: cell i must be cell i in each list.
        engine::GameObject* cell = &inv.fastbarSlots[i]->gameObject();
        EXPECT_EQ(save.handSlots[i].get(), cell);
        EXPECT_EQ(hotbar.slot[i].get(), cell);
        // A held item is an extra child of its cell, so a count above the fixed one means the cell
        // is occupied.
        EXPECT_EQ(cell->childCount(), Slot::kFixedChildren) << "empty at start";
        EXPECT_TRUE(counted.count(inv.fastbarSlots[i].get())) << "refreshed and counted";
    }
    // Every slot the free-slot tests read is refreshed.
    for (const auto& s : inv.alwaysOpenSlots) {
        EXPECT_TRUE(counted.count(s.get()));
    }
    for (const auto& s : inv.backPackSlots) {
        EXPECT_TRUE(counted.count(s.get()));
    }
    EXPECT_EQ(inv.closeBackPack.size(), inv.backPackSlots.size());
    // One entry for each hand slot that starts locked, 2 to 4; the unlocking test indexes this
    // list with hand - 2.
    EXPECT_EQ(inv.openSlots.size(), 3u);
    EXPECT_EQ(inv.closePanel.size(), 3u);
}

// An unlocked hand slot is drawn without its lock; the locked ones keep it.
// The window starts a mouse-look drag on the look field: it must be the
// field that turns the view.
TEST_F(GameContentTest, TheLookFieldIsTheTouchFieldThatTurnsTheView) {
    const engine::LookField* look = scene.findComponent<engine::LookField>();
    const Pello::TouchField* touch = scene.findComponent<Pello::TouchField>();
    ASSERT_TRUE(look && touch);
    // The components have different types, so the objects carrying them are compared.
    EXPECT_EQ(&look->gameObject(), &touch->gameObject());
}

// Pass n checks the state after n calls of RewardSlots, starting with the untouched scene at 0.
TEST_F(GameContentTest, UnlockingAHandSlotTakesItsLockAway) {
    Inventory& inv = *Inventory::instance;
    // Found while all three are shown: a hidden object is not found by name.
    std::vector<engine::GameObject*> covers;
    for (int hand = 2; hand < 5; ++hand) {
        covers.push_back(scene.find("Hand" + std::to_string(hand) + "Locked"));
        ASSERT_TRUE(covers.back()) << hand;
    }
    auto covered = [&](int hand) {
        return covers[static_cast<std::size_t>(hand - 2)]->activeInHierarchy();
    };
    for (int unlocked = 0; unlocked <= 3; ++unlocked) {
        SCOPED_TRACE(unlocked);
        for (int hand = 2; hand < 5; ++hand) {
            // With unlocked at 1, hand 2 gives 0 >= 1, so its cover must be gone and its open slot
            // shown, while hands 3 and 4 stay covered.
            EXPECT_EQ(covered(hand), hand - 2 >= unlocked) << "hand slot " << hand;
            EXPECT_EQ(inv.openSlots[static_cast<std::size_t>(hand - 2)]->activeInHierarchy(),
                      hand - 2 < unlocked);
        }
        // The last pass makes a fourth call, after which nothing is checked.
        inv.RewardSlots();
        step();
    }
}

TEST_F(GameContentTest, StepsNoScriptAdvancesHaveAButtonToTheNextStep) {
    const TutorialController& tutorial = *TutorialController::instance;
    ASSERT_GE(tutorial.tutorialSteps.size(), 17u);
    // Advanced by the game's own scripts: 0-2, 5, 7, 8, 11, 12, 14 and 15
    // (killing an enemy).
    for (int step : {3, 4, 6, 9, 10, 13}) {
        SCOPED_TRACE("step " + std::to_string(step));
        // One fitting button anywhere under the step's objects is enough, hidden ones included.
        // For step 3 the binding must carry the argument 4; a button leading elsewhere does not
        // count.
        bool found = false;
        for (const auto& o : tutorial.tutorialSteps[static_cast<std::size_t>(step)].activeObj) {
            ASSERT_TRUE(o);
            walk(o.get(), [&](engine::GameObject& g) {
                if (const auto* b = g.getComponent<engine::Button>()) {
                    for (const auto& binding : b->onClick) {
                        found |= binding.call == "TutorialController.button_changeTutorial" &&
                                 binding.arg == step + 1;
                    }
                }
            });
        }
        EXPECT_TRUE(found);
    }
    // Crafting and a kill complete these; a Skip would let the player past
    // without them.
    for (int step : {5, 11, 12, 15}) {
        // The reverse check, and a stricter one: a binding to this call fails whatever its
        // argument. Steps in neither list may have such a button or not.
        SCOPED_TRACE("step " + std::to_string(step));
        for (const auto& o : tutorial.tutorialSteps[static_cast<std::size_t>(step)].activeObj) {
            walk(o.get(), [&](engine::GameObject& g) {
                if (const auto* b = g.getComponent<engine::Button>()) {
                    for (const auto& binding : b->onClick) {
                        EXPECT_NE(binding.call, "TutorialController.button_changeTutorial")
                            << g.name();
                    }
                }
            });
        }
    }
}

} // namespace
