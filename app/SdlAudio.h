#pragma once
// The sound device of the window: SDL2_mixer, opened once, every
// data/sounds/*.wav loaded at the start. One-shots take a free channel;
// loops hold theirs until stopped. A sound in the world is panned and
// attenuated by its angle and distance from the listener.
#include "engine/audio/audio.h"

#include <filesystem>
#include <memory>
#include <string>

// Null when there is no device to open (no sound card, a test machine);
// error says why.
std::unique_ptr<engine::AudioDevice> openSdlAudio(const std::filesystem::path& soundDir,
                                                  std::string& error);
