/*
 * Draws a frame's groups with OpenGL, one instanced draw per group, from mesh buffers built on
 * first use and one instance buffer refilled per frame. init() has to succeed first, as it
 * compiles the four programs and creates that buffer. Then upload() must run before the draws of a
 * frame: it packs the instances in list order, and drawGroups() finds a group's share again by
 * adding up the counts in the same order. bind() joins the two, pointing a cached mesh's vertex
 * array at a place in the instance buffer, and casterBase() tells where the shadow casters start.
 */
#include "app/MeshPass.h"

#include "app/Textures.h"

#include <algorithm>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

namespace {

// The fog's colour (the sky's in that direction) is worked out per vertex: it
// changes slowly across a triangle, and per pixel it would cost the software
// renderer a good part of a frame. How much fog is per pixel, since a ground
// box's corners lie far off.
const std::string kVertexShader = std::string(kSkyGlsl) + R"(
uniform vec3 uEye;
uniform vec4 uFogColor;
uniform vec2 uFogRange;
uniform float uFogFromSky;
out vec3 vFog;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec2 aUv;
layout(location = 8) in vec2 aTiling;
uniform mat4 uViewProjection;
uniform float uMinWidth; // a pixel's width at unit distance; 0 keeps the mesh's width
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // A blade far off (or seen edge-on) is narrower than a pixel and breaks
    // into dots: its sides are pushed apart across the view to a pixel.
    if (uMinWidth > 0.0 && aPosition.x != 0.0) {
        vec3 side = cross(model[1].xyz, uEye - world.xyz);
        float across = dot(model[0].xyz, side);
        float sideLength = length(side);
        if (sideLength > 0.0) {
            side /= sideLength;
            across /= sideLength;
            float reach = abs(aPosition.x * across);
            float least = 0.5 * uMinWidth * distance(world.xyz, uEye);
            if (reach < least) {
                float outward = sign(aPosition.x) * (across < 0.0 ? -1.0 : 1.0);
                world.xyz += side * (outward * (least - reach));
            }
        }
    }
    // Normals go through the inverse transpose, which is the cofactor matrix
    // up to a factor; only its sign matters once normalised.
    mat3 m = mat3(model);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float handedness = dot(m[0], cofactor[0]) < 0.0 ? -1.0 : 1.0;
    vNormal = cofactor * aNormal * handedness;
    vWorld = world.xyz;
    vColor = aColor;
    vUv = aUv * aTiling;
    vec3 d = world.xyz - uEye;
    vFog = uFogFromSky > 0.5 ? skyColor(d / max(length(d), 0.0001), false) : uFogColor.rgb;
    gl_Position = uViewProjection * world;
}
)";

// What the surface and the water share: light, sky ambient, shadow, fog.
const std::string kLighting = std::string(kSkyGlsl) + R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec3 vFog;
uniform vec4 uFogColor;
uniform vec2 uFogRange;
uniform vec3 uEye;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform float uShadowOn;
uniform vec3 uShadowCentre;
uniform float uShadowRadius;
uniform int uAlphaMode;
uniform float uTime;
layout(location = 0) out vec4 fragColor;

float lightAt(vec3 world, vec3 n) {
    if (uShadowOn < 0.5) {
        return 1.0;
    }
    float texel = 2.0 * uShadowRadius * SHADOW_TEXEL;
    // Looked up a little off the surface, so it does not shadow itself.
    vec4 s = uShadowMatrix * vec4(world + n * texel * 1.5, 1.0);
    vec3 c = s.xyz * 0.5 + 0.5;
    if (c.x <= 0.0 || c.y <= 0.0 || c.x >= 1.0 || c.y >= 1.0 || c.z >= 1.0) {
        return 1.0;
    }
    // One filtered tap weighs the four nearest texels: a soft edge.
    float lit = texture(uShadowMap, c);
    float rim = length(world.xz - uShadowCentre.xz) / uShadowRadius;
    return mix(lit, 1.0, smoothstep(0.8, 1.0, rim));
}

vec3 fogged(vec3 lit) {
    float span = max(uFogRange.y - uFogRange.x, 0.0001);
    float fog = clamp((distance(vWorld, uEye) - uFogRange.x) / span, 0.0, 1.0) * uFogColor.a;
    return mix(lit, vFog, fog);
}

vec3 ambientAt(vec3 n) {
    return mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
}
)";

const std::string kSurfaceShader = kLighting + R"(
void main() {
#ifdef TEXTURED
    vec4 albedo = texture(uTexture, vUv) * vColor;
#else
    vec4 albedo = vColor; // a texture fetch is dear on a software renderer
#endif
#ifdef CUTOUT
    // Only this variant may discard: a shader that can keeps the software
    // renderer from testing depth before shading, for every mesh it draws.
    if (uAlphaMode == 2 && albedo.a < 0.5) {
        discard;
    }
    if (uAlphaMode == 1) {
        // Sharpened for alpha-to-coverage: a crisp edge a pixel wide.
        albedo.a = clamp((albedo.a - 0.5) / max(fwidth(albedo.a), 0.0001) + 0.5, 0.0, 1.0);
        if (albedo.a <= 0.0) {
            discard;
        }
    }
#endif
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) {
        n = -n; // the far side of a two-sided plane or blade
    }
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    if (diffuse > 0.0) {
        diffuse *= lightAt(vWorld, n);
    }
    vec3 lit = albedo.rgb * (ambientAt(n) + uLightColor * diffuse);
    fragColor = vec4(fogged(lit), uAlphaMode == 1 ? albedo.a : 1.0);
}
)";

// Water: two ripple normal maps drifting across each other in world space,
// the sky mirrored more at grazing angles, the floor seen through it.
const std::string kWaterShader = kLighting + R"(
void main() {
    vec2 p = vWorld.xz * 0.2;
    vec3 a = texture(uTexture, p + uTime * vec2(0.021, 0.013)).xyz * 2.0 - 1.0;
    vec3 b = texture(uTexture, p * 1.37 - uTime * vec2(0.017, 0.024)).xyz * 2.0 - 1.0;
    vec2 slope = (a.xy + b.xy) * 0.35;
    vec3 n = normalize(vec3(slope.x, 1.0, slope.y));
    vec3 view = normalize(vWorld - uEye);
    float facing = max(dot(-view, n), 0.0);
    float fresnel = 0.04 + 0.96 * pow(1.0 - facing, 5.0);
    vec3 r = reflect(view, n);
    r.y = abs(r.y);
    vec3 sky = skyColor(r, false);
    float diffuse = max(dot(n, -uLightDirection), 0.0) * lightAt(vWorld, vec3(0.0, 1.0, 0.0));
    vec3 body = vColor.rgb * (ambientAt(n) + uLightColor * diffuse * 0.6);
    vec3 h = normalize(-uLightDirection - view);
    float glint = pow(max(dot(n, h), 0.0), 120.0) * diffuse;
    vec3 c = mix(body, sky, clamp(fresnel * 0.85 + 0.1, 0.0, 1.0)) + uSunColor * glint;
    float alpha = vColor.a < 0.999 ? vColor.a : 0.55;
    fragColor = vec4(fogged(c), clamp(mix(alpha, 1.0, fresnel) + glint, 0.0, 1.0));
}
)";

// Instances lie interleaved in the buffer, so the per-instance attributes in bind() step by a
// whole DrawInstance and differ only in their offset.
constexpr GLsizei kInstanceStride = sizeof(DrawInstance);

std::string withShadowTexel(const std::string& source) {
    return "#define SHADOW_TEXEL " + std::to_string(1.0 / kShadowMapSize) + "\n" + source;
}

} // namespace

// Deletes GL objects, so the context that made them must still be current.
MeshPass::~MeshPass() {
    for (auto& [key, m] : m_meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    // Still 0 when init() was never called or failed, since the buffer is made only after all four
    // programs have built.
    if (m_instanceBuffer) {
        glDeleteBuffers(1, &m_instanceBuffer);
    }
}

// Compiles one variant and looks up its uniforms; on failure it returns before touching any
// location. All variants share this list although some don't use every uniform: GL ignores a
// glUniform call on location -1, so use() needs no special cases.
bool MeshPass::Program::build(bool gles, const std::string& fragment, std::string& error) {
    if (!program.build(gles, kVertexShader, withShadowTexel(fragment), error)) {
        return false;
    }
    sky.find(program);
    viewProjection = program.uniform("uViewProjection");
    eye = program.uniform("uEye");
    lightDirection = program.uniform("uLightDirection");
    lightColor = program.uniform("uLightColor");
    ambientSky = program.uniform("uAmbientSky");
    ambientGround = program.uniform("uAmbientGround");
    fogColor = program.uniform("uFogColor");
    fogRange = program.uniform("uFogRange");
    fogFromSky = program.uniform("uFogFromSky");
    shadowMatrix = program.uniform("uShadowMatrix");
    shadowOn = program.uniform("uShadowOn");
    shadowCentre = program.uniform("uShadowCentre");
    shadowRadius = program.uniform("uShadowRadius");
    alphaMode = program.uniform("uAlphaMode");
    time = program.uniform("uTime");
    texture = program.uniform("uTexture");
    shadowMap = program.uniform("uShadowMap");
    minWidth = program.uniform("uMinWidth");
    // Two kinds of sampler on one unit (both default to 0) fail every draw.
    glUseProgram(program.id());
    // Unit 0 holds the group's picture and unit 1 the shadow map, the same units that use() and
    // drawGroups() bind to. glUniform writes to the program in use, hence the glUseProgram around
    // these two.
    glUniform1i(texture, 0);
    glUniform1i(shadowMap, 1);
    glUseProgram(0);
    return true;
}

// Makes the program current and sends what stays the same for the whole frame. alphaMode and
// minWidth vary by group and are left to drawGroups(), which must set them after this call.
void MeshPass::Program::use(const DrawList& list, const Frame& frame) const {
    glUseProgram(program.id());
    sky.set(list);
    glUniformMatrix4fv(viewProjection, 1, GL_FALSE, glm::value_ptr(list.viewProjection));
    glUniform3fv(eye, 1, glm::value_ptr(list.eye));
    glUniform3fv(lightDirection, 1, glm::value_ptr(list.light.direction));
    glUniform3fv(lightColor, 1, glm::value_ptr(list.light.color));
    // Ambient from the sky above (bluer where the sky is) and from the
    // ground below (warmer and darker).
    const glm::vec3 zenith = glm::vec3(list.light.zenith);
    // The floor keeps a black zenith from dividing by zero.
    const float mean = std::max((zenith.r + zenith.g + zenith.b) / 3.f, 1e-3f);
    // Dividing by the mean leaves only the hue, so the tint shifts colour without changing the
    // average brightness. A zenith of (0.2, 0.4, 0.9) has mean 0.5 and ratio (0.4, 0.8, 1.8); with
    // alpha 1 a quarter of that is mixed in, giving (0.85, 0.95, 1.2). Alpha 0 gives no tint.
    const glm::vec3 skyTint = glm::mix(glm::vec3(1.f), zenith / mean, 0.25f * list.light.zenith.a);
    glUniform3fv(ambientSky, 1, glm::value_ptr(list.light.ambient * skyTint));
    // ambientAt() blends the two by the normal's y: a face looking up takes the sky's, one looking
    // down the ground's, and a vertical wall half of both.
    glUniform3fv(ambientGround, 1,
                 glm::value_ptr(list.light.ambient * glm::vec3(0.72f, 0.64f, 0.55f)));
    glUniform4fv(fogColor, 1, glm::value_ptr(list.light.fogColor));
    glUniform2f(fogRange, list.light.fogStart, list.light.fogEnd);
    glUniform1f(fogFromSky, list.light.fogFromSky ? 1.f : 0.f);
    // Needs both a map and a list that asks for shadows. When off, lightAt() returns full light
    // before it reads the matrix, centre or map.
    const bool shadows = frame.shadowMap && list.shadow.enabled;
    glUniform1f(shadowOn, shadows ? 1.f : 0.f);
    glUniformMatrix4fv(shadowMatrix, 1, GL_FALSE, glm::value_ptr(list.shadow.viewProjection));
    glUniform3fv(shadowCentre, 1, glm::value_ptr(list.shadow.centre));
    // The shader divides by the radius to fade shadows out near the rim, so it must not be 0. With
    // a radius of 50 the fade runs from 40 to 50 units from the centre.
    glUniform1f(shadowRadius, std::max(list.shadow.radius, 1e-3f));
    glUniform1f(time, frame.time);
    glUniform1i(texture, 0);
    glUniform1i(shadowMap, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? frame.shadowMap : 0);
    // drawGroups() binds its pictures without choosing a unit, so unit 0 has to be the active one
    // on return.
    glActiveTexture(GL_TEXTURE0);
}

// Stops at the first program that fails, leaving its message in error. The cutout variant defines
// TEXTURED too, because the alpha it cuts by comes from the picture; the water samples its texture
// without any define.
bool MeshPass::init(bool gles, std::string& error) {
    if (!m_plain.build(gles, kSurfaceShader, error) ||
        !m_surface.build(gles, "#define TEXTURED 1\n" + kSurfaceShader, error) ||
        !m_cutout.build(gles, "#define TEXTURED 1\n#define CUTOUT 1\n" + kSurfaceShader, error) ||
        !m_water.build(gles, kWaterShader, error)) {
        return false;
    }
    glGenBuffers(1, &m_instanceBuffer);
    return true;
}

// Returns the cached buffers for a key, building them on first use, which may be in the middle of
// a draw. Kind, variant and detail all count, so two capsule ratios are two entries. The reference
// stays valid as more meshes are added, since std::map doesn't move its elements. A build changes
// the bound vertex array and array buffer, so the caller must bind its own afterwards.
MeshPass::GpuMesh& MeshPass::mesh(const MeshKey& key) {
    auto it = m_meshes.find(key);
    if (it != m_meshes.end()) {
        return it->second;
    }
    const MeshData data = buildMesh(key);
    GpuMesh m;
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    m.closed = meshIsClosed(key.kind);
    glGenVertexArrays(1, &m.vao);
    // Bound before the rest, because the vertex array records the attribute setup and the index
    // buffer made below.
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertices);
    // An attribute pointer keeps the buffer bound at the time of the glVertexAttribPointer call,
    // so this must come before the three pointers.
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    // Location 7, since the instance's matrix takes 2 to 5 and its colour 6. These numbers must
    // match the layout locations in kVertexShader.
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
    glGenBuffers(1, &m.indices);
    // This binding belongs to the vertex array: unbinding the index buffer while the array is
    // still bound would leave the mesh without indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    // Divisor 1 advances these once per instance instead of once per vertex. Their pointers are
    // not set here, as they depend on where a group starts; bind() must set them before a draw.
    for (GLuint a : {2u, 3u, 4u, 5u, 6u, 8u}) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    // GpuMesh holds only plain GL names and has no destructor, so copying it into the map deletes
    // nothing.
    return m_meshes.emplace(key, m).first->second;
}

// Counts first, then allocates once and fills in the same order. With groups of 3 and 5 instances
// and 4 casters, the store holds 12, the second group starts at instance 3 and casterBase() is 8.
void MeshPass::upload(const DrawList& list) {
    std::size_t count = 0;
    for (const DrawGroup& g : list.groups) {
        count += g.instances.size();
    }
    m_casterBase = count;
    if (list.shadow.enabled) {
        for (const DrawGroup& g : list.shadow.casters) {
            count += g.instances.size();
        }
    }
    if (count == 0) {
        return;
    }
    // Straight from the groups' arrays: a copy of them all first was one
    // more array as large as the frame.
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    // A null pointer allocates without copying. The driver can then leave the old store to draws
    // that still read it, instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(DrawInstance)), nullptr,
                 GL_STREAM_DRAW); // a fresh store each frame
    std::size_t at = 0;
    auto put = [&](const DrawGroup& g) {
        const std::size_t bytes = g.instances.size() * sizeof(DrawInstance);
        // An empty group writes nothing and doesn't move the offset, just as it adds 0 to the
        // running index in drawGroups().
        if (bytes > 0) {
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at),
                            static_cast<GLsizeiptr>(bytes), g.instances.data());
            at += bytes;
        }
    };
    for (const DrawGroup& g : list.groups) {
        put(g);
    }
    // Must be the same condition as in the count above, or the casters would be written past the
    // end of the store.
    if (list.shadow.enabled) {
        for (const DrawGroup& g : list.shadow.casters) {
            put(g);
        }
    }
}

// The start instance goes into the attribute pointers because the draw call in drawGroups() has no
// base instance argument. Call it after upload(), and again for each group, since groups sharing a
// mesh share its vertex array. That array stays bound for the caller's draw.
GLsizei MeshPass::bind(const MeshKey& key, std::size_t first) {
    GpuMesh& m = mesh(key);
    glBindVertexArray(m.vao);
    // Bound after mesh(), which may have left a vertex buffer here; the pointers below would
    // otherwise read instances from it.
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    const std::size_t base = first * sizeof(DrawInstance);
    // A mat4 attribute takes four locations, one per column, 16 bytes apart: column 2 goes to
    // location 4 at base + 32. This relies on the matrix being at the start of DrawInstance.
    for (GLuint column = 0; column < 4; ++column) {
        glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                              reinterpret_cast<const void*>(base + column * sizeof(glm::vec4)));
    }
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                          reinterpret_cast<const void*>(base + offsetof(DrawInstance, color)));
    glVertexAttribPointer(8, 2, GL_FLOAT, GL_FALSE, kInstanceStride,
                          reinterpret_cast<const void*>(base + offsetof(DrawInstance, tiling)));
    return m.indexCount;
}

int MeshPass::drawOpaque(const DrawList& list, const Frame& frame) {
    glClearColor(list.sky.r, list.sky.g, list.sky.b, 1.f);
    // glClear obeys the depth mask, so with writes off the last frame's depths would remain.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Checked after the clear, so a frame without a camera or groups still shows the sky colour.
    if (!list.hasCamera || list.groups.empty()) {
        return 0;
    }
    return drawGroups(list, frame, false);
}

int MeshPass::drawTransparent(const DrawList& list, const Frame& frame) {
    // Looking only at the last group relies on the list keeping its transparent groups at the end.
    // The empty() test must come first, as back() on an empty vector is undefined.
    if (!list.hasCamera || list.groups.empty() || !list.groups.back().transparent) {
        return 0;
    }
    return drawGroups(list, frame, true);
}

// Walks the whole list in order and draws the groups of one sort. frame.textures must not be null
// once a group is to be drawn. The depth, blend and cull switches are put back at the end.
int MeshPass::drawGroups(const DrawList& list, const Frame& frame, bool transparent) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The meshes are wound clockwise as the left-handed camera sees their
    // outsides.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Blended groups are still tested against the opaque depths but don't hide one another, so
        // they rely on the list's order from far to near.
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }

    const Program* current = nullptr;
    int calls = 0;
    std::size_t first = 0;
    for (const DrawGroup& g : list.groups) {
        const std::size_t count = g.instances.size();
        if (g.transparent != transparent) {
            // Skipped groups still take up room in the instance buffer; without this the later
            // ones would draw with other groups' instances.
            first += count;
            continue;
        }
        const Texture none;
        const Texture& t = g.texture.empty() ? none : frame.textures->get(g.texture);
        // Alpha-to-coverage needs samples; without them the edge is cut.
        const bool cutout = t.alpha && !transparent;
        // 1 is alpha-to-coverage, 2 a hard cut at half alpha, and 0 leaves alpha out of it, as for
        // every group in the transparent pass.
        const int mode = cutout ? (frame.multisample ? 1 : 2) : 0;
        // The order matters: water wins over anything its picture says, and the cutout program
        // comes before the merely textured one, so only meshes that need discard pay for it.
        const Program& p = g.water ? m_water : cutout ? m_cutout : t.id ? m_surface : m_plain;
        // Neighbouring groups with the same program send the frame's uniforms once: plain, plain,
        // surface makes two use() calls.
        if (&p != current) {
            p.use(list, frame);
            current = &p;
        }
        glBindTexture(GL_TEXTURE_2D, t.id ? t.id : frame.textures->white());
        glUniform1i(p.alphaMode, mode);
        // Only blades are widened. With a pixelSpan of 0.001, a blade 50 units away gets a half
        // width of at least 0.5 * 0.001 * 50 = 0.025 units.
        glUniform1f(p.minWidth, g.mesh.kind == MeshKind::Blade ? list.pixelSpan : 0.f);
        if (mode == 1) {
            glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        }
        const GLsizei indices = bind(g.mesh, first);
        // Set for each group, as an open mesh may follow a closed one. Planes and blades keep
        // their back faces, whose normals the surface shader flips.
        meshIsClosed(g.mesh.kind) ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(count));
        if (mode == 1) {
            // Switched off at once, so that it doesn't carry over to a following group with
            // another mode.
            glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        }
        ++calls;
        first += count;
    }
    glBindVertexArray(0);
    // The transparent pass turned depth writes off; left so, a later depth clear would do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    return calls;
}
