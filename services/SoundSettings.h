#pragma once
// The volume sliders of the settings panel: master, effects and ambience,
// 0..1, stored as the player moves them ("volume_master", "volume_effects",
// "volume_ambience", default 1) and given to the sound device at once. The
// stored values reach the device when the scene is created, whether or not
// the panel has ever been opened.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

namespace engine {
class Slider;
}

class SoundSettings : public engine::Script<SoundSettings> {
public:
    static constexpr const char* kMasterKey = "volume_master";
    static constexpr const char* kEffectsKey = "volume_effects";
    static constexpr const char* kAmbienceKey = "volume_ambience";

    engine::Ref<engine::Slider> master;
    engine::Ref<engine::Slider> effects;
    engine::Ref<engine::Slider> ambience;

    void awake() override;
    void start() override;
    void fields(engine::FieldVisitor& v) override;

    void ChangeMaster();
    void ChangeEffects();
    void ChangeAmbience();

    // A stored volume, or 1 when there is none or it is not one (logged).
    static float StoredVolume(const char* key);
    // Every stored volume to the current sound device.
    static void ApplyStoredVolumes();
};
