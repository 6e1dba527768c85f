#pragma once
// Loot boxes on the reward fixture's headless game: three bag cells and two
// backpack cells beside the hands, an inventory screen with its equipment and
// box panels, the box panel (ten slots; the last five a video group with one
// more video slot behind a second cover, and two slots of a locked row), the
// popup, and two loot-box templates in the world save: "Box0" (three picks
// of kinds 1 to 3) and "Box1" (more picks than the panel holds). Scene 1 is
// rebuilt from the store alone by restart().
#include "../rewards/RewardsFixture.h"
#include "inventory/DragInventory.h"
#include "world/BoxController.h"
#include "world/BoxWithLoot.h"
#include "world/LootBox.h"

#include <optional>
#include <string>
#include <vector>

class LootFixture : public RewardsFixture {
protected:
    static constexpr int kPanelSlots = 10;
    static constexpr int kBagCells = 3;
    static constexpr std::int64_t kHour = 3600;

    LootFixture() {
        extraBuild = [this](engine::Scene& s) {
            buildRewards(s);
            buildLoot(s);
        };
    }

    void buildLoot(engine::Scene& s) {
        bags = {bag};
        for (int i = 1; i < kBagCells; ++i) {
            engine::GameObject* cell = makeSlot(s, "Bag" + std::to_string(i), nullptr);
            inventory->alwaysOpenSlots.push_back(cell->getComponent<Slot>());
            inventory->slots.push_back(cell->getComponent<Slot>());
            save->bagSlots.push_back(cell);
            bags.push_back(cell);
        }
        save->bagSlots.insert(save->bagSlots.begin(), bag);
        backpack.clear();
        for (int i = 0; i < 2; ++i) {
            engine::GameObject* cell = makeSlot(s, "Pack" + std::to_string(i), nullptr);
            inventory->backPackSlots.push_back(cell->getComponent<Slot>());
            inventory->slots.push_back(cell->getComponent<Slot>());
            save->backpackSlots.push_back(cell);
            backpack.push_back(cell);
        }

        screen = s.createObject("InventoryScreen");
        inventory->inventoryObject = screen;
        equipPanel = s.createObject("EquipmentPanel", screen);
        boxPanel = hidden(s, "BoxPanel", screen);
        inventory->equipPanel = equipPanel;
        inventory->boxPanel = boxPanel;

        engine::GameObject* managers = s.createObject("LootManagers");
        panel = managers->addComponent<BoxController>();
        panelSlots.clear();
        for (int k = 0; k < kPanelSlots + 2; ++k) {
            engine::GameObject* cell = makeSlot(s, "BoxSlot" + std::to_string(k), boxPanel);
            panelSlots.push_back(cell);
            panel->Slots.push_back(cell->getComponent<Slot>());
        }
        // Slots 5..9: the first video group; slot 10 the second group's; 11
        // the locked row.
        for (int k = 5; k < kPanelSlots + 1; ++k) {
            panel->VideoSlots.push_back(panelSlots[static_cast<std::size_t>(k)]);
        }
        for (int c = 0; c < 2; ++c) {
            engine::GameObject* cover = s.createObject("VideoCover" + std::to_string(c), boxPanel);
            for (int k = 0; k < 5; ++k) {
                s.createObject("Part" + std::to_string(k), cover);
            }
            panel->backgroundVidoSlots.push_back(cover);
        }
        engine::GameObject* lockCover = s.createObject("LockCover", boxPanel);
        for (int k = 0; k < 4; ++k) {
            s.createObject("Part" + std::to_string(k), lockCover);
        }
        panel->CloseSlots.push_back(panelSlots.back());
        panel->backgroundCloseSlots.push_back(lockCover);

        drag = managers->addComponent<DragInventory>();
        drag->inventory = screen;
        drag->inv = inventory;

        popup = managers->addComponent<LootBox>();
        popup->poput = hidden(s, "LootPopup", nullptr);
        auto part = [&](const char* name) { return s.createObject(name, popup->poput.get()); };
        popup->but_open = part("Open");
        popup->but_getReward = part("GetReward");
        popup->but_fastOpen = part("FastOpen");
        popup->reward = part("Video");
        popup->timerGo = part("Countdown");
        popup->timer =
            s.createObject("CountdownText", popup->timerGo.get())->addComponent<engine::Text>();
        popup->text_coins = part("Price")->addComponent<engine::Text>();

        save->lootsPrefabs.clear();
        boxTemplate(s, "Box0", 0, {1, 2, 3}, 3);
        boxTemplate(s, "Box1", 1, {5}, 40);
    }

    void boxTemplate(engine::Scene& s, const std::string& name, int type, std::vector<int> kinds,
                     int count) {
        engine::GameObject* t = s.createTemplate(name);
        t->setTag("LootBox");
        t->addComponent<engine::BoxCollider>()->size = glm::vec3(0.6f);
        BoxWithLoot* b = t->addComponent<BoxWithLoot>();
        b->type_box = type;
        for (int k : kinds) {
            b->loots.emplace_back(catalogue[static_cast<std::size_t>(k)]->getComponent<Item>());
        }
        b->countLootinBox = count;
        b->id_box = 7; // what a record without its storage number keeps
        save->lootsPrefabs.push_back(t);
    }

    // A box of the kind dropped in the world (as a dying box ant drops it),
    // with its own storage, joined to the world save's list.
    BoxWithLoot* drop(int type, glm::vec3 at = {4.f, 0.f, 10.f}) {
        engine::GameObject* o = scene.instantiate(
            *save->lootsPrefabs[static_cast<std::size_t>(type)], at, glm::quat(1.f, 0.f, 0.f, 0.f));
        BoxWithLoot* b = o->getComponent<BoxWithLoot>();
        b->id_box = BoxController::GetIDLootBox();
        save->lootElements.emplace_back(o);
        save->Save_LootBox();
        return b;
    }

    // The boxes of the world save's list that are there.
    std::vector<BoxWithLoot*> boxes() const {
        std::vector<BoxWithLoot*> out;
        for (const auto& o : save->lootElements) {
            if (o && !o->destroyPending()) {
                out.push_back(o->getComponent<BoxWithLoot>());
            }
        }
        return out;
    }

    // Fills storage n's slot k with a record, as a save left it.
    void storeSlot(int n, int k, const std::string& record) {
        store.setText(BoxController::SlotKey(true, n, k), record);
    }

    std::optional<std::string> text(const std::string& key) const {
        return store.hasKey(key) ? std::optional(store.getText(key)) : std::nullopt;
    }

    // Panel slot k's stack as "itemID/amount", or "" when empty.
    std::string inPanel(int k) const {
        const Item* item = Slot::ItemIn(*panelSlots[static_cast<std::size_t>(k)]);
        return item ? std::to_string(item->itemID) + "/" + std::to_string(item->amountInStack) : "";
    }
    std::string inCell(engine::GameObject* cell) const {
        const Item* item = Slot::ItemIn(*cell);
        return item ? std::to_string(item->itemID) + "/" + std::to_string(item->amountInStack) : "";
    }
    int panelItems() const {
        int n = 0;
        for (int k = 0; k < static_cast<int>(panelSlots.size()); ++k) {
            n += inPanel(k).empty() ? 0 : 1;
        }
        return n;
    }

    // A copy of catalogue item `id` in a cell, hidden as held items are.
    Item* putIn(engine::GameObject* cell, int id, int amount = 1) {
        engine::GameObject* o = scene.instantiate(*catalogue[static_cast<std::size_t>(id)], cell);
        o->setActive(false);
        Item* item = o->getComponent<Item>();
        item->amountInStack = amount;
        return item;
    }

    std::vector<engine::GameObject*> bags;
    std::vector<engine::GameObject*> backpack;
    engine::GameObject* screen = nullptr;
    engine::GameObject* equipPanel = nullptr;
    engine::GameObject* boxPanel = nullptr;
    BoxController* panel = nullptr;
    std::vector<engine::GameObject*> panelSlots;
    DragInventory* drag = nullptr;
    LootBox* popup = nullptr;
};
