#pragma once
// Limits what the element's descendants show, and where they can be hit, to
// the element's rectangle (a scroll view's viewport carries one).
#include "engine/scene/component.h"

namespace engine {

class Mask : public Script<Mask> {};

} // namespace engine
