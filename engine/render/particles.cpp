/*
 * Adds bursts of particles to one list and moves them until their life runs out. A burst makes
 * room before it appends, so it never leaves more than maxParticles in the list. The update ages
 * and moves each particle first and removes the expired ones last. The list's order is not fixed,
 * since a burst that needs room sorts it by age.
 */
#include "engine/render/particles.h"

#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/scene/transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

void ParticleSystem::Emit(int n) {
    EmitAt(transform().position(), n);
}

void ParticleSystem::EmitAt(const glm::vec3& position, int n) {
    if (n <= 0 || maxParticles <= 0) {
        return;
    }
    n = std::min(n, maxParticles);
    // The oldest make way: they are the ones nearest their end anyway.
    const int over = static_cast<int>(m_particles.size()) + n - maxParticles;
    // With 250 alive, a maximum of 256 and n = 20, over is 14: the 14 oldest go and 236 + 20 fills
    // the list. As n is capped first, over cannot exceed the number alive.
    if (over > 0) {
        std::sort(m_particles.begin(), m_particles.end(),
                  [](const Particle& a, const Particle& b) { return a.age > b.age; });
        m_particles.erase(m_particles.begin(), m_particles.begin() + over);
    }
    Random& rng = random();
    const float cone = glm::radians(std::clamp(spread, 0.f, 180.f));
    for (int i = 0; i < n; ++i) {
        // A direction within the cone about up, spread evenly over its cap.
        const float cosTheta = 1.f - rng.value() * (1.f - std::cos(cone));
        // At a spread of 60 degrees cosTheta lies between 0.5 and 1. The max keeps a rounding
        // error from handing the root a negative number.
        const float sinTheta = std::sqrt(std::max(0.f, 1.f - cosTheta * cosTheta));
        const float phi = rng.range(0.f, 6.2831853f);
        const glm::vec3 dir(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
        Particle p;
        p.position = position;
        p.velocity = dir * speed * rng.range(0.6f, 1.f);
        p.color = glm::clamp(color + colorVariation * glm::vec4(rng.range(-1.f, 1.f),
                                                                rng.range(-1.f, 1.f),
                                                                rng.range(-1.f, 1.f), 0.f),
                             glm::vec4(0.f), glm::vec4(1.f));
        p.size = size * rng.range(0.7f, 1.3f);
        p.life = std::max(0.01f, life * rng.range(0.7f, 1.f));
        m_particles.push_back(p);
    }
}

void ParticleSystem::update() {
    const float dt = time().deltaTime;
    if (m_particles.empty() || dt <= 0.f) {
        return;
    }
    // Exponential decay keeps drag independent of the frame rate: two half steps keep the same
    // share as a whole one. A drag of 1 over 0.02 s keeps about 0.98.
    const float keep = std::exp(-std::max(0.f, drag) * dt);
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.life; });
}

void ParticleSystem::fields(FieldVisitor& v) {
    v.field("color", color);
    v.field("colorVariation", colorVariation);
    v.field("size", size);
    v.field("life", life);
    v.field("speed", speed);
    v.field("spread", spread);
    v.field("gravity", gravity);
    v.field("drag", drag);
    v.field("maxParticles", maxParticles);
}

} // namespace engine
