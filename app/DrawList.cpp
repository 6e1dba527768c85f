#include "app/DrawList.h"

#include "engine/bounds.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"

#include <algorithm>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <numeric>
#include <optional>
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

constexpr float kShadowReach = 20.f; // how far a shadow is followed from its caster
constexpr std::size_t kPrefetchAhead = 12;

void warnUnknownMesh(const std::string& name) {
    static std::set<std::string> warned;
    if (warned.insert(name).second) {
        engine::logWarning("MeshRenderer: unknown mesh '" + name + "', drawn as a box");
    }
}

} // namespace

namespace {

// Inline: a mesh's name is a few letters, and a library call for each of
// tens of thousands of renderers a frame was a good part of the walk.
bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

namespace {

bool same(const engine::Transform& t, const glm::vec3& position, const glm::quat& rotation,
          const glm::vec3& scale) {
    return t.localPosition == position && t.localRotation == rotation && t.localScale == scale;
}

} // namespace

DrawList::Ancestor& DrawList::looked(std::uint32_t id) {
    Ancestor& a = m_ancestors[id];
    if (a.looked != m_builds) {
        // Reached only through a live child, so the transform is there.
        a.looked = m_builds;
        const engine::Transform& t = *a.link.transform;
        const engine::Transform* parent = t.parent();
        if (!same(t, a.link.position, a.link.rotation, a.link.scale) || parent != a.parent) {
            a.link = {&t, t.localPosition, t.localRotation, t.localScale};
            a.parent = parent;
            ++a.version;
        }
    }
    return a;
}

std::uint32_t DrawList::ancestorId(const engine::Transform& t) {
    auto [it, fresh] = m_ancestorAt.try_emplace(&t, static_cast<std::uint32_t>(m_ancestors.size()));
    if (fresh) {
        m_ancestors.push_back(
            {{&t, t.localPosition, t.localRotation, t.localScale}, t.parent(), 0, m_builds});
    }
    // The address may be a new transform where a destroyed one was: the
    // comparison counts it as a change unless it stands just the same, and
    // then so does everything placed below it.
    looked(it->second);
    return it->second;
}

void DrawList::forgetPlacements() {
    m_placed.clear();
    m_placedAt.clear();
    m_ancestors.clear();
    m_ancestorAt.clear();
}

bool DrawList::current(const Placed& p) {
    const engine::MeshRenderer& r = *p.renderer;
    if (p.depth < 0 || r.size != p.size || r.center != p.center ||
        !sameName(r.mesh, m_names[p.mesh])) {
        return false;
    }
    const engine::Transform* t = &r.transform();
    if (t != p.own.transform || !same(*t, p.own.position, p.own.rotation, p.own.scale)) {
        return false;
    }
    const engine::Transform* up = t->parent();
    for (int i = 0; i < p.depth; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // The pointer first: only a live parent's record is compared.
        if (up != m_ancestors[p.above[at]].link.transform) {
            return false;
        }
        const Ancestor& a = looked(p.above[at]);
        if (a.version != p.versions[at]) {
            return false;
        }
        up = a.parent;
    }
    return up == nullptr;
}

void DrawList::place(Placed& p) {
    const engine::MeshRenderer& r = *p.renderer;
    p.mesh = nameId(r.mesh);
    p.size = r.size;
    p.center = r.center;
    std::optional<MeshKind> kind = meshKindFromName(r.mesh);
    if (!kind) {
        warnUnknownMesh(r.mesh);
        kind = MeshKind::Box;
    }
    p.key = meshKeyFor(*kind, r.size);
    const engine::Transform& own = r.transform();
    p.model = glm::scale(glm::translate(own.localToWorld(), r.center), r.size);
    // The world box of the unit mesh the model matrix places.
    const glm::vec3 middle(p.model[3]);
    glm::vec3 half(0.f);
    for (int axis = 0; axis < 3; ++axis) {
        half += glm::abs(glm::vec3(p.model[axis])) * 0.5f;
    }
    p.box = {middle - half, middle + half};
    p.radius = glm::length(half);
    p.own = {&own, own.localPosition, own.localRotation, own.localScale};
    p.depth = 0;
    for (const engine::Transform* t = own.parent(); t; t = t->parent()) {
        if (p.depth == kChain - 1) {
            p.depth = -1; // too deep to keep: placed again every frame
            break;
        }
        const auto at = static_cast<std::size_t>(p.depth++);
        p.above[at] = ancestorId(*t);
        p.versions[at] = m_ancestors[p.above[at]].version;
    }
}

std::uint16_t DrawList::nameId(const std::string& name) {
    if (m_names.empty()) {
        m_names.emplace_back();
        m_nameIds.emplace(std::string(), 0);
    }
    if (auto it = m_nameIds.find(name); it != m_nameIds.end()) {
        return it->second;
    }
    // Names come from the designers' data, a few dozen at most; past the
    // range a name shares the last id and its renderer is merely placed
    // again more often.
    if (m_names.size() > UINT16_MAX) {
        return static_cast<std::uint16_t>(UINT16_MAX);
    }
    const auto id = static_cast<std::uint16_t>(m_names.size());
    m_names.push_back(name);
    m_nameIds.emplace(name, id);
    return id;
}

DrawList::Placed& DrawList::placed(const engine::MeshRenderer& r, std::size_t order) {
    // The scene's order rarely changes, so the entry is usually where it was.
    if (order < m_placed.size() && m_placed[order].renderer == &r) {
        return m_placed[order];
    }
    std::size_t at = m_placed.size();
    if (auto it = m_placedAt.find(&r); it != m_placedAt.end()) {
        at = it->second;
    } else {
        m_placed.emplace_back().renderer = &r;
        m_placedAt[&r] = at;
    }
    if (at != order) {
        std::swap(m_placed[at], m_placed[order]);
        m_placedAt[m_placed[at].renderer] = at;
        m_placedAt[m_placed[order].renderer] = order;
    }
    return m_placed[order];
}

std::size_t DrawList::groupSlot(const MeshKey& key, const std::string& texture, bool transparent) {
    auto [it, fresh] = m_poolSlots.try_emplace({key, texture, transparent}, m_pool.size());
    if (fresh) {
        m_pool.push_back(DrawGroup{key, transparent, {}, {}, texture, texture == kWaterTexture});
    }
    return it->second;
}

std::size_t DrawList::casterSlot(const MeshKey& key) {
    auto [it, fresh] = m_casterSlots.try_emplace(key, m_casterPool.size());
    if (fresh) {
        m_casterPool.push_back(DrawGroup{key, false, {}, {}, {}, false});
    }
    return it->second;
}

void DrawList::build(engine::Scene& scene, float aspect, float rows) {
    using namespace engine;
    hasCamera = false;
    visible = culled = replaced = 0;
    ++m_builds;
    // A new scene brings new objects: the kept parents would only pile up.
    // So would those of objects made and destroyed during play.
    if (scene.loadCount() != m_sceneLoads || m_ancestors.size() > 2 * m_placed.size() + 4096) {
        m_sceneLoads = scene.loadCount();
        forgetPlacements();
    }
    // The groups lent out last frame go back to their pool, arrays and all.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        m_pool[m_lent[i]] = std::move(groups[i]);
    }
    for (std::size_t i = 0; i < shadow.casters.size(); ++i) {
        m_casterPool[m_casterLent[i]] = std::move(shadow.casters[i]);
    }
    groups.clear();
    shadow.casters.clear();
    m_lent.clear();
    m_casterLent.clear();
    for (DrawGroup& g : m_pool) {
        g.instances.clear();
        g.distances.clear();
    }
    for (DrawGroup& g : m_casterPool) {
        g.instances.clear();
    }

    const Camera* camera = nullptr;
    const DirectionalLight* sun = nullptr;
    m_renderers.clear();
    m_systems.clear();
    particles.clear();
    particleBatches.clear();
    // Through the scene's index by type: the cost follows these components,
    // not the whole scene.
    scene.forEachLive<MeshRenderer>([&](MeshRenderer& r) { m_renderers.push_back(&r); });
    scene.forEachLive<ParticleSystem>([&](ParticleSystem& p) { m_systems.push_back(&p); });
    scene.forEachLive<Camera>([&](Camera& c) {
        camera = &c;
        return false;
    });
    scene.forEachLive<DirectionalLight>([&](DirectionalLight& d) {
        sun = &d;
        return false;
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
    const glm::mat4 projection = camera->projectionMatrix(aspect > 0.f ? aspect : 1.f);
    viewProjection = projection * camera->viewMatrix();
    const Frustum frustum = Frustum::fromMatrix(viewProjection);
    // Pixels across per unit of size at unit distance, and where the fog
    // hides everything (the fogged colour is the sky's behind it).
    const float pixelsPerUnit = projection[1][1] * 0.5f * std::max(rows, 1.f);
    pixelSpan = 1.f / pixelsPerUnit;
    const bool fullFog = light.fogColor.a >= 0.999f && light.fogEnd > light.fogStart;

    Frustum shadowFrustum{};
    if (sun && l.shadows && l.shadowDistance > 0.f) {
        fitShadow(l.shadowDistance);
        shadowFrustum = Frustum::fromMatrix(shadow.viewProjection);
    }

    // Room for the renderers met and a little more, not the doubling of a
    // growing array: at tens of thousands of renderers the spare half was
    // megabytes.
    if (const std::size_t n = m_renderers.size(); m_placed.capacity() < n) {
        m_placed.reserve(n + n / 16);
    }
    for (std::size_t i = 0; i < m_renderers.size(); ++i) {
        // Most of the time goes to waiting for renderers and transforms
        // scattered through memory: ask for those a few places ahead. A
        // renderer's shape ends on its third line, and the object's parent
        // link lies just past its transform.
        if (const std::size_t ahead = i + kPrefetchAhead; ahead < m_renderers.size()) {
            const char* next = reinterpret_cast<const char*>(m_renderers[ahead]);
            __builtin_prefetch(next);
            __builtin_prefetch(next + 64);
            __builtin_prefetch(next + 128);
            if (ahead < m_placed.size() && m_placed[ahead].own.transform) {
                const char* t = reinterpret_cast<const char*>(m_placed[ahead].own.transform);
                __builtin_prefetch(t);
                __builtin_prefetch(t + 32);
                __builtin_prefetch(t + 80);
            }
        }
        const MeshRenderer* r = m_renderers[i];
        Placed& p = placed(*r, i);
        if (!current(p)) {
            place(p);
            p.group.fill(kNoSlot);
            p.caster = kNoSlot;
            ++replaced;
        }
        const glm::vec3 nearest = glm::clamp(eye, p.box.min, p.box.max);
        const float distance = glm::distance(eye, nearest);
        const float width = 2.f * p.radius * pixelsPerUnit; // pixels across at unit distance
        if ((fullFog && distance > light.fogEnd) || width < kMinPixels * distance) {
            ++culled;
            continue;
        }
        // After the cheap tests: most of a large world is lost in the fog.
        const bool water = r->texture == kWaterTexture;
        const bool transparent = water || r->color.a < 0.999f;
        const bool inView = frustum.intersects(p.box);
        // A caster matters when its shadow can fall inside the view: its box
        // drawn out along the light must meet the view.
        bool casts = shadow.enabled && !transparent && shadowFrustum.intersects(p.box);
        if (casts && !inView) {
            Bounds swept = p.box;
            swept.min = glm::min(p.box.min, p.box.min + light.direction * kShadowReach);
            swept.max = glm::max(p.box.max, p.box.max + light.direction * kShadowReach);
            casts = frustum.intersects(swept);
        }
        if (!inView) {
            ++culled;
            if (!casts) {
                continue;
            }
        }
        const DrawInstance instance{p.model, r->color, r->tiling};
        if (casts) {
            // Full detail: near the eye a texel of the map spans several
            // pixels, so a coarser caster's outline would show in its shadow.
            if (p.caster == kNoSlot) {
                p.caster = static_cast<std::uint32_t>(casterSlot(p.key));
            }
            m_casterPool[p.caster].instances.push_back(instance);
        }
        if (!inView) {
            continue;
        }
        if (p.transparent != transparent || !sameName(r->texture, m_names[p.texture])) {
            p.texture = nameId(r->texture);
            p.transparent = transparent;
            p.group.fill(kNoSlot);
        }
        const int detail = distance > 0.f ? meshDetailFor(p.key.kind, width / distance) : 0;
        std::uint32_t& slot = p.group[static_cast<std::size_t>(detail)];
        if (slot == kNoSlot) {
            slot = static_cast<std::uint32_t>(
                groupSlot({p.key.kind, p.key.variant, detail}, r->texture, transparent));
        }
        DrawGroup& g = m_pool[slot];
        g.instances.push_back(instance);
        if (transparent) {
            g.distances.push_back(glm::distance(eye, glm::vec3(p.model[3])));
        }
        ++visible;
    }
    // Renderers gone since the last build are forgotten.
    for (std::size_t i = m_renderers.size(); i < m_placed.size(); ++i) {
        m_placedAt.erase(m_placed[i].renderer);
    }
    m_placed.resize(std::min(m_placed.size(), m_renderers.size()));
    if (m_placed.capacity() > 2 * m_placed.size() + 64) {
        m_placed.shrink_to_fit(); // a smaller scene came in
    }

    // Opaque, then water (the floor under it is drawn), then glass.
    for (int rank = 0; rank < 3; ++rank) {
        for (std::size_t s = 0; s < m_pool.size(); ++s) {
            DrawGroup& g = m_pool[s];
            const int own = g.transparent ? (g.water ? 1 : 2) : 0;
            if (own == rank && !g.instances.empty()) {
                m_lent.push_back(s);
                groups.push_back(std::move(g));
            }
        }
    }
    for (std::size_t s = 0; s < m_casterPool.size(); ++s) {
        if (!m_casterPool[s].instances.empty()) {
            m_casterLent.push_back(s);
            shadow.casters.push_back(std::move(m_casterPool[s]));
        }
    }

    for (DrawGroup& g : groups) {
        if (!g.transparent) {
            continue;
        }
        m_order.resize(g.instances.size()); // far to near
        std::iota(m_order.begin(), m_order.end(), 0);
        std::sort(m_order.begin(), m_order.end(),
                  [&](std::size_t a, std::size_t b) { return g.distances[a] > g.distances[b]; });
        m_sortedInstances.clear();
        m_sortedDistances.clear();
        for (std::size_t i : m_order) {
            m_sortedInstances.push_back(g.instances[i]);
            m_sortedDistances.push_back(g.distances[i]);
        }
        std::swap(g.instances, m_sortedInstances);
        std::swap(g.distances, m_sortedDistances);
    }
    for (const ParticleSystem* p : m_systems) {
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
