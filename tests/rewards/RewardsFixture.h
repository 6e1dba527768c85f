#pragma once
// The reward screens on the headless game piece of GameplayFixture: the
// message panels and a bag cell beside the five hand cells, the timer
// service, the daily gift popup with its four cards, the random gift with two
// gift templates and its spot, the postbox with its list and entry template,
// the shop with four panels and its offers, and rewarded videos on the fake
// service. Scene 1 rebuilds all of it from the store alone (restart()).
#include "../core/GameplayFixture.h"
#include "engine/services/advertising.h"
#include "engine/text/text.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "inventory/ErrorSystem.h"
#include "rewards/DailyLoginBonus.h"
#include "rewards/PostboxController.h"
#include "rewards/PostboxElement.h"
#include "rewards/RandomGift.h"
#include "rewards/ShopController.h"
#include "rewards/ShopOffer.h"
#include "rewards/TimerSystem.h"
#include "services/ShowRewardedVideoScript.h"
#include "support/FakeVideos.h"
#include "support/ScopedCulture.h"

#include <string>
#include <vector>

class RewardsFixture : public GameplayFixture {
protected:
    static constexpr engine::LocalDateTime kDay1{2025, 12, 18, 15, 4, 5};
    static constexpr int kStackOf16 = 7; // the catalogue kind whose stack is at most 16

    RewardsFixture() {
        clock.set(kDay1);
        rt.services.advertising = &ads;
        extraBuild = [this](engine::Scene& s) { buildRewards(s); };
    }
    ~RewardsFixture() override { rt.services.advertising = nullptr; }

    void buildRewards(engine::Scene& s) {
        catalogue[kStackOf16]->getComponent<Item>()->maxStackSize = 16;
        for (engine::GameObject* t : catalogue) {
            Item* item = t->getComponent<Item>();
            item->itemSprite = "icon_" + std::to_string(item->itemID);
        }
        engine::GameObject* managers = s.createObject("RewardManagers");
        timers = managers->addComponent<TimerSystem>();
        errors = managers->addComponent<ErrorSystem>();
        errorPanels.clear();
        for (int i = 0; i < 5; ++i) {
            errorPanels.push_back(hidden(s, "Error" + std::to_string(i), nullptr));
            errors->errors.push_back(errorPanels.back());
        }
        video = s.createObject("ADS")->addComponent<ShowRewardedVideoScript>();

        // A bag cell counts as free space for CheckFreeSlots but takes no
        // delivery: AddItem fills hand cells only.
        bag = makeSlot(s, "Bag0", nullptr);
        inventory->alwaysOpenSlots.push_back(bag->getComponent<Slot>());
        inventory->slots.push_back(bag->getComponent<Slot>());

        daily = managers->addComponent<DailyLoginBonus>();
        daily->poput = hidden(s, "GiftPopup", nullptr);
        cards.clear();
        for (int j = 0; j < DailyLoginBonus::kGifts; ++j) {
            engine::GameObject* card =
                s.createObject("Card" + std::to_string(j), daily->poput.get());
            for (const char* child : {"Picture", "Caption", "Taken", "Next"}) {
                s.createObject(child, card);
            }
            cards.push_back(card);
            daily->gifts.push_back(card);
        }
        daily->button_gift_free = s.createObject("FreeGift", daily->poput.get());
        daily->button_gift = s.createObject("Gift", daily->poput.get());
        daily->text_noGift = s.createObject("NoGift", daily->poput.get());
        engine::GameObject* countdown = s.createObject("Countdown", daily->poput.get());
        daily->timer_text =
            s.createObject("CountdownText", countdown)->addComponent<engine::Text>();

        random = managers->addComponent<RandomGift>();
        random->gift = hidden(s, "GiftControl", nullptr); // shown by the script alone
        random->loots = {catalogue[2], catalogue[3]};
        spot = s.createObject("GiftSpot");
        spot->transform().localPosition = {3.f, 0.2f, 4.f};
        random->spawnObj = spot;

        postbox = managers->addComponent<PostboxController>();
        engine::GameObject* window = hidden(s, "PostboxWindow", nullptr);
        engine::GameObject* list = s.createObject("List", s.createObject("Frame", window));
        grid = s.createObject("Grid", list);
        postbox->grid = grid;
        engine::GameObject* entry = s.createTemplate("PostboxEntry");
        entry->addComponent<engine::RectTransform>();
        auto* e = entry->addComponent<PostboxElement>();
        e->icon = s.createObject("Icon", entry)->addComponent<engine::Image>();
        e->name = s.createObject("Name", entry)->addComponent<engine::Text>();
        e->count_text = s.createObject("Count", entry)->addComponent<engine::Text>();
        postbox->element = entry;
        postBoxButton = hidden(s, "PostboxButton", nullptr);
        postbox->postBoxButton = postBoxButton;

        shop = managers->addComponent<ShopController>();
        shop->shop = hidden(s, "ShopWindow", nullptr);
        for (int i = 0; i < 4; ++i) {
            shop->panel.push_back(s.createObject("Panel" + std::to_string(i), shop->shop.get()));
        }
        offers.clear();
        offer("Pair", {kStackOf16, 5}, {3, 2}, 0, 20);
        offer("Syringe", {}, {}, 1, 30);
        offer("Broken", {kCatalogue}, {1}, 0, 5); // a kind the catalogue lacks
    }

    ShopOffer* offer(const std::string& name, std::vector<int> items, std::vector<int> counts,
                     int syringes, int price) {
        auto* o = scene.createObject(name, shop->panel[0].get())->addComponent<ShopOffer>();
        o->items = std::move(items);
        o->counts = std::move(counts);
        o->syringes = syringes;
        o->price = price;
        offers.push_back(o);
        return o;
    }

    engine::GameObject* hidden(engine::Scene& s, const std::string& name,
                               engine::GameObject* parent) {
        engine::GameObject* o = s.createObject(name, parent);
        o->setActive(false);
        return o;
    }

    // A whole restart: scene 1 built again from the store, one frame run.
    void restart() { load(); }

    // The end-time text of now + seconds, as the game writes it.
    std::string endIn(std::int64_t seconds) const {
        return engine::text::formatDateTime(clock.now().addSeconds(seconds));
    }

    // A rewarded video for the tag, shown and watched to its end.
    void watch(const std::string& tag) {
        watchVideo(ads, *video, tag, [this] { step(); });
    }

    // Hand cell `cell`'s stack as "itemID/amount", or "" when empty.
    std::string hand(int cell) const {
        const Item* item = SaveSystem::HeldItem(*cells[static_cast<std::size_t>(cell)]);
        return item ? std::to_string(item->itemID) + "/" + std::to_string(item->amountInStack) : "";
    }
    // The entries now in the postbox list (not those going away this frame).
    std::vector<PostboxElement*> entries() const {
        std::vector<PostboxElement*> out;
        for (int i = 0; i < grid->childCount(); ++i) {
            engine::GameObject* c = grid->child(i);
            if (!c->destroyPending()) {
                out.push_back(c->getComponent<PostboxElement>());
            }
        }
        return out;
    }

    ScopedCulture culture{"en-US"};
    engine::FakeAdvertising ads;
    TimerSystem* timers = nullptr;
    ErrorSystem* errors = nullptr;
    std::vector<engine::GameObject*> errorPanels;
    ShowRewardedVideoScript* video = nullptr;
    engine::GameObject* bag = nullptr;
    DailyLoginBonus* daily = nullptr;
    std::vector<engine::GameObject*> cards;
    RandomGift* random = nullptr;
    engine::GameObject* spot = nullptr;
    PostboxController* postbox = nullptr;
    engine::GameObject* grid = nullptr;
    engine::GameObject* postBoxButton = nullptr;
    ShopController* shop = nullptr;
    std::vector<ShopOffer*> offers;
};
