#include "inventory/CraftingSlot.h"

#include "core/SaveSystem.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "inventory/BuildSystem.h"
#include "inventory/CraftSystem.h"
#include "inventory/ErrorSystem.h"
#include "inventory/Inventory.h"
#include "inventory/Item.h"
#include "inventory/Slot.h"
#include "inventory/TutorialSteps.h"

#include <glm/gtc/quaternion.hpp>
#include <map>
#include <set>

namespace {

// The catalogue's template of a kind, or null; a template that names
// another kind counts as none.
const Item* catalogueKind(int id) {
    const Item* item = SaveSystem::CatalogueItem(id);
    return item && item->itemID == id ? item : nullptr;
}

void highlight(engine::GameObject* entry, bool shown) {
    if (entry && entry->childCount() > CraftingSlot::kHighlightChild) {
        entry->child(CraftingSlot::kHighlightChild)->setActive(shown);
    }
}

// Whether a usable hand slot is free now, as AddItem would find it.
bool handSlotFree(const Inventory& inventory) {
    for (int k = 0; k < Inventory::kHandSlots; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const Slot* s =
            i < inventory.fastbarSlots.size() ? inventory.fastbarSlots[i].get() : nullptr;
        if (s && inventory.HandSlotUsable(k) && !s->slotsItem &&
            !Slot::HoldsItem(s->gameObject())) {
            return true;
        }
    }
    return false;
}

// The first usable hand slot whose stack the ingredients use up whole, or
// null: the walk of RemoveItemAmount, done beforehand on the amounts alone.
Slot* handSlotEmptiedBy(const Inventory& inventory, const std::vector<RequiredItem>& needs) {
    std::map<const Slot*, int> left; // units left in each stack the walk reached
    std::set<const Slot*> emptied;
    for (const RequiredItem& need : needs) {
        int wanted = need.amountNeeded;
        for (const auto& ref : inventory.slots) {
            const Slot* s = ref.get();
            const Item* item = s ? s->slotsItem.get() : nullptr;
            if (wanted < 1) {
                break;
            }
            if (!item || item->gameObject().destroyPending() || item->itemID != need.itemID ||
                emptied.contains(s)) {
                continue;
            }
            const int have = left.contains(s) ? left[s] : item->amountInStack;
            if (have > wanted) {
                left[s] = have - wanted;
                wanted = 0;
            } else {
                wanted -= have;
                emptied.insert(s);
            }
        }
    }
    for (int k = 0; k < Inventory::kHandSlots; ++k) {
        const auto i = static_cast<std::size_t>(k);
        Slot* s = i < inventory.fastbarSlots.size() ? inventory.fastbarSlots[i].get() : nullptr;
        if (s && inventory.HandSlotUsable(k) && emptied.contains(s)) {
            return s;
        }
    }
    return nullptr;
}

} // namespace

void CraftingSlot::fields(engine::FieldVisitor& v) {
    v.field("itemsNeeded", itemsNeeded);
    v.field("inv", inv);
    v.field("craftedItem", craftedItem);
    v.field("craftedItemAmount", craftedItemAmount);
    v.field("build", build);
    v.field("name", name);
}

void CraftingSlot::start() {
    if (!Accepted()) {
        gameObject().setActive(false);
    }
}

Inventory* CraftingSlot::inventory() const {
    return inv ? inv.get() : Inventory::instance.get();
}

Item* CraftingSlot::Product() const {
    return craftedItem ? craftedItem->getComponent<Item>() : nullptr;
}

bool CraftingSlot::Accepted() {
    if (m_accepted) {
        return *m_accepted;
    }
    const std::string recipe = "recipe \"" + gameObject().name() + "\": ";
    std::string fault;
    const Item* product = Product();
    if (!SaveSystem::instance) {
        fault = "no item catalogue (SaveSystem) in the scene";
    } else if (!product) {
        fault = "its product is not an item";
    } else if (!catalogueKind(product->itemID)) {
        fault = "its product is item " + std::to_string(product->itemID) +
                ", outside the item catalogue";
    } else if (craftedItemAmount < 1) {
        fault = "it makes " + std::to_string(craftedItemAmount) + " units";
    }
    for (std::size_t i = 0; i < itemsNeeded.size() && fault.empty(); ++i) {
        const RequiredItem& need = itemsNeeded[i];
        if (!catalogueKind(need.itemID)) {
            fault = "ingredient " + std::to_string(i) + " is item " + std::to_string(need.itemID) +
                    ", outside the item catalogue";
        } else if (need.amountNeeded < 1) {
            fault = "ingredient " + std::to_string(i) + " needs " +
                    std::to_string(need.amountNeeded) + " units";
        }
    }
    if (!fault.empty()) {
        engine::logWarning(recipe + fault + "; the recipe is refused and not shown");
    }
    m_accepted = fault.empty();
    return *m_accepted;
}

void CraftingSlot::SelectItem() {
    if (build) {
        BuildSystem* panel = BuildSystem::buildSystem.get();
        if (!panel) {
            engine::logWarning("building entry \"" + gameObject().name() + "\": no BuildSystem");
            return;
        }
        highlight(panel->selectItem.get(), false);
        panel->selectItem = &gameObject();
        highlight(&gameObject(), true);
        panel->CraftPanelActivated(true);
        panel->name_element = name;
        return;
    }
    CraftSystem* panel = CraftSystem::craftSystem.get();
    if (!panel || panel->craftActive) {
        return; // the running recipe stays the chosen one
    }
    highlight(panel->selectItem.get(), false);
    panel->selectItem = &gameObject();
    highlight(&gameObject(), true);
    panel->CraftPanelActivated(true);
    if (inventory::AdvanceTutorial(11, 12)) {
        engine::log("Туториал 12");
    }
}

bool CraftingSlot::checkNeedResources() {
    Inventory* stock = inventory();
    if (!Accepted() || !stock) {
        return false;
    }
    for (const RequiredItem& need : itemsNeeded) {
        if (stock->GetItemAmount(need.itemID) < need.amountNeeded) {
            return false;
        }
    }
    return true;
}

void CraftingSlot::CraftItem() {
    m_lastOutcome = Outcome::Nothing;
    Inventory* stock = inventory();
    if (!stock || !checkNeedResources()) {
        return;
    }
    // The product's place is settled before anything is spent: a hand slot,
    // or with full hands the postbox, so that a finished product is never
    // left lying where nobody finds it.
    const bool inHand = handSlotFree(*stock);
    // With full hands, a hand slot whose stack this craft uses up takes the
    // product: the usual first craft, from what the player carries in hand.
    Slot* emptied = inHand ? nullptr : handSlotEmptiedBy(*stock, itemsNeeded);
    SaveSystem* save = SaveSystem::instance.get();
    if (!inHand && !emptied && !save) {
        engine::logWarning("recipe \"" + gameObject().name() +
                           "\": hands full and no postbox; nothing crafted");
        if (ErrorSystem::instance) {
            ErrorSystem::instance->ErrorSlot();
        }
        return;
    }
    for (const RequiredItem& need : itemsNeeded) {
        stock->RemoveItemAmount(need.itemID, need.amountNeeded);
    }
    const Item* product = Product();
    if (inHand || emptied) {
        engine::GameObject* copy = engine::scene().instantiate(*craftedItem, glm::vec3(0.f),
                                                               glm::quat(1.f, 0.f, 0.f, 0.f));
        Item* item = copy->getComponent<Item>();
        item->amountInStack = craftedItemAmount;
        if (inHand) {
            stock->AddItem(item, nullptr);
        } else {
            // The spent stack stays a child until the frame ends; the product
            // goes in front of it as child 3, so that this frame's save and
            // every count already see the product.
            copy->setParent(&emptied->gameObject());
            copy->setSiblingIndex(Slot::kItemChild);
            copy->setActive(false);
            emptied->CheckForItem();
        }
        m_lastOutcome = Outcome::InHand;
    } else {
        save->AddPostbox(product->itemID, craftedItemAmount);
        if (ErrorSystem::instance) {
            ErrorSystem::instance->ErrorCustom("Your hands are full: the " + product->name_item +
                                               " is waiting in the postbox");
        }
        m_lastOutcome = Outcome::InPostbox;
    }
    if (!inventory::AdvanceTutorial(5, 6) && inventory::AdvanceTutorial(12, 13)) {
        engine::log("Туториал 13");
    }
    Inventory::SaveInventory();
}
