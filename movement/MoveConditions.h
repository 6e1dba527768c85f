#pragma once
#include <cstdint>
#include <functional>

namespace Pello {

// The movement condition of the player's body.
enum class MoveConditions : std::int32_t {
    Idle = 0,
    Walk = 1,
    Run = 2,
    Jump = 3,
    Fell = 4,
    Fall = 5,
    Climb = 6
};

// A listener of condition changes.
using Move = std::function<void(MoveConditions)>;

} // namespace Pello
