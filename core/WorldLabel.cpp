/*
 * Projects the target's place, plus the offset, through the scene's camera and puts the label at
 * that screen point. A missing camera, rectangle or target, or a failed test, leaves visible false
 * and so hides the label.
 */
#include "core/WorldLabel.h"

#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/ui/rect_transform.h"

void WorldLabel::fields(engine::FieldVisitor& v) {
    v.field("target", target);
    v.field("offset", offset);
    v.field("maxDistance", maxDistance);
    v.field("label", label);
}

void WorldLabel::lateUpdate() {
    if (!label) {
        return;
    }
    // Found once: a search of the scene every frame costs more than the label.
    if (!m_camera) {
        m_camera = engine::scene().findComponent<engine::Camera>();
    }
    const engine::Camera* camera = m_camera.get();
    engine::RectTransform* rect = label->getComponent<engine::RectTransform>();
    bool visible = false;
    if (camera && rect && target && target->activeInHierarchy()) {
        const glm::vec2 screen = engine::input().screenSize();
        const glm::vec3 at = target->transform().position() + offset;
        const glm::vec4 clip = camera->projectionMatrix(screen.x / screen.y) *
                               camera->viewMatrix() * glm::vec4(at, 1.f);
        const float distance = glm::length(at - camera->transform().position());
        // Behind the eye the projection mirrors the point onto the screen.
        if (clip.w > camera->nearClip && distance <= maxDistance) {
            const glm::vec2 ndc = glm::vec2(clip) / clip.w;
            // Up to 1.2 is let through, so a point may lie a tenth of the screen past an edge and
            // still show its label.
            if (glm::all(glm::lessThanEqual(glm::abs(ndc), glm::vec2(1.2f)))) {
                // Maps -1..1 to pixels: (0, 0.5) on a 1000 by 800 screen gives (500, 600).
                rect->setPosition((ndc * 0.5f + 0.5f) * screen);
                visible = true;
            }
        }
    }
    if (label->activeSelf() != visible) {
        label->setActive(visible);
    }
}
