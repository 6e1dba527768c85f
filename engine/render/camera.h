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

// A directional light, the sky it shines from and the scene's fog. The sky
// runs from the camera's clear colour at the horizon up to skyColor (its
// alpha says how far: 0 keeps the sky one flat colour) with the sun's disc
// where the light comes from.
class DirectionalLight : public Script<DirectionalLight> {
public:
    glm::vec3 color{1.f, 0.97f, 0.9f};
    float intensity = 1.f;
    glm::vec3 ambient{0.35f, 0.4f, 0.45f};
    glm::vec4 fogColor{0.7f, 0.8f, 0.9f, 1.f}; // rgb used only when fogFromSky is off
    float fogStart = 40.f;                     // scene units from the eye
    float fogEnd = 220.f;
    // The fog takes the sky's colour in each direction, so far things fade
    // into the horizon with no line between them.
    bool fogFromSky = true;
    glm::vec4 skyColor{0.28f, 0.5f, 0.9f, 0.f}; // at the zenith
    float sunSize = 1.5f;                       // the disc's radius, degrees; 0: none
    bool shadows = true;
    float shadowDistance = 28.f; // shadows are drawn this far around the view near the eye

    // The light shines along its object's forward axis.
    glm::vec3 direction() const;

    void fields(FieldVisitor& v) override {
        v.field("color", color);
        v.field("intensity", intensity);
        v.field("ambient", ambient);
        v.field("fogColor", fogColor);
        v.field("fogStart", fogStart);
        v.field("fogEnd", fogEnd);
        v.field("fogFromSky", fogFromSky);
        v.field("skyColor", skyColor);
        v.field("sunSize", sunSize);
        v.field("shadows", shadows);
        v.field("shadowDistance", shadowDistance);
    }
};

} // namespace engine
