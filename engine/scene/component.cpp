/*
 * Reaches the transform and the active state through the owning object, which must be set before
 * these calls.
 */
#include "engine/scene/component.h"

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {

Transform& Component::transform() const {
    return m_object->transform();
}

void Component::setEnabled(bool enabled) {
    m_enabled = enabled;
    // Until m_awoken is set only the flag changes, and the scene is not told.
    if (m_awoken) {
        m_object->scene().setLive(*this, enabled && m_object->activeInHierarchy() &&
                                             !m_destroyPending && !m_object->destroyPending());
    }
}

bool Component::isActiveAndEnabled() const {
    return m_enabled && m_object->activeInHierarchy();
}

} // namespace engine
