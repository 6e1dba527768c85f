#pragma once
// What the offline advertising service shows, drawn in the interface: while a
// rewarded video or an interstitial is up, a full-screen house advertisement
// on a modal layer (it takes every press, and the keys are held back from the
// game) with its countdown and a close control; while a banner is shown, the
// banner strip at the top centre. A real service draws its own ads, so with
// any other provider this does nothing.
//
// It builds its elements under its own object before its first frame and
// follows the service's view() every frame (the service keeps real time, so
// the countdown runs while the game's time scale is 0). A video may always be
// closed, before its end for nothing; an interstitial only once the service
// allows it. The close control closes, and so does Escape (the window's key
// gate lets Escape through to modal layers).
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include <glm/glm.hpp>
#include <string>

namespace engine {

class OfflineAdvertising;

class AdOverlay : public Script<AdOverlay> {
public:
    // The standard banner, in canvas units at the top centre of the screen.
    // Whatever the interface puts there lies under the banner.
    static constexpr glm::vec2 kBannerSize{728.f, 90.f};
    // The banner's rectangle in a canvas of this size (canvas units, y up).
    static Rect bannerRect(glm::vec2 canvasSize);

    int sortOrder = 100;      // the full-screen layer, in front of every panel
    int bannerSortOrder = 60; // the banner, in front of the game's interface
    std::string picture;      // the house advertisement (a picture in data/ui)
    std::string bannerPicture;
    std::string title; // written over the picture and on the banner
    std::string line;
    glm::vec4 backdrop{0.f, 0.f, 0.f, 1.f}; // around the picture on wider screens

    void fields(FieldVisitor& v) override {
        v.field("sortOrder", sortOrder);
        v.field("bannerSortOrder", bannerSortOrder);
        v.field("picture", picture);
        v.field("bannerPicture", bannerPicture);
        v.field("title", title);
        v.field("line", line);
        v.field("backdrop", backdrop);
    }

    void start() override;
    void update() override;
    void onDisable() override;

    // What the close control and Escape do: close the ad if it may close.
    void closePressed();

    // The parts, for tests and tools (null before the first frame).
    Canvas* layer() const { return m_layer.get(); }
    GameObject* closeControl() const { return m_close.get(); }
    GameObject* banner() const { return m_banner.get(); }
    // The full-screen ad is up.
    bool shown() const;
    // The countdown line, "" while it is not shown.
    std::string countdown() const;

private:
    OfflineAdvertising* service() const;
    void build();
    void follow(OfflineAdvertising& ads);

    Ref<Canvas> m_layer;
    Ref<GameObject> m_countdownBox;
    Ref<Text> m_countdown;
    Ref<GameObject> m_close;
    Ref<GameObject> m_bannerLayer;
    Ref<GameObject> m_banner;
    bool m_muting = false; // this overlay muted the sound and owes the unmute
};

} // namespace engine
