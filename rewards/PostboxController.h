#pragma once
// The postbox: an inbox of item deliveries kept in the store until the player
// claims them. Delivery p is "PostBoxElement_<p>" = "<itemID>/<count>" while
// it waits and "null" once claimed; "PostBoxCount" numbers them and
// "ActivePostBoxCount" counts the waiting ones.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <optional>
#include <string>
#include <vector>

class Item;

class PostboxController : public engine::Script<PostboxController> {
public:
    // Scene values, in declaration order.
    engine::Ref<engine::GameObject> element; // template of one list entry
    engine::Ref<engine::GameObject> grid;    // the list; its great-grandparent is the window
    engine::Ref<engine::GameObject> postBoxButton;
    float entryHeight = 130.f; // canvas units from one entry to the next

    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    void Open();
    void Close();

    struct Delivery {
        int id_obj = 0;
        int count = 0;
    };
    // Delivery p as stored, checked against the item catalogue. A record that
    // can never be claimed (no "/", an unknown kind, a count below 1) is
    // overwritten with "null", uncounted and logged; nullopt then and for
    // "null" or a missing record.
    static std::optional<Delivery> ReadDelivery(int p);
    static std::string ElementKey(int p);

private:
    engine::GameObject* window() const;
    // Stored counters that disagree with the records are set from them.
    void checkStored();
};
