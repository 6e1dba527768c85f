#include "engine/audio/audio_source.h"

#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

AudioBus AudioSource::audioBus() const {
    if (bus == "effects") {
        return AudioBus::Effects;
    }
    if (bus != "ambience") {
        logWarning("AudioSource \"" + gameObject().name() + "\": bus \"" + bus +
                   "\" is no bus; ambience");
    }
    return AudioBus::Ambience;
}

// The first time before the first frame, when the fields are all set; then
// each time it is enabled again.
void AudioSource::start() {
    begin();
}

void AudioSource::onEnable() {
    if (started()) {
        begin();
    }
}

void AudioSource::begin() {
    if (sound.empty() || m_loop != 0) {
        return;
    }
    AudioDevice& device = audio();
    const glm::vec3 at = transform().position();
    if (!loop) {
        if (positional) {
            device.playAt(sound, at, volume);
        } else {
            device.play(sound, volume, audioBus());
        }
        return;
    }
    m_loop = device.startLoop(sound, volume, audioBus());
    if (positional && m_loop != 0) {
        device.moveLoop(m_loop, at);
    }
}

void AudioSource::onDisable() {
    if (m_loop != 0) {
        audio().stopLoop(m_loop);
        m_loop = 0;
    }
}

void AudioSource::lateUpdate() {
    if (positional && m_loop != 0) {
        audio().moveLoop(m_loop, transform().position());
    }
}

void AudioListenerSystem::draw(Runtime& rt) {
    if (!m_eye || !m_eye->isActiveAndEnabled()) {
        m_eye = nullptr;
        // Through the scene's index of cameras: with none in the scene this
        // runs every frame.
        rt.scene.forEachLive<Camera>([&](Camera& c) {
            m_eye = &c;
            return false;
        });
    }
    if (const Camera* eye = m_eye.get()) {
        const Transform& t = eye->transform();
        audio().setListener(t.position(), t.forward());
    }
}

void registerAudioComponents(ComponentRegistry& registry) {
    registry.add<AudioSource>("AudioSource");
}

} // namespace engine
