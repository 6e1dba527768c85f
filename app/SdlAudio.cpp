/*
 * Plays sounds through SDL_mixer on a fixed set of channels. openSdlAudio opens the device, then
 * loads the sounds. One-shots and loops both go through start, which picks a channel, records its
 * settings in m_state and has apply turn them into volume and panning. Later changes to the
 * listener, a loop or a volume edit the stored state and call apply again. Loops are known to
 * callers by id, and m_loops maps each id to its channel.
 */
#include "app/SdlAudio.h"

#include "engine/log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <set>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kChannels = 24;
constexpr float kHearing = 45.f; // scene units: farther sounds are not heard
constexpr float kNear = 3.f;     // within this a sound is at its full volume

// A machine without a sound card makes the sound library's probing print a
// dozen lines of its own to stderr; while the device opens they go nowhere
// (the failure itself is reported from SDL's error text).
class QuietStderr {
public:
    // Flushing first sends text already buffered to the real stderr. If the descriptor could not
    // be saved, the redirect is skipped, since there would be no way back from it.
    QuietStderr() {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && null >= 0) {
            dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            close(null);
        }
    }
    ~QuietStderr() {
        // Flush while stderr still points at /dev/null, so that text buffered in the meantime is
        // dropped and not printed after the restore.
        std::fflush(stderr);
        if (m_saved >= 0) {
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int m_saved = -1;
};

class SdlAudio final : public engine::AudioDevice {
public:
    // Playback is halted before the chunks it reads from are freed. The chunks are freed even when
    // SDL has already shut down; the device calls are then left out.
    ~SdlAudio() override {
        if (alive()) {
            Mix_HaltChannel(-1);
        }
        for (auto& [name, chunk] : m_chunks) {
            Mix_FreeChunk(chunk);
        }
        if (alive()) {
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    bool open(std::string& error) {
        // Lasts until open returns, so what the caller logs about a failure is visible again.
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        // The buffer of 1024 sample frames at 22050 Hz adds about 46 ms before a sound is heard.
        if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) != 0) {
            error = Mix_GetError();
            // Undoes the successful SDL_InitSubSystem; the error text is copied first, before
            // further SDL calls can change it.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(kChannels);
        m_open = true;
        return true;
    }

    void load(const std::filesystem::path& dir) {
        // Sized even if no sound loads, because apply and freeChannel index it by channel number.
        m_state.assign(kChannels, Channel{});
        std::error_code ec;
        // With ec passed, a directory that cannot be opened gives an empty loop instead of an
        // exception.
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (entry.path().extension() != ".wav") {
                continue;
            }
            if (Mix_Chunk* chunk = Mix_LoadWAV(entry.path().string().c_str())) {
                // Sounds are played by file name without extension: step.wav becomes "step".
                m_chunks[entry.path().stem().string()] = chunk;
            } else {
                engine::logWarning("sound " + entry.path().filename().string() +
                                   " does not load: " + Mix_GetError());
            }
        }
    }

    void play(std::string_view name, float volume, engine::AudioBus bus) override {
        start(name, volume, bus, nullptr, 0);
    }
    void playAt(std::string_view name, const glm::vec3& position, float volume) override {
        start(name, volume, engine::AudioBus::Effects, &position, 0);
    }
    engine::LoopId startLoop(std::string_view name, float volume, engine::AudioBus bus) override {
        // An id is returned even when no channel was found. It is then absent from m_loops, so
        // moving, adjusting or stopping that loop does nothing.
        const engine::LoopId id = m_nextLoop++;
        const int channel = start(name, volume, bus, nullptr, -1);
        if (channel >= 0) {
            // A nonzero loop id is what keeps freeChannel from handing this channel to another
            // sound.
            m_state[static_cast<std::size_t>(channel)].loop = id;
            m_loops[id] = channel;
        }
        return id;
    }
    void moveLoop(engine::LoopId loop, const glm::vec3& position) override {
        if (Channel* c = loopChannel(loop)) {
            // A loop starts out flat and becomes positional with its first move.
            c->positional = true;
            c->position = position;
            apply(m_loops[loop]);
        }
    }
    void setLoopVolume(engine::LoopId loop, float volume) override {
        if (Channel* c = loopChannel(loop)) {
            c->volume = volume;
            apply(m_loops[loop]);
        }
    }
    void stopLoop(engine::LoopId loop) override {
        auto it = m_loops.find(loop);
        if (it == m_loops.end()) {
            return;
        }
        if (alive()) {
            Mix_HaltChannel(it->second);
        }
        // Clearing the loop id makes the channel available again.
        m_state[static_cast<std::size_t>(it->second)] = Channel{};
        m_loops.erase(it);
    }
    void setListener(const glm::vec3& position, const glm::vec3& forward) override {
        m_listener = position;
        glm::vec2 f(forward.x, forward.z);
        // Only the heading on the ground plane counts. Looking straight up or down leaves almost
        // no length to normalize, so the last heading is kept.
        if (glm::length(f) > 1e-4f) {
            m_forward = glm::normalize(f);
        }
        // Positional loops follow the listener here; one-shots keep the panning they started with
        // unless a volume change reapplies every channel.
        for (const auto& [id, channel] : m_loops) {
            if (m_state[static_cast<std::size_t>(channel)].positional) {
                apply(channel);
            }
        }
    }
    void setMasterVolume(float volume) override {
        m_master = std::clamp(volume, 0.f, 1.f);
        applyAll();
    }
    void setBusVolume(engine::AudioBus bus, float volume) override {
        m_bus[bus == engine::AudioBus::Effects ? 0 : 1] = std::clamp(volume, 0.f, 1.f);
        applyAll();
    }
    void setMuted(bool muted) override {
        // Mute and suspend share one pause: lifting one while the other still holds leaves
        // silent() true, and nothing resumes.
        const bool was = silent();
        m_muted = muted;
        pauseIfChanged(was);
    }
    bool muted() const override { return m_muted; }
    void setSuspended(bool suspended) override {
        const bool was = silent();
        m_suspended = suspended;
        pauseIfChanged(was);
    }
    bool suspended() const override { return m_suspended; }

private:
    struct Channel {
        float volume = 1.f;
        engine::AudioBus bus = engine::AudioBus::Effects;
        bool positional = false;
        glm::vec3 position{0.f};
        // 0 for a one-shot or an unused channel, which is why m_nextLoop starts at 1.
        engine::LoopId loop = 0;
    };

    // Open, and not yet shut down with the window's SDL_Quit.
    bool alive() const { return m_open && SDL_WasInit(SDL_INIT_AUDIO) != 0; }
    bool silent() const { return m_muted || m_suspended; }

    // Paused, not stopped: the loops go on from where they were.
    void pauseIfChanged(bool wasSilent) {
        if (alive() && silent() != wasSilent) {
            silent() ? Mix_Pause(-1) : Mix_Resume(-1);
        }
    }

    // Null for an id that never got a channel or was stopped. The pointer goes into m_state, which
    // keeps its size after load.
    Channel* loopChannel(engine::LoopId loop) {
        auto it = m_loops.find(loop);
        return it == m_loops.end() ? nullptr : &m_state[static_cast<std::size_t>(it->second)];
    }

    // The channel it plays on, or -1.
    int start(std::string_view name, float volume, engine::AudioBus bus, const glm::vec3* at,
              int loops) {
        if (!alive() || (silent() && loops == 0)) {
            return -1; // a one-shot under an ad is not heard later
        }
        auto it = m_chunks.find(name);
        if (it == m_chunks.end()) {
            // insert reports true only the first time, so each unknown name is logged once.
            if (m_unknown.insert(std::string(name)).second) {
                engine::logWarning("sound \"" + std::string(name) + "\" is not in data/sounds");
            }
            return -1;
        }
        // Checked before a channel is chosen, so a sound too far away never cuts another short.
        if (at && glm::distance(*at, m_listener) > kHearing) {
            return -1;
        }
        const int channel = freeChannel();
        if (channel < 0) {
            return -1;
        }
        Channel& c = m_state[static_cast<std::size_t>(channel)];
        // State and volume are set before playback begins, so the first samples mixed already have
        // the right loudness and panning.
        c = Channel{volume, bus, at != nullptr, at ? *at : glm::vec3(0.f), 0};
        apply(channel);
        if (Mix_PlayChannel(channel, it->second, loops) < 0) {
            c = Channel{};
            return -1;
        }
        // Only a loop gets here while silent; it waits paused and starts with the next resume.
        if (silent()) {
            Mix_Pause(channel);
        }
        return channel;
    }

    // A free channel; none free, the oldest one-shot is cut short.
    int freeChannel() {
        for (int i = 0; i < kChannels; ++i) {
            if (!Mix_Playing(i) && m_state[static_cast<std::size_t>(i)].loop == 0) {
                return i;
            }
        }
        for (int i = 0; i < kChannels; ++i) {
            // Second pass, with nothing idle: the lowest-numbered channel without a loop is halted
            // and reused. If loops hold all 24, the result is -1 and the new sound is dropped.
            if (m_state[static_cast<std::size_t>(i)].loop == 0) {
                Mix_HaltChannel(i);
                return i;
            }
        }
        return -1;
    }

    void applyAll() {
        for (int i = 0; i < kChannels; ++i) {
            apply(i);
        }
    }

    void apply(int channel) {
        if (!alive()) {
            return;
        }
        const Channel& c = m_state[static_cast<std::size_t>(channel)];
        float gain = c.volume * m_master * m_bus[c.bus == engine::AudioBus::Effects ? 0 : 1];
        if (c.positional) {
            const glm::vec3 d = c.position - m_listener;
            const float distance = glm::length(d);
            // Full volume near, falling off to nothing at the edge of hearing.
            const float fall = std::clamp((distance - kNear) / (kHearing - kNear), 0.f, 1.f);
            gain *= (1.f - fall) * (1.f - fall);
            const glm::vec2 flat(d.x, d.z);
            int angle = 0;
            // Nearly above, below or at the listener the direction means little, so the sound
            // stays centred.
            if (glm::length(flat) > 0.5f) {
                // Clockwise from straight ahead: the listener's right is +90.
                const glm::vec2 right(m_forward.y, -m_forward.x);
                const float a = std::atan2(glm::dot(flat, right), glm::dot(flat, m_forward));
                // Brings -180..180 into 0..359 as Mix_SetPosition expects: a sound directly to the
                // left is -90 and becomes 270.
                angle = (static_cast<int>(std::lround(glm::degrees(a))) + 360) % 360;
            }
            // The loudness is ours; the distance byte only softens the far ones a little.
            Mix_SetPosition(channel, static_cast<Sint16>(angle),
                            static_cast<Uint8>(std::lround(fall * 120.f)));
        } else {
            Mix_SetPosition(channel, 0, 0); // flat: no panning
        }
        // The clamp matters at both ends, as Mix_Volume takes a negative value as a query and
        // changes nothing. A gain of 0.25 gives 32 of 128.
        Mix_Volume(channel,
                   static_cast<int>(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME)));
    }

    // The transparent comparator lets find take a string_view without building a string.
    std::map<std::string, Mix_Chunk*, std::less<>> m_chunks;
    std::set<std::string, std::less<>> m_unknown;
    std::vector<Channel> m_state;
    std::map<engine::LoopId, int> m_loops;
    engine::LoopId m_nextLoop = 1;
    glm::vec3 m_listener{0.f};
    // The listener's heading as world x and z, kept at unit length.
    glm::vec2 m_forward{0.f, 1.f};
    float m_master = 1.f;
    float m_bus[2] = {1.f, 1.f};
    bool m_muted = false;
    bool m_suspended = false;
    bool m_open = false;
};

} // namespace

std::unique_ptr<engine::AudioDevice> openSdlAudio(const std::filesystem::path& soundDir,
                                                  std::string& error) {
    auto device = std::make_unique<SdlAudio>();
    if (!device->open(error)) {
        return nullptr;
    }
    // Loading comes after opening because Mix_LoadWAV converts each file to the opened device's
    // format. Sounds that fail to load do not fail the device.
    device->load(soundDir);
    return device;
}
