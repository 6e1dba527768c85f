/*
 * Opens the first haptic device that can rumble and wraps it in an object that owns both the
 * device and one count on SDL's haptic subsystem; its destructor gives both back, the device
 * first.
 */
#include "app/SdlHaptics.h"

#include "engine/log.h"

#include <SDL.h>
#include <algorithm>
#include <string>

namespace {

class SdlHaptics : public engine::Haptics {
public:
    explicit SdlHaptics(SDL_Haptic* device) : m_device(device) {}
    ~SdlHaptics() override {
        SDL_HapticClose(m_device);
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    void rumble(float strength, float seconds) override {
        strength = std::clamp(strength, 0.f, 1.f);
        // Written as !(seconds > 0) so that a NaN duration is turned away too.
        if (strength <= 0.f || !(seconds > 0.f)) {
            return;
        }
        // Capped at two seconds: 0.25 s gives 250 ms, 5 s gives 2000 ms.
        const auto ms = static_cast<Uint32>(std::min(seconds, 2.f) * 1000.f);
        SDL_HapticRumblePlay(m_device, strength, ms);
    }

private:
    SDL_Haptic* m_device;
};

} // namespace

std::unique_ptr<engine::Haptics> openSdlHaptics() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        return nullptr;
    }
    const int n = SDL_NumHaptics();
    for (int i = 0; i < n; ++i) {
        SDL_Haptic* device = SDL_HapticOpen(i);
        if (!device) {
            continue;
        }
        // SDL_HapticRumblePlay works only after a successful SDL_HapticRumbleInit, so a device
        // that fails either test is closed and the next one tried.
        if (SDL_HapticRumbleSupported(device) == SDL_TRUE && SDL_HapticRumbleInit(device) == 0) {
            const char* name = SDL_HapticName(i);
            engine::log(std::string("haptics: rumbling on '") + (name ? name : "a device") + "'");
            return std::make_unique<SdlHaptics>(device);
        }
        SDL_HapticClose(device);
    }
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    return nullptr;
}
