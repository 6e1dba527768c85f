#pragma once
// Vibration through SDL's haptic API: the first haptic device that can
// rumble (a phone's motor, a pad). Null where there is none.
#include "engine/services/haptics.h"

#include <memory>

std::unique_ptr<engine::Haptics> openSdlHaptics();
