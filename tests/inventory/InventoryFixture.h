/*
 * Builds a complete inventory scene in code and lets tests fill it, act on it through scripted
 * input and read back what is held or stored. build() makes the managers first, then the slots and
 * panels, and wires both together; the members point to the result until the next build() replaces
 * them. Items come in through put() or loose(), and dragTo(), click() and press() run the frames
 * their input needs. The order in which slots enter the lists is part of the setup, because stored
 * keys such as "bagSlots_3" count positions in it.
 */
#pragma once
// A headless inventory: the managers, five hand slots on the hotbar, and an
// inventory screen with a scrolling list, backpack slots with covers, four
// equipment slots and two tool slots, on a 1920x1080 canvas (one canvas unit
// per pixel). A camera at the origin looks along +Z into a small physics
// world for the take action and the pick-up key.
#include "core/PlayerInformation.h"
#include "core/SaveSystem.h"
#include "core/TutorialController.h"
#include "engine/animation/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/text/text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "inventory/DragInventory.h"
#include "inventory/EquipmentSlot.h"
#include "inventory/ErrorSystem.h"
#include "inventory/HotbarSlots.h"
#include "inventory/Inventory.h"
#include "inventory/Item.h"
#include "inventory/Slot.h"
#include "support/GameFixture.h"
#include "support/concat.h"

#include <map>
#include <string>
#include <vector>

using engine::GameObject;

// What an item template would say about a kind.
struct Kind {
    // Also the kind's position in kKinds.
    int id = 0;
    // Says what the item can be used as: "Food" is eaten, and "head", "body" or "backpack" matches
    // the equipment slot of the same type.
    std::string equipmentType = "";
    int maxStackSize = 64;
    // describe() also makes this the starting hp. Kinds that leave it 0 have records ending in
    // "/0".
    float max_hp = 0.f;
    int armor = 0;
    // How many backpack cells open while the item is worn.
    int backpack_slot = 0;
    int price = 0;
    // Position of the held model in hotbar->unstaticItems. Kinds that are never held simply keep
    // 0.
    int equipmentIndex = 0;
    float damage = 0.f;
    float add_hp = 0.f, add_food = 0.f, add_water = 0.f;
};

// Named fields must come in the order Kind declares them, and the ones left out keep their
// defaults, so wood stacks to 64 and has no wear.
inline const Kind kWood{.id = 1, .price = 2};
inline const Kind kStone{.id = 2, .price = 3};
inline const Kind kBerry{
    .id = 3, .equipmentType = "Food", .add_hp = 5.f, .add_food = 20.f, .add_water = 7.5f};
inline const Kind kAxe{.id = 4,
                       .equipmentType = "Axe",
                       .maxStackSize = 1,
                       .max_hp = 50.f,
                       .price = 10,
                       .equipmentIndex = 0,
                       .damage = 25.f};
inline const Kind kTorch{.id = 5, .equipmentType = "Loot", .maxStackSize = 1, .equipmentIndex = 1};
// Helmet and vest differ in armour, so a sum of 30 needs both and cannot come from counting one
// twice.
inline const Kind kHelmet{.id = 6, .equipmentType = "head", .maxStackSize = 1, .armor = 10};
inline const Kind kVest{.id = 7, .equipmentType = "body", .maxStackSize = 1, .armor = 20};
// Two of the fixture's four backpack cells, which leaves closed ones to test.
inline const Kind kBackpack{
    .id = 8, .equipmentType = "backpack", .maxStackSize = 1, .backpack_slot = 2};
// The catalogue by itemID; kind 0 is a plain resource no test uses.
inline const Kind kNothing{.id = 0};
// The position must equal the id: build() makes the item templates in this order. Add a new kind
// at the end with the next id.
inline const Kind* const kKinds[] = {&kNothing, &kWood,   &kStone, &kBerry,   &kAxe,
                                     &kTorch,   &kHelmet, &kVest,  &kBackpack};

class InventoryFixture : public GameFixture {
protected:
    static constexpr int kListSlots = 6;
    static constexpr int kBackpackSlots = 4;

    InventoryFixture() {
        rt.addSystem(&physicsWorld);
        // The list is static and outlives each fixture, so models of an earlier test must be taken
        // out before the hotbar starts.
        HotbarSlots::items.clear();
    }
    ~InventoryFixture() override {
        // Colliders leave the world while it still exists.
        scene.registerScene(-1, [](engine::Scene&) {});
        // Loading the empty scene destroys the objects now. Without it they would last until the
        // base class is torn down, and physicsWorld, a member of this class, is gone by then.
        scene.loadNow(-1);
        HotbarSlots::items.clear();
    }

    void build() {
        // build() can run more than once in a test, as it does for a restart. Entries left over
        // would point to objects of the old scene and shift every index.
        hand.clear();
        listSlots.clear();
        backpackSlots.clear();
        toolSlots.clear();
        covers.clear();
        equip.clear();
        animators.clear();
        // A local object, so the batch stays open until build() returns and spans all the wiring
        // below.
        engine::Scene::Batch batch(scene);
        GameObject* managers = scene.createObject("Managers");
        player = managers->addComponent<PlayerInformation>();
        tutorial = managers->addComponent<TutorialController>();
        inv = managers->addComponent<Inventory>();
        errors = managers->addComponent<ErrorSystem>();
        hotbar = managers->addComponent<HotbarSlots>();
        save = managers->addComponent<SaveSystem>();

        GameObject* eye = scene.createObject("Camera");
        eye->addComponent<engine::Camera>();

        canvas = scene.createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        // Anchored to both corners with no extra size, the canvas fills the whole screen.
        auto* cr = canvas->addComponent<engine::RectTransform>();
        cr->anchorMin = {0.f, 0.f};
        cr->anchorMax = {1.f, 1.f};
        cr->sizeDelta = {0.f, 0.f};

        // One index serves the slot, its focus frame, the hotbar and the stored key. Slots are 100
        // wide and 110 apart, so hand[2] starts at x = 820.
        for (int i = 0; i < Inventory::kHandSlots; ++i) {
            hand.push_back(slot("Hand" + std::to_string(i), canvas, {600.f + 110.f * i, 20.f}));
            GameObject* focus = element("Focus" + std::to_string(i), canvas,
                                        {600.f + 110.f * i, 130.f}, {100.f, 10.f});
            hotbar->focusFrame.push_back(focus);
            hotbar->slot.push_back(&hand.back()->gameObject());
            save->handSlots.push_back(&hand.back()->gameObject());
        }
        // Three pairs, matching the three hand cells that open_slots can add to the first two.
        for (int i = 0; i < 3; ++i) {
            inv->openSlots.push_back(
                element("Open" + std::to_string(i), canvas, {0.f, 0.f}, {10.f, 10.f}, false));
            inv->closePanel.push_back(
                element("Close" + std::to_string(i), canvas, {0.f, 0.f}, {10.f, 10.f}, false));
            inv->openSlots.back()->setActive(false);
            inv->closePanel.back()->setActive(false);
        }
        unlock = element("Unlock", canvas, {1200.f, 20.f}, {80.f, 80.f});
        inv->but_openSlot.push_back(unlock);

        // Starts at y = 200, above the hand slots and their focus frames, which end at y = 140, so
        // the shown screen does not cover the hotbar.
        screen = element("InventoryScreen", canvas, {0.f, 200.f}, {1920.f, 880.f}, false);
        GameObject* list = element("List", screen, {100.f, 100.f}, {700.f, 120.f});
        // Taller than its view, so that the list can scroll down.
        GameObject* content = element("Content", list, {0.f, 0.f}, {700.f, 400.f}, false);
        scroll = list->addComponent<engine::ScrollView>();
        scroll->content = content->getComponent<engine::RectTransform>();
        // The last of the six slots ends at x = 660 and y = 110, inside the 700 x 120 view, so a
        // click can reach each of them without scrolling.
        for (int i = 0; i < kListSlots; ++i) {
            listSlots.push_back(
                slot("List" + std::to_string(i), content, {10.f + 110.f * i, 10.f}));
        }
        for (int i = 0; i < kBackpackSlots; ++i) {
            backpackSlots.push_back(
                slot("Pack" + std::to_string(i), screen, {100.f + 110.f * i, 300.f}));
            // Lies above its slot, not over it, and has no image, so it never catches a click
            // meant for the slot.
            covers.push_back(element("Cover" + std::to_string(i), screen,
                                     {100.f + 110.f * i, 420.f}, {100.f, 20.f}, false));
        }
        // This order fixes the stored keys: equipSlots_0 is the head and equipSlots_3 the
        // backpack.
        const char* types[] = {"head", "body", "pants", "backpack"};
        for (int i = 0; i < 4; ++i) {
            Slot* s = slot(std::string("Equip_") + types[i], screen, {100.f + 110.f * i, 500.f});
            auto* e = s->gameObject().addComponent<EquipmentSlot>();
            e->equipmentType = types[i];
            e->inv = inv;
            GameObject* worn =
                element(std::string("Worn_") + types[i], screen, {0.f, 0.f}, {1.f, 1.f}, false);
            worn->setActive(true);
            e->items.push_back(worn);
            equip[types[i]] = s;
        }
        for (int i = 0; i < 2; ++i) {
            toolSlots.push_back(
                slot("Tool" + std::to_string(i), screen, {700.f + 110.f * i, 500.f}));
        }
        block = element("Blocker", screen, {1200.f, 300.f}, {100.f, 100.f});
        block->setTag("Block");
        // Same corner and size as the blocker, so a pointer at its centre is over both and the
        // sibling order decides which is hit.
        blockedSlot = slot("UnderBlock", screen, {1200.f, 300.f});
        // The blocker is in front of the slot it covers.
        block->setSiblingIndex(screen->childCount() - 1);
        deleteButton = element("Delete", screen, {1500.f, 100.f}, {100.f, 50.f});
        useButton = element("Use", screen, {1500.f, 200.f}, {100.f, 50.f});
        popup = element("NoFreeSlots", screen, {1500.f, 300.f}, {100.f, 50.f}, false);
        follow = element("Follow", canvas, {0.f, 0.f}, {80.f, 80.f})->getComponent<engine::Image>();
        // It sits under the pointer during a drag; as a target it would be hit in place of the
        // slot below.
        follow->raycastTarget = false;
        armorLabel = element("ArmorLabel", screen, {1500.f, 600.f}, {100.f, 50.f}, false)
                         ->addComponent<engine::Text>();

        for (int i = 0; i < 5; ++i) {
            GameObject* panel =
                element("Error" + std::to_string(i), canvas, {0.f, 0.f}, {10.f, 10.f}, false);
            panel->setActive(false);
            errors->errors.push_back(panel);
        }
        // The fifth panel doubles as the one whose text is set freely.
        errors->customTextError = errors->errors[4]->addComponent<engine::Text>();

        inv->inventoryObject = screen;
        // Each group goes into inv->slots and also into its own list. Hand slots come first, then
        // the list, so a search from the front fills the hands before the bag.
        for (Slot* s : hand) {
            inv->slots.push_back(s);
            inv->fastbarSlots.push_back(s);
        }
        for (Slot* s : listSlots) {
            inv->slots.push_back(s);
            inv->alwaysOpenSlots.push_back(s);
        }
        for (Slot* s : backpackSlots) {
            inv->slots.push_back(s);
            inv->backPackSlots.push_back(s);
        }
        for (GameObject* c : covers) {
            inv->closeBackPack.push_back(c);
        }
        for (Slot* s : toolSlots) {
            inv->slots.push_back(s);
            inv->equipInventSlots.push_back(&s->gameObject());
        }
        inv->slots.push_back(blockedSlot);
        // Worn slots stay out of inv->slots, so the list of general storage does not contain them.
        for (const char* t : types) {
            inv->equipSlots.push_back(equip[t]);
        }
        inv->armorLabel = armorLabel;

        // The order must match Kind::equipmentIndex, axe 0 and torch 1. Both models start hidden,
        // as nothing is held yet.
        for (int i = 0; i < 2; ++i) {
            GameObject* model = scene.createObject(i == 0 ? "AxeModel" : "TorchModel");
            model->setActive(false);
            animators.push_back(model->addComponent<engine::Animator>());
            hotbar->unstaticItems.push_back(model);
        }
        // The hotbar needs the screen to tell whether its buttons may act.
        hotbar->inventory = screen;

        // The world save keeps every cell; its catalogue makes each kind.
        for (Slot* s : listSlots) {
            save->bagSlots.push_back(&s->gameObject());
        }
        for (Slot* s : toolSlots) {
            save->bagSlots.push_back(&s->gameObject());
        }
        save->bagSlots.push_back(&blockedSlot->gameObject());
        for (Slot* s : backpackSlots) {
            save->backpackSlots.push_back(&s->gameObject());
        }
        for (const char* t : types) {
            save->equipmentSlots.push_back(&equip[t]->gameObject());
        }
        // Made in the order of kKinds, so a template's index equals its itemID. The amount of 1 is
        // a placeholder, as the record carries the real one.
        for (const Kind* k : kKinds) {
            GameObject* t = scene.createTemplate("Kind" + std::to_string(k->id));
            describe(*t->addComponent<Item>(), *k, 1);
            save->prefabItems.push_back(t);
        }

        drag = managers->addComponent<DragInventory>();
        drag->inv = inv;
        drag->inventory = screen;
        drag->followMouseImage = follow;
        drag->delete_but = deleteButton;
        drag->use_but = useButton;
        drag->popup_notHaveFreeSlots = popup;
        drag->scroll = scroll;
    }

    // Builds, runs the first frame and opens the inventory screen.
    void buildOpen() {
        build();
        step();
        screen->setActive(true);
    }

    // A slot with the layout the scripts expect: frame, icon with its count
    // box and label, durability bar.
    Slot* slot(const std::string& name, GameObject* parent, glm::vec2 at) {
        GameObject* o = element(name, parent, at, {100.f, 100.f});
        o->getComponent<engine::Image>()->sprite = "slot_back";
        // Frame, icon and bar must be made in this order and stay the only direct children: an
        // item put into the slot comes after them, at the index totals() checks.
        GameObject* frame = element(name + "_Frame", o, {0.f, 0.f}, {100.f, 100.f}, false);
        frame->setActive(false);
        GameObject* iconObject = element(name + "_Icon", o, {10.f, 10.f}, {80.f, 80.f});
        auto* icon = iconObject->getComponent<engine::Image>();
        icon->sprite = "slot_empty";
        // Pictures inside the slot are no targets, so the pointer hits the slot's own image.
        icon->raycastTarget = false;
        GameObject* box = element(name + "_CountBox", iconObject, {50.f, 0.f}, {30.f, 30.f});
        box->getComponent<engine::Image>()->raycastTarget = false;
        element(name + "_Count", box, {0.f, 0.f}, {30.f, 30.f}, false)
            ->addComponent<engine::Text>();
        GameObject* bar = element(name + "_Hp", o, {0.f, 0.f}, {100.f, 8.f}, false);
        bar->addComponent<engine::Slider>();
        auto* s = o->addComponent<Slot>();
        s->hp_bar = bar;
        return s;
    }

    // Positions count from the parent's lower left corner to the element's own. Hand1, at (710,
    // 20) and 100 wide and high, therefore has its centre at (760, 70). Without an image the
    // element has nothing for the pointer to hit.
    GameObject* element(const std::string& name, GameObject* parent, glm::vec2 at, glm::vec2 size,
                        bool image = true) {
        GameObject* o = scene.createObject(name, parent);
        auto* r = o->addComponent<engine::RectTransform>();
        r->anchorMin = r->anchorMax = r->pivot = glm::vec2(0.f);
        r->anchoredPosition = at;
        r->sizeDelta = size;
        if (image) {
            o->addComponent<engine::Image>();
        }
        return o;
    }

    // A loose item in the world, with a collider, tagged "Loot".
    Item* loose(const Kind& k, int amount = 1, glm::vec3 at = {0.f, 0.f, 50.f}) {
        GameObject* o = scene.createObject("Item" + std::to_string(k.id));
        o->setTag("Loot");
        o->transform().localPosition = at;
        o->addComponent<engine::BoxCollider>()->size = glm::vec3(0.4f);
        Item* i = o->addComponent<Item>();
        describe(*i, k, amount);
        // Remembered here, so that totals() still finds the item after it has left its slot.
        made.emplace_back(i);
        return i;
    }
    // Templates and items made by hand are both filled here, so an item restored from a record has
    // the same values as one a test made.
    static void describe(Item& i, const Kind& k, int amount) {
        i.itemID = k.id;
        i.equipmentType = k.equipmentType;
        i.maxStackSize = k.maxStackSize;
        i.max_hp = k.max_hp;
        i.hp = k.max_hp;
        i.armor = k.armor;
        i.backpack_slot = k.backpack_slot;
        i.price = k.price;
        i.equipmentIndex = k.equipmentIndex;
        i.damage = k.damage;
        // Derived, not part of Kind: the axe's 25 gives 50.
        i.damage_enemy = k.damage * 2.f;
        i.add_hp = k.add_hp;
        i.add_food = k.add_food;
        i.add_water = k.add_water;
        i.amountInStack = amount;
        i.itemSprite = "icon_" + std::to_string(k.id);
        i.typeSprite = "back_" + std::to_string(k.id);
        i.name_item = "kind " + std::to_string(k.id);
    }
    // An item held in a slot, as the world save puts it there.
    Item* put(Slot* s, const Kind& k, int amount = 1) {
        // The slot must be empty. A second item would come behind the first, where totals() no
        // longer counts it as held.
        Item* i = loose(k, amount);
        // The parent is set before CheckForItem(), which has the slot take note of what it now
        // contains.
        i->gameObject().setParent(&s->gameObject());
        // A held item is switched off, so neither it nor its collider is present in the world.
        i->gameObject().setActive(false);
        s->CheckForItem();
        return i;
    }

    // Every slot of the fixture.
    std::vector<Slot*> allSlots() const {
        // Hand, list, backpack, tool and covered slots, then the worn ones in the map's
        // alphabetical order: backpack, body, head, pants. Expected texts in the tests rely on
        // this order.
        std::vector<Slot*> all = hand;
        all.insert(all.end(), listSlots.begin(), listSlots.end());
        all.insert(all.end(), backpackSlots.begin(), backpackSlots.end());
        all.insert(all.end(), toolSlots.begin(), toolSlots.end());
        all.push_back(blockedSlot);
        for (const auto& [type, s] : equip) {
            all.push_back(s);
        }
        return all;
    }

    // Units of each kind held anywhere; items that left every slot count
    // under kind -1, so that nothing slips away unnoticed.
    std::map<int, int> totals() const {
        std::map<int, int> out;
        for (const auto& ref : made) {
            // Two stacks of wood, 5 and 3, give {1: 8}. Once the 5 lie on the ground, the result
            // is {1: 3, -1: 5}.
            Item* i = ref.get();
            // An item already destroyed, or about to be at the end of the frame, no longer counts.
            if (!i || i->gameObject().destroyPending()) {
                continue;
            }
            GameObject* parent = i->gameObject().parent();
            // Being a child of a slot is not enough; the item must also sit at the index reserved
            // for it.
            const bool held = parent && parent->getComponent<Slot>() &&
                              i->gameObject().siblingIndex() == Slot::kItemChild;
            out[held ? i->itemID : -1] += i->amountInStack;
        }
        return out;
    }

    glm::vec2 centre(GameObject* o) const {
        return o->getComponent<engine::RectTransform>()->screenRect().center();
    }
    glm::vec2 centre(Slot* s) const { return centre(&s->gameObject()); }

    // Press on one element, move to another over a frame, release there.
    void dragTo(glm::vec2 from, glm::vec2 to) {
        // Takes four frames: press, halfway, over the target, release. The halfway point gives the
        // drag a movement before it arrives. With both points equal it is a press and release on
        // the spot.
        scripted.next(engine::InputEvent::mouseMove(from));
        scripted.next(engine::InputEvent::mouseDown(engine::MouseButton::Left));
        step();
        scripted.next(engine::InputEvent::mouseMove((from + to) * 0.5f));
        step();
        scripted.next(engine::InputEvent::mouseMove(to));
        step();
        scripted.next(engine::InputEvent::mouseUp(engine::MouseButton::Left));
        step();
    }
    void dragTo(Slot* from, Slot* to) { dragTo(centre(from), centre(to)); }
    void click(glm::vec2 at) {
        scripted.next(engine::InputEvent::mouseMove(at));
        scripted.next(engine::InputEvent::mouseDown(engine::MouseButton::Left));
        step();
        scripted.next(engine::InputEvent::mouseUp(engine::MouseButton::Left));
        step();
    }
    // The release is only queued and arrives with the next step(), so the key is still down when
    // this returns.
    void press(engine::Key key) {
        scripted.next(engine::InputEvent::keyDown(key));
        step();
        scripted.next(engine::InputEvent::keyUp(key));
    }

    bool shown(const engine::Ref<GameObject>& o) const { return o && o->activeSelf(); }

    // The stored hand slots as "itemID/amount" per slot, "-" for none.
    std::string storedHand() const {
        // Read from the store alone, so a change that was made but not saved does not show.
        std::string out;
        for (int i = 0; i < Inventory::kHandSlots; ++i) {
            const std::string key = "handSlots_" + std::to_string(i);
            std::string record = store.hasKey(key) ? store.getText(key) : "-";
            // Cuts at the last slash: "3/2/0" becomes "3/2". A slot without a record stays "-".
            if (auto cut = record.rfind('/'); record != "-" && cut != std::string::npos) {
                record.resize(cut); // the wear does not matter here
            }
            out += (i ? " " : "") + record;
        }
        return out;
    }
    // The hand slots as they are, in the same form.
    std::string heldHand() const {
        // Comparing this with storedHand() shows whether the last change has been saved.
        std::string out;
        for (int i = 0; i < Inventory::kHandSlots; ++i) {
            const Item* item = Slot::ItemIn(hand[static_cast<std::size_t>(i)]->gameObject());
            out +=
                test::concat(i ? " " : "", item ? test::concat(std::to_string(item->itemID), "/",
                                                               std::to_string(item->amountInStack))
                                                : std::string("-"));
        }
        return out;
    }

    // The runtime gets the address of this member in the constructor, so it has to stay in place
    // for the whole test.
    engine::PhysicsWorld physicsWorld;
    // The scene owns these objects. The pointers are set by build() and no longer hold once
    // another scene is loaded.
    PlayerInformation* player = nullptr;
    TutorialController* tutorial = nullptr;
    Inventory* inv = nullptr;
    ErrorSystem* errors = nullptr;
    HotbarSlots* hotbar = nullptr;
    SaveSystem* save = nullptr;
    DragInventory* drag = nullptr;
    GameObject* canvas = nullptr;
    GameObject* screen = nullptr;
    GameObject* unlock = nullptr;
    GameObject* block = nullptr;
    GameObject* deleteButton = nullptr;
    GameObject* useButton = nullptr;
    GameObject* popup = nullptr;
    engine::Image* follow = nullptr;
    engine::Text* armorLabel = nullptr;
    engine::ScrollView* scroll = nullptr;
    std::vector<Slot*> hand, listSlots, backpackSlots, toolSlots;
    std::vector<GameObject*> covers;
    Slot* blockedSlot = nullptr;
    // Keyed by equipment type, so equip["head"] is the slot that takes a helmet. A mistyped key
    // would add a null entry, which allSlots() would then hand out.
    std::map<std::string, Slot*> equip;
    std::vector<engine::Animator*> animators;
    // References rather than plain pointers: one whose item is gone reads as null, which totals()
    // relies on.
    std::vector<engine::Ref<Item>> made;
};
