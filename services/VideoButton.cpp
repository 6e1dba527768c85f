/*
 * Keeps a button's look in step with whether a rewarded video is available, and passes video
 * requests to ShowRewardedVideoScript. update polls the service but calls show only when the
 * answer differs from m_shown.
 */
#include "services/VideoButton.h"

#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/services/advertising.h"
#include "engine/ui/image.h"
#include "services/ShowRewardedVideoScript.h"

bool VideoButton::VideoReady() {
    const engine::AdvertisingProvider* ads = engine::runtime().services.advertising;
    return ads && ads->isRewardedVideoAvailable();
}

void VideoButton::start() {
    m_image = gameObject().getComponent<engine::Image>();
    if (m_image) {
        // The scene colour must be saved before update below, which may already tint the image.
        m_color = m_image->color;
    }
    update();
}

void VideoButton::update() {
    const bool ready = VideoReady();
    // The initial -1 equals neither 0 nor 1, so the first call applies a look.
    if (m_shown != static_cast<int>(ready)) {
        show(ready);
    }
}

void VideoButton::show(bool ready) {
    m_shown = ready ? 1 : 0;
    engine::setShown(loading, !ready);
    if (dim && m_image) {
        m_image->color = ready ? m_color : dimColor;
    }
}

void RequestRewardedVideo(const std::string& tag) {
    if (ShowRewardedVideoScript* video = ShowRewardedVideoScript::instance.get()) {
        video->ShowRewardedVideoButtonClicked(tag);
    } else {
        engine::logWarning("rewarded video \"" + tag +
                           "\" requested, but no ShowRewardedVideoScript is in the scene");
    }
}
