#pragma once
// The inventory fixture with the crafting and building panels beside it:
// three crafting recipes, one building recipe, both detail panels with five
// ingredient cells each, the message panels and the rewarded-video script on
// the fake advertising service.
#include "InventoryFixture.h"
#include "engine/services/advertising.h"
#include "inventory/BuildSystem.h"
#include "inventory/CraftSystem.h"
#include "inventory/CraftingSlot.h"
#include "services/ShowRewardedVideoScript.h"
#include "support/FakeVideos.h"

#include <algorithm>

class CraftFixture : public InventoryFixture {
protected:
    CraftFixture() { rt.services.advertising = &ads; }
    ~CraftFixture() override { rt.services.advertising = nullptr; }

    // The recipes: the axe takes 5 wood and 2 stone; the berries (4 of them)
    // take 1 wood; the helmet takes one of each of five kinds; the building
    // part (wood x2) takes 3 stone.
    void buildCrafting() {
        build();
        engine::Scene::Batch batch(scene);
        GameObject* adsObject = scene.createObject("ADS");
        video = adsObject->addComponent<ShowRewardedVideoScript>();

        GameObject* panels = scene.createObject("CraftManagers");
        craft = panels->addComponent<CraftSystem>();
        buildPanel = panels->addComponent<BuildSystem>();
        axe = recipe("AxeRecipe", kAxe, 1, {{kWood.id, 5}, {kStone.id, 2}});
        berries = recipe("BerryRecipe", kBerry, 4, {{kWood.id, 1}});
        helmet =
            recipe("HelmetRecipe", kHelmet, 1,
                   {{kWood.id, 1}, {kStone.id, 1}, {kBerry.id, 1}, {kTorch.id, 1}, {kVest.id, 1}});
        part = recipe("BundleRecipe", kWood, 2, {{kStone.id, 3}});
        part->build = true;
        part->name = "Twig bundle";

        fill(*craft, "Craft");
        fill(*buildPanel, "Build");
        craft->selectItem = &axe->gameObject();
        craft->tabs = {element("CraftTab", canvas, {0.f, 0.f}, {1.f, 1.f}, false),
                       element("BuildTab", canvas, {0.f, 0.f}, {1.f, 1.f}, false)};
    }

    CraftingSlot* recipe(const std::string& name, const Kind& product, int amount,
                         std::vector<RequiredItem> needs) {
        GameObject* entry = element(name, canvas, {0.f, 0.f}, {10.f, 10.f});
        element(name + "_Label", entry, {0.f, 0.f}, {10.f, 10.f}, false);
        element(name + "_Highlight", entry, {0.f, 0.f}, {10.f, 10.f})->setActive(false);
        auto* r = entry->addComponent<CraftingSlot>();
        r->itemsNeeded = std::move(needs);
        r->inv = inv;
        r->craftedItem = save->prefabItems[static_cast<std::size_t>(product.id)];
        r->craftedItemAmount = amount;
        return r;
    }

    template <class Panel> void fill(Panel& p, const std::string& prefix) {
        p.inv = inv;
        p.craftPanel = element(prefix + "Panel", canvas, {0.f, 0.f}, {10.f, 10.f}, false);
        p.craftPanel->setActive(false);
        p.icon = element(prefix + "Icon", p.craftPanel.get(), {0.f, 0.f}, {1.f, 1.f})
                     ->template getComponent<engine::Image>();
        p.icon_count = label(prefix + "Count", p.craftPanel.get());
        p.name_item = label(prefix + "Name", p.craftPanel.get());
        p.disription = label(prefix + "Description", p.craftPanel.get());
        p.timer = element(prefix + "Timer", p.craftPanel.get(), {0.f, 0.f}, {1.f, 1.f}, false);
        p.timer->setActive(false);
        p.timer_sec = label(prefix + "TimerText", p.timer.get());
        p.buttonCraft = element(prefix + "Button", p.craftPanel.get(), {0.f, 0.f}, {1.f, 1.f});
        for (int k = 0; k < CraftSystem::kShownIngredients; ++k) {
            const std::string cell = prefix + "Need" + std::to_string(k);
            GameObject* c = element(cell, p.craftPanel.get(), {0.f, 0.f}, {1.f, 1.f});
            element(cell + "_Back", c, {0.f, 0.f}, {1.f, 1.f}, false);
            element(cell + "_Frame", c, {0.f, 0.f}, {1.f, 1.f}, false);
            element(cell + "_Icon", c, {0.f, 0.f}, {1.f, 1.f});
            label(cell + "_Count", element(cell + "_CountBox", c, {0.f, 0.f}, {1.f, 1.f}));
            p.needSlots.push_back(c);
        }
        for (const Kind* k : kKinds) {
            p.sprites_items.push_back("icon_" + std::to_string(k->id));
        }
    }
    engine::Text* label(const std::string& name, GameObject* parent) {
        return element(name, parent, {0.f, 0.f}, {1.f, 1.f}, false)->addComponent<engine::Text>();
    }

    // Ingredient cell k of a panel: its count label and icon.
    template <class Panel> std::string cellCount(const Panel& p, int k) const {
        return p.needSlots[static_cast<std::size_t>(k)]
            ->child(3)
            ->child(0)
            ->template getComponent<engine::Text>()
            ->text;
    }
    template <class Panel> std::string cellIcon(const Panel& p, int k) const {
        return p.needSlots[static_cast<std::size_t>(k)]
            ->child(2)
            ->template getComponent<engine::Image>()
            ->sprite;
    }
    template <class Panel> bool cellShown(const Panel& p, int k) const {
        return shown(p.needSlots[static_cast<std::size_t>(k)]);
    }

    // The text panel of the message service and what it says.
    bool messageShown() const { return shown(errors->errors[4]); }
    std::string message() const { return errors->customTextError->text; }
    void dismissMessage() {
        errors->errors[4]->setActive(false);
        errors->customTextError->text.clear();
    }

    // A rewarded video shown now and watched to its end.
    void watchRequested() {
        watchShownVideo(ads, [this] { step(); });
    }
    int videosShown() const { return ::videosShown(ads); }

    // The axe's ingredients in the list, leaving the hand slots free.
    void holdAxeIngredients(int wood = 5, int stone = 2) {
        put(listSlots[0], kWood, wood);
        put(listSlots[1], kStone, stone);
    }

    engine::FakeAdvertising ads;
    ShowRewardedVideoScript* video = nullptr;
    CraftSystem* craft = nullptr;
    BuildSystem* buildPanel = nullptr;
    CraftingSlot* axe = nullptr;
    CraftingSlot* berries = nullptr;
    CraftingSlot* helmet = nullptr;
    CraftingSlot* part = nullptr;
};
