#pragma once
// Marks the screen area where a drag turns the view, so that the window can
// start a mouse-look drag on it without knowing the game's controls.
#include "engine/scene/component.h"

namespace engine {

class LookField : public Script<LookField> {};

} // namespace engine
