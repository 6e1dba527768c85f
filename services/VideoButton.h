#pragma once
// A button that asks for a rewarded video, and says so while no video is
// ready. A request made then is dropped without a word (the player may simply
// press again), so the button itself must show that a video is on its way.
//
// Put it on the button's object and set in the scene:
//   "loading": an object (usually a child label or picture) shown while the
//              advertising service has no rewarded video available, hidden
//              while it has one;
//   "dim":     true to tint the button's own image with "dimColor" while no
//              video is available (its scene colour comes back once one is).
// Example: {"type": "VideoButton", "loading": "X2ExpLoading", "dim": true}
//
// It asks the service once per frame while the button is shown. Without a
// service the button stays in its loading look. The button's own click
// binding is unchanged: it still calls the operation that requests the video.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <glm/glm.hpp>
#include <string>

namespace engine {
class Image;
}

class VideoButton : public engine::Script<VideoButton> {
public:
    engine::Ref<engine::GameObject> loading;
    bool dim = false;
    // A light grey: dark captions keep their contrast on it.
    glm::vec4 dimColor{0.62f, 0.62f, 0.62f, 1.f};

    void fields(engine::FieldVisitor& v) override {
        v.field("loading", loading);
        v.field("dim", dim);
        v.field("dimColor", dimColor);
    }
    void start() override;
    void update() override;

    // Whether the advertising service has a rewarded video to show now.
    static bool VideoReady();

private:
    void show(bool ready);

    engine::Ref<engine::Image> m_image;
    glm::vec4 m_color{1.f};
    int m_shown = -1; // the look last applied: -1 none yet, 0 loading, 1 ready
};

// Asks the rewarded-video script for a video with this reward tag; only the
// service's "rewarded" notification grants it. Logs when the script is
// missing from the scene.
void RequestRewardedVideo(const std::string& tag);
