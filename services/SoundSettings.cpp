/*
 * Carries three volumes between the save store, the sound device and the sliders. awake sends the
 * stored values to the device, and start sets up the sliders from the same values. From then on a
 * slider change runs one of the Change methods, which writes the slider's value to the store and
 * the device together.
 */
#include "services/SoundSettings.h"

#include "engine/audio/audio.h"
#include "engine/log.h"
#include "engine/store/save_store.h"
#include "engine/text/text.h"
#include "engine/ui/slider.h"

#include <cmath>

void SoundSettings::fields(engine::FieldVisitor& v) {
    v.field("master", master);
    v.field("effects", effects);
    v.field("ambience", ambience);
}

// The range check lets 0 and 1 through; a stored 1.5, -0.2 or NaN is logged and read as 1. The bad
// entry itself stays in the store.
float SoundSettings::StoredVolume(const char* key) {
    engine::SaveStore& store = engine::store();
    if (!store.hasKey(key)) {
        return 1.f;
    }
    const float v = store.getFloat(key, 1.f);
    if (!std::isfinite(v) || v < 0.f || v > 1.f) {
        engine::logWarning(std::string(key) + " " + engine::text::formatFloat(v) +
                           " is no volume; 1");
        return 1.f;
    }
    return v;
}

void SoundSettings::ApplyStoredVolumes() {
    engine::AudioDevice& device = engine::audio();
    device.setMasterVolume(StoredVolume(kMasterKey));
    device.setBusVolume(engine::AudioBus::Effects, StoredVolume(kEffectsKey));
    device.setBusVolume(engine::AudioBus::Ambience, StoredVolume(kAmbienceKey));
}

void SoundSettings::awake() {
    ApplyStoredVolumes();
}

void SoundSettings::start() {
    // The callbacks hold this Ref instead of a bare pointer, so a slider that outlives the script
    // finds it empty and does nothing.
    engine::Ref<SoundSettings> self = this;
    auto bind = [&](engine::Slider* slider, const char* key, void (SoundSettings::*handler)()) {
        if (!slider) {
            return;
        }
        // The range is set before the value, so the value is placed on the 0..1 scale.
        slider->setRange(0.f, 1.f);
        // Shown as stored; nothing is written until the player moves it.
        slider->setValueWithoutNotify(StoredVolume(key));
        // The float passed in is ignored; the handler reads the slider itself.
        slider->onValueChanged = [self, handler](float) {
            if (self) {
                (self.get()->*handler)();
            }
        };
    };
    bind(master.get(), kMasterKey, &SoundSettings::ChangeMaster);
    bind(effects.get(), kEffectsKey, &SoundSettings::ChangeEffects);
    bind(ambience.get(), kAmbienceKey, &SoundSettings::ChangeAmbience);
}

void SoundSettings::ChangeMaster() {
    if (master) {
        engine::store().setFloat(kMasterKey, master->value());
        engine::audio().setMasterVolume(master->value());
    }
}

void SoundSettings::ChangeEffects() {
    if (effects) {
        engine::store().setFloat(kEffectsKey, effects->value());
        engine::audio().setBusVolume(engine::AudioBus::Effects, effects->value());
    }
}

void SoundSettings::ChangeAmbience() {
    if (ambience) {
        engine::store().setFloat(kAmbienceKey, ambience->value());
        engine::audio().setBusVolume(engine::AudioBus::Ambience, ambience->value());
    }
}
