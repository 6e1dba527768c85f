#pragma once
// Tells the player when saving stops (a full disk, a save that cannot be
// written, one set aside at the start) and when it works again: the store
// hands each change over once, and a banner at the top of the screen shows
// its text for a while. Real seconds, so that it also reads under the pause.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/text.h"

class SaveNotice : public engine::Script<SaveNotice> {
public:
    engine::Ref<engine::GameObject> banner;
    engine::Ref<engine::Text> label;
    float stoppedTime = 9.f; // seconds the "cannot be saved" text shows
    float workingTime = 4.f; // and the "works again" one

    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    bool shown() const;

private:
    float m_left = 0.f;
};
