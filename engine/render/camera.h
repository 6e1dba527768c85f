#pragma once
// The scene's view: where the eye is (its object's transform) and how it
// projects. The app's renderer draws through the first enabled camera.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <glm/glm.hpp>

namespace engine {

class Camera : public Script<Camera> {
public:
    float fieldOfView = 60.f; // vertical, degrees
    float nearClip = 0.05f;   // scene units
    float farClip = 500.f;
    glm::vec4 clearColor{0.55f, 0.75f, 0.95f, 1.f}; // the sky where nothing is drawn

    // Left-handed view and projection (+Z into the screen), depth -1..1.
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix(float aspect) const;

    void fields(FieldVisitor& v) override {
        v.field("fieldOfView", fieldOfView);
        v.field("nearClip", nearClip);
        v.field("farClip", farClip);
        v.field("clearColor", clearColor);
    }
};

// A directional light and the scene's fog.
class DirectionalLight : public Script<DirectionalLight> {
public:
    glm::vec3 color{1.f, 0.97f, 0.9f};
    float intensity = 1.f;
    glm::vec3 ambient{0.35f, 0.4f, 0.45f};
    glm::vec4 fogColor{0.7f, 0.8f, 0.9f, 1.f};
    float fogStart = 40.f; // scene units from the eye
    float fogEnd = 220.f;

    // The light shines along its object's forward axis.
    glm::vec3 direction() const;

    void fields(FieldVisitor& v) override {
        v.field("color", color);
        v.field("intensity", intensity);
        v.field("ambient", ambient);
        v.field("fogColor", fogColor);
        v.field("fogStart", fogStart);
        v.field("fogEnd", fogEnd);
    }
};

} // namespace engine
