#pragma once
// Small numeric helpers shared by scripts.
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// Critically damped smoothing of current toward target over dt with the
// smoothing time (seconds), no speed limit; rate carries between calls. A
// result that would pass the target stops on it with rate 0.
inline float smoothDamp(float current, float target, float& rate, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    const float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (rate + omega * change) * dt;
    rate = (rate - omega * temp) * e;
    float result = target + (change + temp) * e;
    if ((target - current > 0.f) == (result > target)) {
        result = target;
        rate = 0.f;
    }
    return result;
}

inline float clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}

// Rotation of deg degrees about an axis (left-handed frame: positive about Y
// turns right, about X pitches down).
inline glm::quat angleAxis(float degrees, const glm::vec3& axis) {
    return glm::angleAxis(glm::radians(degrees), axis);
}

// Spherical interpolation by t clamped to 0..1, the short way round.
inline glm::quat slerpClamped(const glm::quat& from, const glm::quat& to, float t) {
    return glm::normalize(glm::slerp(from, to, clamp01(t)));
}

// The heading of a rotation: the angle about Y, in degrees, of its forward
// axis (0 looking along +Z, 90 along +X).
inline float yawDegrees(const glm::quat& q) {
    const glm::vec3 f = q * glm::vec3(0.f, 0.f, 1.f);
    return glm::degrees(std::atan2(f.x, f.z));
}

} // namespace engine
