#pragma once
// Sound: the game asks for sounds by name ("step_soil", "hit_wood", "click"),
// once or looping, in the world (at a position, heard from the listener) or
// flat (the interface, the ambience). A device plays them: SDL2_mixer in the
// window, the silent device headless and in tests, which keeps what it was
// asked so that tests can check that the game's events reach it.
//
// Three buses, each with a volume 0..1 that the player sets (stored by the
// game): master scales everything, effects the one-shots and world loops,
// ambience the ambient loops. Muted (an ad on screen), nothing is heard and
// the loops keep their place.
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AudioBus { Effects, Ambience };

// A looping sound that plays until stopped; 0 is no loop.
using LoopId = int;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // One-shots. volume 0..1 before the buses; an unknown name is logged once.
    virtual void play(std::string_view name, float volume = 1.f,
                      AudioBus bus = AudioBus::Effects) = 0;
    virtual void playAt(std::string_view name, const glm::vec3& position, float volume = 1.f) = 0;

    // Loops, flat (position none) or in the world.
    virtual LoopId startLoop(std::string_view name, float volume = 1.f,
                             AudioBus bus = AudioBus::Ambience) = 0;
    virtual void moveLoop(LoopId loop, const glm::vec3& position) = 0;
    virtual void setLoopVolume(LoopId loop, float volume) = 0;
    virtual void stopLoop(LoopId loop) = 0;

    // Where the player hears from (the camera), each frame.
    virtual void setListener(const glm::vec3& position, const glm::vec3& forward) = 0;

    virtual void setMasterVolume(float volume) = 0;
    virtual void setBusVolume(AudioBus bus, float volume) = 0;
    virtual void setMuted(bool muted) = 0;
    virtual bool muted() const = 0;
    // The game is away (minimised, out of focus, in the background): nothing
    // plays, whatever the mute says, until it is back.
    virtual void setSuspended(bool suspended) = 0;
    virtual bool suspended() const = 0;
};

// Plays nothing; remembers every request, in order, for tests.
class SilentAudio : public AudioDevice {
public:
    struct Request {
        std::string name;
        bool loop = false;
        bool positioned = false;
        glm::vec3 position{0.f};
        float volume = 1.f;
        AudioBus bus = AudioBus::Effects;
    };

    void play(std::string_view name, float volume = 1.f, AudioBus bus = AudioBus::Effects) override;
    void playAt(std::string_view name, const glm::vec3& position, float volume = 1.f) override;
    LoopId startLoop(std::string_view name, float volume = 1.f,
                     AudioBus bus = AudioBus::Ambience) override;
    void moveLoop(LoopId loop, const glm::vec3& position) override;
    void setLoopVolume(LoopId loop, float volume) override;
    void stopLoop(LoopId loop) override;
    void setListener(const glm::vec3& position, const glm::vec3& forward) override;
    void setMasterVolume(float volume) override { master = volume; }
    void setBusVolume(AudioBus bus, float volume) override;
    void setMuted(bool muted) override { m_muted = muted; }
    bool muted() const override { return m_muted; }
    void setSuspended(bool suspended) override { m_suspended = suspended; }
    bool suspended() const override { return m_suspended; }

    // How many one-shots (and loop starts) of this name were asked for.
    int count(std::string_view name) const;
    std::vector<Request> requests;
    std::vector<LoopId> activeLoops;
    std::map<LoopId, glm::vec3> loopPositions; // of the loops heard in the world
    float master = 1.f, effects = 1.f, ambience = 1.f;
    glm::vec3 listener{0.f};

    // Keeps the newest requests only, so a long run does not grow.
    static constexpr std::size_t kKept = 4096;

private:
    void keep(Request r);
    bool m_muted = false;
    bool m_suspended = false;
    LoopId m_next = 1;
};

// The current runtime's device; a silent one when the runtime has none, so
// scripts never test for it.
AudioDevice& audio();

} // namespace engine
