#pragma once
// A phone's vibration. Scripts ask for a rumble of a strength and a length;
// a platform without a motor has no device (the runtime's haptics is null)
// and nothing happens.
#include <vector>

namespace engine {

class Haptics {
public:
    virtual ~Haptics() = default;
    // strength 0..1, seconds > 0; a new rumble replaces one still running.
    virtual void rumble(float strength, float seconds) = 0;
};

// Keeps every rumble asked for; for tests.
class RecordingHaptics : public Haptics {
public:
    struct Rumble {
        float strength = 0.f;
        float seconds = 0.f;
    };
    void rumble(float strength, float seconds) override { rumbles.push_back({strength, seconds}); }
    std::vector<Rumble> rumbles;
};

// The runtime's device, or null.
Haptics* haptics();

} // namespace engine
