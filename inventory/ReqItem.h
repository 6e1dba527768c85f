#pragma once
// One requirement of a construction site: a kind of item and how many of it
// the site needs.
#include "engine/scene/fields.h"

struct ReqItem {
    int itemID = 0;        // kind of item required
    int amountCurrent = 0; // units handed over so far
    int amountMax = 0;     // units required

    bool complete() const { return amountCurrent == amountMax; }
    void fields(engine::FieldVisitor& v) {
        v.field("itemID", itemID);
        v.field("amountCurrent", amountCurrent);
        v.field("amountMax", amountMax);
    }
};
