/*
 * Polls the save store every frame for a change in whether saving works, puts its text on the
 * banner and hides it again once the time for that kind of notice has run out.
 */
#include "core/SaveNotice.h"

#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"

void SaveNotice::fields(engine::FieldVisitor& v) {
    v.field("banner", banner);
    v.field("label", label);
    v.field("stoppedTime", stoppedTime);
    v.field("workingTime", workingTime);
}

void SaveNotice::start() {
    if (banner) {
        banner->setActive(false);
    }
}

void SaveNotice::update() {
    // A new notice replaces the text and restarts the time, even while an earlier one shows.
    if (std::optional<engine::SaveStore::Notice> notice = engine::store().takeNotice()) {
        if (label) {
            label->text = notice->text;
        }
        if (banner) {
            banner->setActive(true);
        }
        m_left = notice->saving ? workingTime : stoppedTime;
    } else if (m_left > 0.f) {
        m_left -= engine::time().unscaledDeltaTime;
        if (m_left <= 0.f && banner) {
            banner->setActive(false);
        }
    }
}

bool SaveNotice::shown() const {
    return banner && banner->activeSelf();
}
