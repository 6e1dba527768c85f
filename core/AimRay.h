#pragma once
// The ray from the main camera through the middle of the screen (integer
// halves of the screen size in pixels), as the take action and the pick-up
// key cast it.
#include "engine/physics/physics_world.h"

namespace inventory {

// The first collider within length on the default layers; false when there
// is no camera, no physics world or no hit.
bool CastScreenCentre(float length, engine::RaycastHit& hit);

} // namespace inventory
