/*
 * Draws the state of the offline advertising service with a small tree of interface objects.
 * start() builds the tree once with both layers hidden; after that update() hands the service to
 * follow(), which copies one view() onto the objects and keeps no ad state of its own except
 * whether it muted the sound. Closing runs the other way: the button or Escape calls
 * closePressed(), which asks the service and then follows it again. With another provider
 * service() returns null, and nothing is shown.
 */
#include "engine/services/ad_overlay.h"

#include "engine/audio/audio.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/services/advertising.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <cmath>

namespace engine {

namespace {

constexpr glm::vec4 kDark{0.05f, 0.04f, 0.03f, 0.8f};
constexpr glm::vec4 kLight{0.96f, 0.94f, 0.9f, 1.f};
constexpr glm::vec4 kInk{0.1f, 0.07f, 0.03f, 1.f};

GameObject* element(GameObject* parent, const char* name, glm::vec2 anchor, glm::vec2 pivot,
                    glm::vec2 position, glm::vec2 size) {
    GameObject* o = parent->scene().createObject(name, parent);
    auto* r = o->addComponent<RectTransform>();
    r->anchorMin = r->anchorMax = anchor;
    r->pivot = pivot;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return o;
}

Image* image(GameObject* o, glm::vec4 colour, std::string sprite, bool takesPresses) {
    auto* i = o->addComponent<Image>();
    i->color = colour;
    i->sprite = std::move(sprite);
    i->raycastTarget = takesPresses;
    return i;
}

Text* label(GameObject* parent, const char* name, std::string text, float size, glm::vec4 colour,
            int alignment = 1) {
    GameObject* o = parent->scene().createObject(name, parent);
    auto* r = o->addComponent<RectTransform>();
    // Anchors at opposite corners with no size of its own let the text fill its parent's
    // rectangle.
    r->anchorMin = glm::vec2(0.f);
    r->anchorMax = glm::vec2(1.f);
    r->sizeDelta = glm::vec2(0.f);
    auto* t = o->addComponent<Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->color = colour;
    t->alignment = alignment;
    return t;
}

// Rounds up, so 4.2 reads "5 s" and "0 s" appears only when no time is left.
std::string seconds(float s) {
    return std::to_string(static_cast<int>(std::ceil(s))) + " s";
}

} // namespace

// The strip is centred and hangs from the top edge: a canvas of 1920 by 1080 gives x from 596 to
// 1324 and y from 990 to 1080.
Rect AdOverlay::bannerRect(glm::vec2 canvasSize) {
    const float left = (canvasSize.x - kBannerSize.x) * 0.5f;
    return {{left, canvasSize.y - kBannerSize.y}, {left + kBannerSize.x, canvasSize.y}};
}

OfflineAdvertising* AdOverlay::service() const {
    return dynamic_cast<OfflineAdvertising*>(runtime().services.advertising);
}

void AdOverlay::start() {
    // A copy of a tree that already holds the parts keeps its own.
    if (!m_layer) {
        build();
    }
}

void AdOverlay::build() {
    GameObject* self = &gameObject();
    const glm::vec2 centre(0.5f);
    const glm::vec2 top(0.5f, 1.f);

    // The banner: a layer of its own, so that only the strip itself is in
    // front of the game; presses anywhere else reach what lies behind.
    GameObject* bannerLayer = scene().createObject("AdBannerLayer", self);
    bannerLayer->addComponent<Canvas>()->sortOrder = bannerSortOrder;
    GameObject* strip = element(bannerLayer, "AdBanner", top, top, glm::vec2(0.f), kBannerSize);
    image(strip, bannerPicture.empty() ? kLight : glm::vec4(1.f), bannerPicture, true);
    // Moved right by 45 and 618 wide, the text area leaves 100 units of the 728 free at the left
    // of the strip and 10 at the right.
    GameObject* bannerText =
        element(strip, "AdBannerTextArea", centre, centre, {kBannerSize.y * 0.5f, 0.f},
                {kBannerSize.x - kBannerSize.y - 20.f, kBannerSize.y});
    label(bannerText, "AdBannerText", title.empty() ? line : title + " \u2014 " + line, 34.f, kInk);
    bannerLayer->setActive(false);

    GameObject* layerObject = scene().createObject("AdOverlayLayer", self);
    // Switched off before its parts are added, so the layer stays hidden until follow() finds an
    // ad up.
    layerObject->setActive(false);
    auto* canvas = layerObject->addComponent<Canvas>();
    canvas->modal = true;
    canvas->sortOrder = sortOrder;
    canvas->backdrop = backdrop;

    // The picture keeps its proportions; a wider screen shows the backdrop
    // at its sides. Presses on it land on the layer and do nothing.
    GameObject* pic =
        element(layerObject, "AdPicture", centre, centre, glm::vec2(0.f), {1920.f, 1080.f});
    image(pic, glm::vec4(1.f), picture, false);
    GameObject* titleArea =
        element(pic, "AdTitleArea", centre, centre, {0.f, 330.f}, {1500.f, 130.f});
    label(titleArea, "AdTitle", title, 110.f, kInk);
    GameObject* lineArea = element(pic, "AdLineArea", centre, centre, {0.f, 220.f}, {1500.f, 70.f});
    label(lineArea, "AdLine", line, 52.f, kInk);

    GameObject* box =
        element(layerObject, "AdCountdown", {0.f, 1.f}, {0.f, 1.f}, {40.f, -30.f}, {620.f, 76.f});
    image(box, kDark, "", false);
    Text* countdown = label(box, "AdCountdownText", "", 40.f, kLight);

    GameObject* close =
        element(layerObject, "AdClose", {1.f, 1.f}, {1.f, 1.f}, {-40.f, -30.f}, {220.f, 76.f});
    image(close, kLight, "", true);
    label(close, "AdCloseText", "Close", 40.f, kInk);
    // The handler is stored in the button, so it holds a Ref and checks it at the press instead of
    // keeping a bare this.
    Ref<AdOverlay> me(this);
    close->addComponent<Button>()->clickHandlers.push_back([me] {
        if (me) {
            me->closePressed();
        }
    });

    m_bannerLayer = bannerLayer;
    m_banner = strip;
    m_layer = canvas;
    m_countdownBox = box;
    m_countdown = countdown;
    m_close = close;
}

void AdOverlay::update() {
    OfflineAdvertising* ads = service();
    if (!ads) {
        return;
    }
    if (shown() && input().keyPressed(Key::Escape)) {
        closePressed();
    }
    follow(*ads);
}

// Safe to repeat: it derives the whole display from the present view. The sound is touched only
// when the ad goes up or down, so a frame without such a change leaves the mute setting as others
// put it.
void AdOverlay::follow(OfflineAdvertising& ads) {
    const OfflineAdvertising::View v = ads.view();
    setShown(m_bannerLayer.get(), v.bannerShown);
    const bool up = v.showing != OfflineAdvertising::Showing::None;
    if (m_layer) {
        setShown(&m_layer->gameObject(), up);
    }
    // An ad is heard alone: the game is silent while it is up.
    if (up != m_muting) {
        m_muting = up;
        audio().setMuted(up);
    }
    // With no ad up the layer is hidden, so its parts may keep their last state.
    if (!up || !m_countdown) {
        return;
    }
    std::string text;
    if (v.showing == OfflineAdvertising::Showing::RewardedVideo) {
        text = v.videoEnded ? "Reward earned" : "Reward in " + seconds(v.secondsLeft);
    } else if (!v.canClose) {
        text = "You can close this in " + seconds(v.secondsLeft);
    }
    // For an interstitial that may close the text stays empty, so the countdown box gives way to
    // the close control. A video shows both at once.
    m_countdown->text = text;
    setShown(m_countdownBox.get(), !text.empty());
    setShown(m_close.get(), v.canClose);
}

// update() can no longer see the ad end, so the sound is given back here, and only if this overlay
// took it. If the overlay runs again while the ad is still up, follow() mutes again.
void AdOverlay::onDisable() {
    if (m_muting) {
        m_muting = false;
        audio().setMuted(false);
    }
}

void AdOverlay::closePressed() {
    OfflineAdvertising* ads = service();
    // The service is asked afresh, since the press may come when closing is not yet allowed.
    // Following at once hides the layer and restores the sound without waiting for the next
    // update.
    if (ads && ads->view().canClose) {
        ads->close();
        follow(*ads);
    }
}

bool AdOverlay::shown() const {
    return m_layer && m_layer->gameObject().activeInHierarchy();
}

std::string AdOverlay::countdown() const {
    return shown() && m_countdownBox && m_countdownBox->activeSelf() ? m_countdown->text : "";
}

} // namespace engine
