#pragma once
// Lines for the developer's view (--dev): scripts add them during a frame,
// the app's renderer draws the frame's lines over the world and then clears
// them. Switched off (the default) a call costs one test and keeps nothing.
#include <glm/glm.hpp>
#include <vector>

namespace engine {

struct DebugLine {
    glm::vec3 from{0.f};
    glm::vec3 to{0.f};
    glm::vec4 color{1.f};
};

class DebugDraw {
public:
    static bool enabled() { return s_enabled; }
    static void setEnabled(bool enabled);

    static void line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color);
    static const std::vector<DebugLine>& lines() { return s_lines; }
    // After the lines have been drawn (or skipped) for the frame.
    static void clear() { s_lines.clear(); }

    static constexpr glm::vec4 kYellow{1.f, 0.92f, 0.016f, 1.f};

private:
    static bool s_enabled;
    static std::vector<DebugLine> s_lines;
};

} // namespace engine
