/*
 * Builds GL programs from shader sources that carry no version line of their own. build() puts the
 * prelude for the current GL flavour in front of both stages, compiles them one after the other
 * and links them; a failure at any step frees what was made so far and leaves GL's log in the
 * error text. The sky function is kept here as text for other passes to paste into their fragment
 * shaders.
 */
#include "app/Shaders.h"

#include <vector>

// The #version line must come before any other code, so this goes first in the source. GLSL ES has
// no default precision for floats in fragment shaders or for shadow samplers; without these lines
// such shaders would not compile there.
std::string shaderPrelude(bool gles) {
    return gles ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n"
                  "precision highp sampler2DShadow;\n"
                : "#version 330 core\n";
}

// The gradient is a smoothstep over the height of d, which should have length 1: d.y = 0.53 gives
// x = 0.5 and half the blend, while 0.06 and below stay at the horizon colour. The glow is narrow:
// at toSun = 0.98, g^48 is about 0.38, so about 17% of the sun's colour is mixed in.
const char* const kSkyGlsl = R"(
uniform vec3 uHorizon;
uniform vec4 uZenith;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform float uSunCos;
vec3 skyColor(vec3 d, bool disc) {
    // A pale band holds at the horizon, then the blue deepens upwards.
    float x = clamp((d.y - 0.06) / 0.94, 0.0, 1.0);
    vec3 c = mix(uHorizon, uZenith.rgb, x * x * (3.0 - 2.0 * x) * uZenith.a);
    float toSun = dot(d, uSunDirection);
    float g = max(toSun, 0.0); // g^48 by squaring, cheaper than pow()
    float g2 = g * g, g4 = g2 * g2, g8 = g4 * g4, g16 = g8 * g8;
    float glow = g16 * g16 * g16;
    c = mix(c, uSunColor, glow * 0.45);
    if (disc) {
        c = mix(c, uSunColor * 1.2, smoothstep(uSunCos - 0.00015, uSunCos + 0.00015, toSun));
    }
    return c;
}
)";

namespace {

std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
            : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // At least one zero byte, so that the text is terminated even when GL has no log.
    std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, text.data())
            : glGetShaderInfoLog(object, length, nullptr, text.data());
    return text.data();
}

// Returns 0 on failure; otherwise the caller owns the shader and must delete it.
GLuint compile(GLenum stage, const std::string& source, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader: " + infoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

ShaderProgram::~ShaderProgram() {
    if (m_id) {
        glDeleteProgram(m_id);
    }
}

bool ShaderProgram::build(bool gles, std::string_view vertex, std::string_view fragment,
                          std::string& error) {
    const std::string prelude = shaderPrelude(gles);
    const GLuint vs = compile(GL_VERTEX_SHADER, prelude + std::string(vertex), error);
    if (!vs) {
        return false;
    }
    const GLuint fs = compile(GL_FRAGMENT_SHADER, prelude + std::string(fragment), error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    m_id = glCreateProgram();
    glAttachShader(m_id, vs);
    glAttachShader(m_id, fs);
    glLinkProgram(m_id);
    // Detached, so that the stages' compiled forms are freed now: the linked
    // program keeps its own, and an attached stage lives as long as it does.
    glDetachShader(m_id, vs);
    glDetachShader(m_id, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(m_id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "shader program: " + infoLog(m_id, true);
        glDeleteProgram(m_id);
        // Zeroed so that the destructor does not delete the program a second time.
        m_id = 0;
        return false;
    }
    return true;
}
