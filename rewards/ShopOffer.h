#pragma once
// One offer of the shop: a bundle of items (and syringes) for coins. Bought,
// it is paid and delivered in the same frame, the items as postbox
// deliveries and the syringes to the player's counter, so the frame's one
// store commit carries both and a kill can neither lose nor repeat it.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <vector>

class ShopOffer : public engine::Script<ShopOffer> {
public:
    // Scene values, in declaration order.
    std::vector<int> items;  // item kinds (itemID) of the bundle
    std::vector<int> counts; // units of each, same order; at least 1
    int syringes = 0;        // syringes of the bundle
    int price = 0;           // coins

    // Bad content is hidden when its panel first shows.
    void start() override;
    void fields(engine::FieldVisitor& v) override;

    void Buy();

    // Whether the bundle can be delivered: kinds of the catalogue, counts of
    // at least 1, something in it, a price of 0 or more.
    bool Valid() const;
};
