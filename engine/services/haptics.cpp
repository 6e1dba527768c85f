/*
 * Finds the current runtime's vibration device; without a runtime there is none.
 */
#include "engine/services/haptics.h"

#include "engine/scene/runtime.h"

namespace engine {

Haptics* haptics() {
    Runtime* rt = Runtime::current();
    return rt ? rt->services.haptics : nullptr;
}

} // namespace engine
