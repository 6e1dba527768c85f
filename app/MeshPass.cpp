#include "app/MeshPass.h"

#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

namespace {

constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Normals go through the inverse transpose, which is the cofactor matrix
    // up to a factor; only its sign matters once normalised.
    mat3 m = mat3(model);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float handedness = dot(m[0], cofactor[0]) < 0.0 ? -1.0 : 1.0;
    vNormal = cofactor * aNormal * handedness;
    vWorld = world.xyz;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

constexpr const char* kFragmentShader = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uEye;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec4 uFogColor;
uniform vec2 uFogRange;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) {
        n = -n; // the far side of a two-sided plane or blade
    }
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    vec3 lit = vColor.rgb * (uAmbient + uLightColor * diffuse);
    float span = max(uFogRange.y - uFogRange.x, 0.0001);
    float fog = clamp((distance(vWorld, uEye) - uFogRange.x) / span, 0.0, 1.0) * uFogColor.a;
    fragColor = vec4(mix(lit, uFogColor.rgb, fog), vColor.a);
}
)";

constexpr GLsizei kInstanceStride = sizeof(DrawInstance);

} // namespace

MeshPass::~MeshPass() {
    for (auto& [key, m] : m_meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    if (m_instanceBuffer) {
        glDeleteBuffers(1, &m_instanceBuffer);
    }
}

bool MeshPass::init(bool gles, std::string& error) {
    if (!m_program.build(gles, kVertexShader, kFragmentShader, error)) {
        return false;
    }
    m_uViewProjection = m_program.uniform("uViewProjection");
    m_uEye = m_program.uniform("uEye");
    m_uLightDirection = m_program.uniform("uLightDirection");
    m_uLightColor = m_program.uniform("uLightColor");
    m_uAmbient = m_program.uniform("uAmbient");
    m_uFogColor = m_program.uniform("uFogColor");
    m_uFogRange = m_program.uniform("uFogRange");
    glGenBuffers(1, &m_instanceBuffer);
    return true;
}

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
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertices);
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
    glGenBuffers(1, &m.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    for (GLuint a = 2; a <= 6; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return m_meshes.emplace(key, m).first->second;
}

int MeshPass::draw(const DrawList& list) {
    glClearColor(list.sky.r, list.sky.g, list.sky.b, 1.f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!list.hasCamera || list.groups.empty()) {
        return 0;
    }

    m_upload.clear();
    for (const DrawGroup& g : list.groups) {
        m_upload.insert(m_upload.end(), g.instances.begin(), g.instances.end());
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    const auto bytes = static_cast<GLsizeiptr>(m_upload.size() * sizeof(DrawInstance));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW); // a fresh store each frame
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, m_upload.data());

    glUseProgram(m_program.id());
    glUniformMatrix4fv(m_uViewProjection, 1, GL_FALSE, glm::value_ptr(list.viewProjection));
    glUniform3fv(m_uEye, 1, glm::value_ptr(list.eye));
    glUniform3fv(m_uLightDirection, 1, glm::value_ptr(list.light.direction));
    glUniform3fv(m_uLightColor, 1, glm::value_ptr(list.light.color));
    glUniform3fv(m_uAmbient, 1, glm::value_ptr(list.light.ambient));
    glUniform4fv(m_uFogColor, 1, glm::value_ptr(list.light.fogColor));
    glUniform2f(m_uFogRange, list.light.fogStart, list.light.fogEnd);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The meshes are wound clockwise as the left-handed camera sees their
    // outsides.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    int calls = 0;
    std::size_t first = 0;
    for (const DrawGroup& g : list.groups) {
        GpuMesh& m = mesh(g.mesh);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
        const std::size_t base = first * sizeof(DrawInstance);
        for (GLuint column = 0; column < 4; ++column) {
            glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                                  reinterpret_cast<const void*>(base + column * sizeof(glm::vec4)));
        }
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                              reinterpret_cast<const void*>(base + offsetof(DrawInstance, color)));
        m.closed ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        if (g.transparent) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(g.instances.size()));
        ++calls;
        first += g.instances.size();
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    return calls;
}
