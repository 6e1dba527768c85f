#include "engine/render/debug_draw.h"

namespace engine {

bool DebugDraw::s_enabled = false;
std::vector<DebugLine> DebugDraw::s_lines;

void DebugDraw::setEnabled(bool enabled) {
    s_enabled = enabled;
    if (!enabled) {
        s_lines.clear();
    }
}

void DebugDraw::line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color) {
    if (!s_enabled) {
        return;
    }
    // A frame whose lines nobody clears must not grow without bound.
    if (s_lines.size() >= 100000) {
        return;
    }
    s_lines.push_back({from, to, color});
}

} // namespace engine
