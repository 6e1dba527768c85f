/*
 * Turns game events into short-lived signals: floating texts, a red edge flash, a blinking sign,
 * chips, a camera kick and rumble. Static calls reach the scene's object through instance and
 * start an effect by setting a timer or adding a floater; update then ages and fades them on
 * unscaled time. Damage has no call of its own: update compares the player's hp with the last
 * reading. The strips' alphas must be read in start before the flash first writes them.
 */
#include "core/Feedback.h"

#include "core/PlayerInformation.h"
#include "engine/audio/audio.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/services/haptics.h"

#include <algorithm>
#include <cmath>

engine::Ref<Feedback> Feedback::instance;

namespace {

const glm::vec4 kTakeColour{1.f, 0.95f, 0.6f, 1.f};
const glm::vec4 kSellColour{0.55f, 1.f, 0.45f, 1.f};

} // namespace

void Feedback::afterAwake() {
    instance = this;
}

void Feedback::fields(engine::FieldVisitor& v) {
    v.field("floatingRoot", floatingRoot);
    v.field("floatingText", floatingText);
    v.field("flashEdges", flashEdges);
    v.field("handsFullSign", handsFullSign);
    v.field("chips", chips);
    v.field("cameraAnimator", cameraAnimator);
    v.field("floatTime", floatTime);
    v.field("floatRise", floatRise);
    v.field("flashTime", flashTime);
    v.field("flashAlpha", flashAlpha);
    v.field("hurtStep", hurtStep);
    v.field("signTime", signTime);
    v.field("chipsPerHit", chipsPerHit);
}

void Feedback::start() {
    engine::setShown(handsFullSign, false);
    // Each strip's own alpha is its share of the flash: strips laid over one
    // another, strongest at the edge, fade the red inward.
    m_edgeWeights.clear();
    for (auto& edge : flashEdges) {
        // A missing or fully transparent strip still gets a weight of 1, which keeps the indexes
        // in step with flashEdges.
        m_edgeWeights.push_back(edge && edge->color.a > 0.f ? edge->color.a : 1.f);
        if (edge) {
            edge->color.a = 0.f;
        }
    }
}

bool Feedback::handsFullShown() const {
    return handsFullSign && handsFullSign->activeSelf();
}

void Feedback::Taken(int count, const std::string& itemName, const glm::vec3* where) {
    if (Feedback* f = instance.get()) {
        std::string text = "+";
        // A count of 0 or less still reads "+1".
        text += std::to_string(std::max(count, 1));
        text += ' ';
        text += itemName;
        f->spawnText(text, kTakeColour, where);
    }
}

void Feedback::Sold(float gained) {
    if (Feedback* f = instance.get()) {
        std::string text = "+";
        // Rounds to the nearest whole number, halves away from zero: 12.5 shows "+13$".
        text += std::to_string(static_cast<long long>(std::lround(gained)));
        text += '$';
        f->spawnText(text, kSellColour, nullptr);
    }
}

void Feedback::HandsFull() {
    // Played before the instance check, so the sound needs no Feedback object in the scene.
    engine::audio().play("hands_full");
    if (Feedback* f = instance.get(); f && f->handsFullSign) {
        // Set, not added: a repeat while the sign is up restarts the full time.
        f->m_sign = f->signTime;
        f->handsFullSign->setActive(true);
    }
}

void Feedback::HitLanded(const glm::vec3& point, const glm::vec4& color) {
    if (engine::Haptics* motor = engine::haptics()) {
        motor->rumble(0.35f, 0.08f);
    }
    Feedback* f = instance.get();
    if (!f) {
        return;
    }
    if (f->chips) {
        f->chips->color = color;
        f->chips->EmitAt(point, f->chipsPerHit);
    }
    // Without an assigned animator, the one on the camera's own object is used, looked up on each
    // hit.
    engine::Animator* kick = f->cameraAnimator.get();
    if (!kick) {
        if (engine::Camera* camera = engine::scene().findComponent<engine::Camera>()) {
            kick = camera->gameObject().getComponent<engine::Animator>();
        }
    }
    if (kick) {
        kick->play("Kick");
    }
}

void Feedback::spawnText(const std::string& text, const glm::vec4& color, const glm::vec3* where) {
    if (!floatingText || !floatingRoot) {
        return;
    }
    // Over the thing, when it is in front of the eye; near the crosshair
    // otherwise, a little above it so the aim stays clear.
    glm::vec2 at{0.f, 150.f}; // over the target bar
    const engine::Camera* camera = engine::scene().findComponent<engine::Camera>();
    if (where && camera) {
        const glm::vec2 screen = engine::input().screenSize();
        const glm::vec4 clip = camera->projectionMatrix(screen.x / std::max(screen.y, 1.f)) *
                               camera->viewMatrix() * glm::vec4(*where, 1.f);
        // A point behind the eye has negative w, and dividing by it would mirror the point onto
        // the screen; such points keep the default place.
        if (clip.w > 0.01f) {
            const glm::vec2 ndc = glm::vec2(clip) / clip.w;
            const float scale = std::max(floatingRoot->scaleFactor(), 1e-3f);
            const glm::vec2 half = floatingRoot->rect().size() * 0.5f;
            // Offset from the centre in pixels, divided by the scale factor to get canvas units:
            // ndc 0.5 on a 1920 wide screen at scale 2 gives 240. The clamp keeps it within 80% of
            // each half; the lift of 40 comes after it.
            at = glm::clamp(ndc * screen * 0.5f / scale, -half * 0.8f, half * 0.8f);
            at.y += 40.f;
        }
    }
    // Texts close together stack, so two takes in a row stay readable.
    for (const Floater& f : m_floaters) {
        // Compares starting heights, not current ones, and ignores the horizontal distance. Oldest
        // come first, so the pushes chain: with young texts at 150 and 195, a new one at 150 moves
        // to 195, then 240. Past 40% of its life a text no longer counts.
        if (f.age < floatTime * 0.4f && std::abs(f.from.y - at.y) < 45.f) {
            at.y = f.from.y + 45.f;
        }
    }
    engine::GameObject* copy =
        engine::scene().instantiate(*floatingText, &floatingRoot->gameObject());
    copy->setName("Floating" + std::to_string(++m_spawned));
    if (auto* label = copy->getComponent<engine::Text>()) {
        label->text = text;
        label->color = color;
    }
    if (auto* r = copy->getComponent<engine::RectTransform>()) {
        r->anchoredPosition = at;
    }
    // Shown only once text, colour and place are set.
    copy->setActive(true);
    m_floaters.push_back({copy, 0.f, at});
}

void Feedback::watchHealth() {
    const PlayerInformation* player = PlayerInformation::instance.get();
    if (!player) {
        return;
    }
    const float hp = player->hp;
    // A negative m_lastHp means no earlier reading to compare with, so no loss is counted.
    if (m_lastHp >= 0.f && hp < m_lastHp) {
        // A slow drain (starving) adds up to a hurt; a bite is one at once.
        m_hurt += m_lastHp - hp;
        // With hurtStep 5, three losses of 2 flash on the third; the extra 1 is dropped, not
        // carried over.
        if (m_hurt >= hurtStep) {
            m_hurt = 0.f;
            showFlash();
        }
    } else if (hp > m_lastHp) {
        // Any gain in health forgets the loss gathered so far.
        m_hurt = 0.f;
    }
    m_lastHp = hp;
}

void Feedback::showFlash() {
    // Restarts at full strength, so hurts in quick succession don't add up to a brighter flash.
    m_flash = flashAlpha;
    engine::audio().play("hurt");
    if (engine::Haptics* motor = engine::haptics()) {
        motor->rumble(0.7f, 0.2f);
    }
}

void Feedback::update() {
    // Unscaled: the death panel stops the world, and the flash of the bite
    // that killed must still fade.
    const float dt = engine::time().unscaledDeltaTime;
    // Runs before the fade, so a new flash reaches the strips in this same update.
    watchHealth();

    // Linear fade from flashAlpha to 0 over flashTime: with 0.6 and 0.5 s, a 0.1 s frame takes off
    // 0.12.
    m_flash = std::max(0.f, m_flash - flashAlpha * dt / std::max(flashTime, 0.01f));
    for (std::size_t i = 0; i < flashEdges.size(); ++i) {
        if (engine::Image* edge = flashEdges[i].get()) {
            edge->color.a = m_flash * (i < m_edgeWeights.size() ? m_edgeWeights[i] : 1.f);
        }
    }

    if (m_sign > 0.f) {
        m_sign -= dt;
        if (handsFullSign) {
            // Blinks three times a second while it shows.
            const bool on = m_sign > 0.f && std::fmod(m_sign, 0.33f) > 0.1f;
            // Goes inactive on the frame the timer reaches zero; until then blinking changes only
            // the label's alpha, between 1 and 0.45.
            handsFullSign->setActive(m_sign > 0.f);
            if (auto* label = handsFullSign->getComponent<engine::Text>()) {
                label->color.a = on ? 1.f : 0.45f;
            }
        }
    }

    for (Floater& f : m_floaters) {
        f.age += dt;
        engine::GameObject* o = f.object.get();
        if (!o) {
            continue;
        }
        // Share of the life spent, 0 to 1. At 0.5 the text has risen 75% of floatRise; alpha holds
        // at 1 until 0.6, then falls, reaching 0.5 at 0.8.
        const float t = std::clamp(f.age / std::max(floatTime, 0.01f), 0.f, 1.f);
        if (auto* r = o->getComponent<engine::RectTransform>()) {
            // Rises fast, then slows: ease-out.
            r->anchoredPosition =
                f.from + glm::vec2(0.f, floatRise * (1.f - (1.f - t) * (1.f - t)));
        }
        if (auto* label = o->getComponent<engine::Text>()) {
            label->color.a = t < 0.6f ? 1.f : 1.f - (t - 0.6f) / 0.4f;
        }
        if (t >= 1.f) {
            engine::scene().destroy(o);
        }
    }
    // Erased after the loop, since removing entries inside it would invalidate its iterators. This
    // also drops floaters whose object is already gone, which the loop skips.
    std::erase_if(m_floaters, [&](const Floater& f) { return !f.object || f.age >= floatTime; });
}
