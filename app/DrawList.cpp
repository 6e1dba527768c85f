#include "app/DrawList.h"

#include "engine/bounds.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <tuple>

Frustum Frustum::fromMatrix(const glm::mat4& m) {
    // Rows of the matrix (glm is column-major: m[column][row]).
    auto row = [&](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    Frustum f;
    f.planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    return f;
}

bool Frustum::intersects(const engine::Bounds& box) const {
    for (const glm::vec4& p : planes) {
        // The corner furthest along the plane's normal.
        const glm::vec3 far(p.x >= 0.f ? box.max.x : box.min.x, p.y >= 0.f ? box.max.y : box.min.y,
                            p.z >= 0.f ? box.max.z : box.min.z);
        if (glm::dot(glm::vec3(p), far) + p.w < 0.f) {
            return false;
        }
    }
    return true;
}

namespace {

constexpr float kShadowReach = 20.f; // how far a shadow is followed from its caster

void warnUnknownMesh(const std::string& name) {
    static std::set<std::string> warned;
    if (warned.insert(name).second) {
        engine::logWarning("MeshRenderer: unknown mesh '" + name + "', drawn as a box");
    }
}

} // namespace

void DrawList::build(engine::Scene& scene, float aspect) {
    using namespace engine;
    hasCamera = false;
    visible = culled = 0;
    groups.clear();

    const Camera* camera = nullptr;
    const DirectionalLight* sun = nullptr;
    std::vector<const MeshRenderer*> renderers;
    std::vector<const ParticleSystem*> systems;
    particles.clear();
    particleBatches.clear();
    scene.forEachLiveComponent([&](Component& c) {
        if (auto* r = dynamic_cast<const MeshRenderer*>(&c)) {
            renderers.push_back(r);
        } else if (auto* p = dynamic_cast<const ParticleSystem*>(&c)) {
            systems.push_back(p);
        } else if (auto* cam = dynamic_cast<const Camera*>(&c); cam && !camera) {
            camera = cam;
        } else if (auto* l = dynamic_cast<const DirectionalLight*>(&c); l && !sun) {
            sun = l;
        }
    });

    const DirectionalLight defaults;
    const DirectionalLight& l = sun ? *sun : defaults;
    light.direction =
        sun ? glm::normalize(sun->direction()) : glm::normalize(glm::vec3(0.3f, -1.f, 0.5f));
    light.color = l.color * l.intensity;
    light.ambient = l.ambient;
    light.fogColor = l.fogColor;
    light.fogStart = l.fogStart;
    light.fogEnd = l.fogEnd;
    light.fogFromSky = l.fogFromSky;
    light.zenith = l.skyColor;
    light.sunSize = l.sunSize;
    shadow.enabled = false;
    shadow.casters.clear();

    if (!camera) {
        sky = Camera().clearColor;
        return;
    }
    hasCamera = true;
    sky = camera->clearColor;
    eye = camera->transform().position();
    forward = camera->transform().forward();
    right = camera->transform().right();
    up = camera->transform().up();
    viewProjection = camera->projectionMatrix(aspect > 0.f ? aspect : 1.f) * camera->viewMatrix();
    const Frustum frustum = Frustum::fromMatrix(viewProjection);

    Frustum shadowFrustum{};
    if (sun && l.shadows && l.shadowDistance > 0.f) {
        fitShadow(l.shadowDistance);
        shadowFrustum = Frustum::fromMatrix(shadow.viewProjection);
    }

    // Group of each (mesh, texture, transparency); casters by mesh alone.
    std::map<std::tuple<MeshKey, std::string, bool>, std::size_t> slots;
    std::map<MeshKey, std::size_t> casterSlots;
    for (const MeshRenderer* r : renderers) {
        const Bounds box = r->bounds();
        const bool inView = frustum.intersects(box);
        const bool water = r->texture == kWaterTexture;
        const bool transparent = water || r->color.a < 0.999f;
        // A caster matters when its shadow can fall inside the view: its box
        // drawn out along the light must meet the view.
        bool casts = shadow.enabled && !transparent && shadowFrustum.intersects(box);
        if (casts && !inView) {
            Bounds swept = box;
            swept.min = glm::min(box.min, box.min + light.direction * kShadowReach);
            swept.max = glm::max(box.max, box.max + light.direction * kShadowReach);
            casts = frustum.intersects(swept);
        }
        if (!inView) {
            ++culled;
            if (!casts) {
                continue;
            }
        }
        std::optional<MeshKind> kind = meshKindFromName(r->mesh);
        if (!kind) {
            warnUnknownMesh(r->mesh);
            kind = MeshKind::Box;
        }
        const MeshKey key = meshKeyFor(*kind, r->size);
        const glm::mat4 world = r->transform().localToWorld();
        const DrawInstance instance{glm::scale(glm::translate(world, r->center), r->size), r->color,
                                    r->tiling};
        if (casts) {
            auto [c, freshCaster] = casterSlots.try_emplace(key, shadow.casters.size());
            if (freshCaster) {
                shadow.casters.push_back(DrawGroup{key, false, {}, {}, {}, false});
            }
            shadow.casters[c->second].instances.push_back(instance);
        }
        if (!inView) {
            continue;
        }
        auto [it, fresh] = slots.try_emplace({key, r->texture, transparent}, groups.size());
        if (fresh) {
            groups.push_back(DrawGroup{key, transparent, {}, {}, r->texture, water});
        }
        DrawGroup& g = groups[it->second];
        g.instances.push_back(instance);
        if (transparent) {
            g.distances.push_back(glm::distance(eye, glm::vec3(world * glm::vec4(r->center, 1.f))));
        }
        ++visible;
    }

    for (DrawGroup& g : groups) {
        if (!g.transparent) {
            continue;
        }
        std::vector<std::size_t> order(g.instances.size()); // far to near
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return g.distances[a] > g.distances[b]; });
        DrawGroup sorted{g.mesh, true, {}, {}, g.texture, g.water};
        for (std::size_t i : order) {
            sorted.instances.push_back(g.instances[i]);
            sorted.distances.push_back(g.distances[i]);
        }
        g = std::move(sorted);
    }
    for (const ParticleSystem* p : systems) {
        const std::size_t first = particles.size();
        for (const Particle& q : p->particles()) {
            if (q.age >= q.life || q.size <= 0.f) {
                continue;
            }
            // Fades out over the last third of its life.
            const float left = (q.life - q.age) / std::max(q.life, 1e-4f);
            glm::vec4 color = q.color;
            color.a *= std::clamp(left * 3.f, 0.f, 1.f);
            particles.push_back({glm::vec4(q.position, q.size), color});
        }
        if (particles.size() > first) {
            particleBatches.push_back({first, particles.size() - first});
        }
    }

    // Opaque, then water (the floor under it is drawn), then glass.
    std::stable_sort(groups.begin(), groups.end(), [](const DrawGroup& a, const DrawGroup& b) {
        auto rank = [](const DrawGroup& g) { return g.transparent ? (g.water ? 1 : 2) : 0; };
        return rank(a) < rank(b);
    });
}

void DrawList::fitShadow(float distance) {
    // A box around the part of the view nearest the eye, seen along the
    // light. Its centre moves in whole texels of the map, so that shadow
    // edges do not crawl as the player walks.
    shadow.enabled = true;
    shadow.radius = distance;
    const glm::vec3 dir = light.direction;
    const glm::vec3 up =
        std::abs(dir.y) > 0.99f ? glm::vec3(0.f, 0.f, 1.f) : glm::vec3(0.f, 1.f, 0.f);
    const glm::mat4 rotation = glm::lookAtRH(glm::vec3(0.f), dir, up);
    glm::vec3 centre = eye + forward * (distance * 0.6f);
    glm::vec3 inLight = glm::vec3(rotation * glm::vec4(centre, 1.f));
    const float texel = 2.f * distance / static_cast<float>(kShadowMapSize);
    inLight.x = std::floor(inLight.x / texel) * texel;
    inLight.y = std::floor(inLight.y / texel) * texel;
    centre = glm::vec3(glm::inverse(rotation) * glm::vec4(inLight, 1.f));
    shadow.centre = centre;
    const float depth = 4.f * distance + 100.f; // tall casters behind the box still shade it
    const glm::mat4 view = glm::lookAtRH(centre - dir * depth * 0.5f, centre, up);
    const glm::mat4 projection =
        glm::orthoRH_NO(-distance, distance, -distance, distance, 0.f, depth);
    shadow.viewProjection = projection * view;
}
