#pragma once
// Frame time in one place. The frame loop advances it; scripts read it.

namespace engine {

struct Time {
    float deltaTime = 0.f;         // scaled frame time, seconds
    float unscaledDeltaTime = 0.f; // real frame time, seconds
    float fixedDeltaTime = 0.02f;  // physics interval, seconds
    float timeScale = 1.f;         // 0 stops physics steps and scaled time
    double time = 0.0;             // scaled seconds since start
    double unscaledTime = 0.0;
    long long frameCount = 0;
    bool inFixedStep = false; // deltaTime reads fixedDeltaTime during a physics step
};

} // namespace engine
