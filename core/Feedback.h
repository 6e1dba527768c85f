#pragma once
// The game's answer to the player's actions, in one manager: floating texts
// that rise and fade ("+1 Fibre" on a take, "+3$" on a sale), a red flash at
// the screen's edges when the player's health drops (whatever lowered it),
// the hands-full sign, hit chips, a small kick of the camera and a rumble on
// a landed hit. Game scripts call the static entry points; with no manager in
// the scene they do nothing.
#include "engine/animation/animator.h"
#include "engine/render/particles.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

class Feedback : public engine::Script<Feedback> {
public:
    // Scene values, in declaration order.
    engine::Ref<engine::RectTransform> floatingRoot; // the floating texts' layer
    engine::Ref<engine::GameObject> floatingText;    // a hidden Text template
    std::vector<engine::Ref<engine::Image>> flashEdges;
    engine::Ref<engine::GameObject> handsFullSign;
    engine::Ref<engine::ParticleSystem> chips;
    engine::Ref<engine::Animator> cameraAnimator; // its "Kick" state; the main camera's if none
    float floatTime = 1.1f;                       // seconds a floating text lives
    float floatRise = 140.f;                      // canvas units it rises over that time
    float flashTime = 0.45f;                      // seconds of the red flash
    float flashAlpha = 0.55f;                     // at its start
    float hurtStep = 1.f;  // hp lost (at once or bit by bit) that counts as a hurt
    float signTime = 1.6f; // seconds the hands-full sign shows
    int chipsPerHit = 14;
    static engine::Ref<Feedback> instance;

    void afterAwake() override;
    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    // An item came into the hands; where is its place in the world, if any.
    static void Taken(int count, const std::string& itemName, const glm::vec3* where);
    static void Sold(float gained);
    static void HandsFull();
    // A swing landed at a world point; the chips take the colour.
    static void HitLanded(const glm::vec3& point, const glm::vec4& color);

    // The live floating texts, oldest first; for tests and the layout.
    struct Floater {
        engine::Ref<engine::GameObject> object;
        float age = 0.f;
        glm::vec2 from{0.f}; // canvas units from the layer's centre
    };
    const std::vector<Floater>& floaters() const { return m_floaters; }
    float flashLevel() const { return m_flash; } // 0..flashAlpha
    bool handsFullShown() const;

private:
    void spawnText(const std::string& text, const glm::vec4& color, const glm::vec3* where);
    void watchHealth();
    void showFlash();

    std::vector<Floater> m_floaters;
    std::vector<float> m_edgeWeights;
    float m_flash = 0.f;
    float m_sign = 0.f;
    float m_lastHp = -1.f; // below 0: not read yet
    float m_hurt = 0.f;    // hp lost since the last hurt
    int m_spawned = 0;
};
