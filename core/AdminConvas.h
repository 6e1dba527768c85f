#pragma once
// Shows and hides the admin panel from a button.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

class AdminConvas : public engine::Script<AdminConvas> {
public:
    engine::Ref<engine::GameObject> convas;

    void fields(engine::FieldVisitor& v) override { v.field("convas", convas); }
    void ActiveConvas();
};
