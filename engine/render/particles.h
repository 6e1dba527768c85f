#pragma once
// Particles: short-lived coloured specks (chips of a hit, a splash, dust),
// simulated by the engine so the game runs them headless and the renderer
// only draws what is alive. A ParticleSystem component on an object emits
// bursts at its object's place (or at a given point) and moves its particles
// every frame under gravity and drag until their life runs out.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {

struct Particle {
    glm::vec3 position{0.f};
    glm::vec3 velocity{0.f};
    glm::vec4 color{1.f};
    float size = 0.05f; // world units across
    float age = 0.f;    // seconds
    float life = 1.f;   // seconds
};

class ParticleSystem : public Script<ParticleSystem> {
public:
    // Scene values.
    glm::vec4 color{1.f};
    glm::vec4 colorVariation{0.f}; // +- per channel
    float size = 0.06f;
    float life = 0.6f;      // seconds
    float speed = 2.f;      // units per second, in a cone about up
    float spread = 60.f;    // degrees of that cone
    float gravity = 6.f;    // units per second squared, down
    float drag = 1.f;       // per second
    int maxParticles = 256; // the oldest make way

    // A burst of n particles at the object's position, or at a point.
    void Emit(int n);
    void EmitAt(const glm::vec3& position, int n);
    const std::vector<Particle>& particles() const { return m_particles; }

    void update() override;
    void fields(FieldVisitor& v) override;

private:
    std::vector<Particle> m_particles;
};

} // namespace engine
