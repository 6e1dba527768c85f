#pragma once
// A sound an object makes while it is enabled: a loop (water by the pond, the
// meadow's wind) that starts when the object shows and stops when it hides,
// or a one-shot played each time it is enabled. A positional source is heard
// from where its object stands and its loop follows the object; a flat one is
// heard the same everywhere.
//
// The listener: every frame the ears go where the scene's first enabled
// camera is, so scenes need no data for it.
#include "engine/audio/audio.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/scene/runtime.h"

#include <string>

namespace engine {

class Camera;

class AudioSource : public Script<AudioSource> {
public:
    std::string sound; // a name of data/sounds, without ".wav"
    bool loop = true;
    float volume = 1.f;           // 0..1, before the buses
    std::string bus = "ambience"; // "effects" or "ambience"
    bool positional = false;      // heard from the object's place, else flat

    void fields(FieldVisitor& v) override {
        v.field("sound", sound);
        v.field("loop", loop);
        v.field("volume", volume);
        v.field("bus", bus);
        v.field("positional", positional);
    }

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

    LoopId playing() const { return m_loop; }
    AudioBus audioBus() const;

private:
    void begin();

    LoopId m_loop = 0;
};

// Puts the listener at the main camera after the late steps of every frame.
class AudioListenerSystem : public FrameSystem {
public:
    void draw(Runtime& rt) override;

private:
    Ref<Camera> m_eye; // found again only when it goes or is switched off
};

void registerAudioComponents(class ComponentRegistry& registry);

} // namespace engine
