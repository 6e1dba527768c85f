/*
 * Each frame this reads one requirement of the construction site and writes its current and
 * maximum amounts to a label, leaving the text alone when the site, label or index is missing.
 */
#include "inventory/InfoBarBuild.h"

#include "engine/scene/game_object.h"
#include "engine/text/text.h"
#include "inventory/BuildElements.h"

void InfoBarBuild::fields(engine::FieldVisitor& v) {
    v.field("player", player);
    v.field("count", count);
    v.field("buildElements", buildElements);
    v.field("id", id);
}

void InfoBarBuild::update() {
    const BuildElements* site = buildElements.get();
    engine::Text* label = count.get();
    if (!site || !label || id < 0 || static_cast<std::size_t>(id) >= site->itemsNeeded.size()) {
        return;
    }
    const ReqItem& req = site->itemsNeeded[static_cast<std::size_t>(id)];
    // Both remembered values start at -1, so a first 0/10 still gets written.
    if (req.amountCurrent == m_shownCurrent && req.amountMax == m_shownMax) {
        return;
    }
    m_shownCurrent = req.amountCurrent;
    m_shownMax = req.amountMax;
    label->text =
        engine::text::formatInt(req.amountCurrent) + "/" + engine::text::formatInt(req.amountMax);
}
