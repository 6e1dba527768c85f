#pragma once
// The progress label of one requirement of a construction site: "2/10".
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/text.h"

class BuildElements;

class InfoBarBuild : public engine::Script<InfoBarBuild> {
public:
    // Scene values, in declaration order.
    engine::Ref<engine::GameObject> player; // not read
    engine::Ref<engine::Text> count;
    engine::Ref<BuildElements> buildElements;
    int id = 0; // index into the site's itemsNeeded

    void update() override;
    void fields(engine::FieldVisitor& v) override;

private:
    // The label is formatted again only when the numbers move.
    int m_shownCurrent = -1;
    int m_shownMax = -1;
};
