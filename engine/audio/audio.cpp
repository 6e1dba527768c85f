#include "engine/audio/audio.h"

#include "engine/scene/runtime.h"

#include <algorithm>

namespace engine {

void SilentAudio::keep(Request r) {
    if (requests.size() >= kKept)
        requests.erase(requests.begin(), requests.begin() + kKept / 2);
    requests.push_back(std::move(r));
}

void SilentAudio::play(std::string_view name, float volume, AudioBus bus) {
    keep({std::string(name), false, false, glm::vec3(0.f), volume, bus});
}

void SilentAudio::playAt(std::string_view name, const glm::vec3& position, float volume) {
    keep({std::string(name), false, true, position, volume, AudioBus::Effects});
}

LoopId SilentAudio::startLoop(std::string_view name, float volume, AudioBus bus) {
    LoopId id = m_next++;
    keep({std::string(name), true, false, glm::vec3(0.f), volume, bus});
    activeLoops.push_back(id);
    return id;
}

void SilentAudio::moveLoop(LoopId loop, const glm::vec3& position) {
    if (std::find(activeLoops.begin(), activeLoops.end(), loop) != activeLoops.end()) {
        loopPositions[loop] = position;
    }
}
void SilentAudio::setLoopVolume(LoopId, float) {}

void SilentAudio::stopLoop(LoopId loop) {
    activeLoops.erase(std::remove(activeLoops.begin(), activeLoops.end(), loop), activeLoops.end());
    loopPositions.erase(loop);
}

void SilentAudio::setListener(const glm::vec3& position, const glm::vec3&) {
    listener = position;
}

void SilentAudio::setBusVolume(AudioBus bus, float volume) {
    (bus == AudioBus::Effects ? effects : ambience) = volume;
}

int SilentAudio::count(std::string_view name) const {
    return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                          [&](const Request& r) { return r.name == name; }));
}

AudioDevice& audio() {
    if (Runtime* rt = Runtime::current(); rt && rt->services.audio)
        return *rt->services.audio;
    static SilentAudio silent;
    return silent;
}

} // namespace engine
