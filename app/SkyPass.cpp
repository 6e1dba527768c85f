/*
 * Draws the sky as one triangle at the far plane, with the view direction of each pixel worked out
 * from the inverse camera matrix. SkyUniforms holds the locations that kSkyGlsl needs and fills
 * them from the DrawList: find() runs once after the program is built, set() at each draw while
 * that program is in use.
 */
#include "app/SkyPass.h"

#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <string>

namespace {

// Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), a triangle that covers the whole
// screen. With z = w = 1 its depth is exactly 1.
constexpr const char* kVertexShader = R"(
uniform mat4 uInverseViewProjection;
out vec4 vFar;
void main() {
    // One triangle over the whole screen, from the vertex number alone.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vFar = uInverseViewProjection * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Joined at start-up; kSkyGlsl is a constant pointer to a literal, so it is set before this runs.
const std::string kFragmentShader = std::string(kSkyGlsl) + R"(
uniform vec3 uEye;
in vec4 vFar;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 d = normalize(vFar.xyz / vFar.w - uEye);
    fragColor = vec4(skyColor(d, true), 1.0);
}
)";

} // namespace

void SkyUniforms::find(const ShaderProgram& program) {
    horizon = program.uniform("uHorizon");
    zenith = program.uniform("uZenith");
    sunDirection = program.uniform("uSunDirection");
    sunColor = program.uniform("uSunColor");
    sunCos = program.uniform("uSunCos");
}

void SkyUniforms::set(const DrawList& list) const {
    glUniform3fv(horizon, 1, glm::value_ptr(glm::vec3(list.sky)));
    glUniform4fv(zenith, 1, glm::value_ptr(list.light.zenith));
    const glm::vec3 toSun = -list.light.direction;
    glUniform3fv(sunDirection, 1, glm::value_ptr(toSun));
    // The sun's own colour, bright whatever the light's intensity.
    const glm::vec3 c = list.light.color;
    // Scales the brightest channel to 1: (2, 1, 0.5) becomes (1, 0.5, 0.25). The floor keeps a
    // black light from dividing by zero.
    const float peak = std::max(std::max(c.r, c.g), std::max(c.b, 1e-4f));
    glUniform3fv(sunColor, 1, glm::value_ptr(glm::min(c / peak, glm::vec3(1.f))));
    const float radius = glm::radians(list.light.sunSize);
    // No cosine reaches 2, so a size of zero or less hides the disc.
    glUniform1f(sunCos, list.light.sunSize > 0.f ? std::cos(radius) : 2.f);
}

SkyPass::~SkyPass() {
    if (m_vao) {
        glDeleteVertexArrays(1, &m_vao);
    }
}

bool SkyPass::init(bool gles, std::string& error) {
    if (!m_program.build(gles, kVertexShader, kFragmentShader, error)) {
        return false;
    }
    m_sky.find(m_program);
    m_uInverseViewProjection = m_program.uniform("uInverseViewProjection");
    glGenVertexArrays(1, &m_vao); // core profiles draw nothing without one bound
    return true;
}

int SkyPass::draw(const DrawList& list) {
    if (!list.hasCamera) {
        return 0;
    }
    glUseProgram(m_program.id());
    m_sky.set(list);
    glUniform3fv(m_program.uniform("uEye"), 1, glm::value_ptr(list.eye));
    const glm::mat4 inverse = glm::inverse(list.viewProjection);
    glUniformMatrix4fv(m_uInverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    glEnable(GL_DEPTH_TEST);
    // The sky's depth equals the cleared depth of 1, which GL_LESS would reject.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(m_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Put back on, since a later depth clear would otherwise do nothing.
    glDepthMask(GL_TRUE);
    return 1;
}
