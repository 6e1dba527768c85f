#include "app/DrawList.h"

#include "engine/bounds.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <numeric>
#include <set>
#include <string>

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
    scene.forEachLiveComponent([&](Component& c) {
        if (auto* r = dynamic_cast<const MeshRenderer*>(&c)) {
            renderers.push_back(r);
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

    if (!camera) {
        sky = Camera().clearColor;
        return;
    }
    hasCamera = true;
    sky = camera->clearColor;
    eye = camera->transform().position();
    viewProjection = camera->projectionMatrix(aspect > 0.f ? aspect : 1.f) * camera->viewMatrix();
    const Frustum frustum = Frustum::fromMatrix(viewProjection);

    std::map<std::pair<MeshKey, bool>, std::size_t> slots; // group of each (mesh, transparency)
    for (const MeshRenderer* r : renderers) {
        if (!frustum.intersects(r->bounds())) {
            ++culled;
            continue;
        }
        std::optional<MeshKind> kind = meshKindFromName(r->mesh);
        if (!kind) {
            warnUnknownMesh(r->mesh);
            kind = MeshKind::Box;
        }
        const MeshKey key = meshKeyFor(*kind, r->size);
        const bool transparent = r->color.a < 0.999f;
        auto [it, fresh] = slots.try_emplace({key, transparent}, groups.size());
        if (fresh) {
            groups.push_back(DrawGroup{key, transparent, {}, {}});
        }
        DrawGroup& g = groups[it->second];
        const glm::mat4 world = r->transform().localToWorld();
        g.instances.push_back({glm::scale(glm::translate(world, r->center), r->size), r->color});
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
        DrawGroup sorted{g.mesh, true, {}, {}};
        for (std::size_t i : order) {
            sorted.instances.push_back(g.instances[i]);
            sorted.distances.push_back(g.distances[i]);
        }
        g = std::move(sorted);
    }
    std::stable_partition(groups.begin(), groups.end(),
                          [](const DrawGroup& g) { return !g.transparent; });
}
