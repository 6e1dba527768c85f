#pragma once
// The player's coins, on the screens that spend or give them (the shop, the
// daily gifts): the HUD shows the stage's progress, not the coins, so a
// player choosing what to buy reads here what they have.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <string>

class CoinsLabel : public engine::Script<CoinsLabel> {
public:
    std::string prefix = "Your coins: "; // written before the count

    void fields(engine::FieldVisitor& v) override { v.field("prefix", prefix); }
    void update() override; // on the label's own Text

private:
    int m_shown = 0; // the count the text shows
};
