#include "engine/scene/ref.h"

namespace engine {

thread_local CloneRemap* CloneRemap::s_active = nullptr;

CloneRemap::CloneRemap() : m_previous(s_active) {
    s_active = this;
}

CloneRemap::~CloneRemap() {
    s_active = m_previous;
}

void CloneRemap::apply() {
    // Stop noting first: rebinding must not register anything anew.
    s_active = m_previous;
    for (RefBase* ref : m_refs) {
        auto it = m_map.find(ref->object());
        if (it != m_map.end()) {
            ref->bind(it->second);
        }
    }
    m_refs.clear();
    s_active = this;
}

} // namespace engine
