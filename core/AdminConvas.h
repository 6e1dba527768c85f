#pragma once
// Shows and hides a panel from a button. The admin panel's button is a
// debugging tool: marked devOnly, it hides itself unless the game runs as the
// development run (--dev, the runtime setting "dev").
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

class AdminConvas : public engine::Script<AdminConvas> {
public:
    engine::Ref<engine::GameObject> convas;
    bool devOnly = false; // shown only in the development run

    void fields(engine::FieldVisitor& v) override {
        v.field("convas", convas);
        v.field("devOnly", devOnly);
    }
    void start() override;
    void ActiveConvas();

    // Whether this is the development run: the setting "dev" is true.
    static bool DevRun();
};
