#include "engine/scene/ref.h"

#include <new>
#include <vector>

namespace engine {

namespace {

// Every object and component has an anchor: taking them from a free list
// over large blocks spares the heap two calls per object on every scene
// load. Sanitizer builds keep the heap's own calls so that misuse is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooledAnchors = false;
#else
constexpr bool kPooledAnchors = true;
#endif

struct FreeSlot {
    FreeSlot* next;
};
static_assert(sizeof(Anchor) >= sizeof(FreeSlot) && alignof(Anchor) >= alignof(FreeSlot));

class AnchorPool {
public:
    void* take() {
        if (!m_free) {
            grow();
        }
        FreeSlot* slot = m_free;
        m_free = slot->next;
        return slot;
    }
    void give(void* place) { m_free = new (place) FreeSlot{m_free}; }

private:
    void grow() {
        constexpr std::size_t kSlots = 1024;
        auto* block = static_cast<Anchor*>(::operator new(kSlots * sizeof(Anchor)));
        m_blocks.push_back(block);
        for (std::size_t i = kSlots; i-- > 0;) {
            give(block + i);
        }
    }

    std::vector<void*> m_blocks; // kept, so that leak checks see them in use
    FreeSlot* m_free = nullptr;
};

// Never destroyed: static objects may release anchors after main returns.
AnchorPool& anchorPool() {
    static AnchorPool* pool = new AnchorPool();
    return *pool;
}

} // namespace

Anchor* Anchor::make(Object* target) {
    if constexpr (kPooledAnchors) {
        return new (anchorPool().take()) Anchor{target, 1};
    }
    return new Anchor{target, 1};
}

void Anchor::recycle(Anchor* anchor) {
    if constexpr (kPooledAnchors) {
        anchor->~Anchor();
        anchorPool().give(anchor);
    } else {
        delete anchor;
    }
}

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
