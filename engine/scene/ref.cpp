#include "engine/scene/ref.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

namespace engine {

namespace {

// Every object and component has an anchor, and the objects and components
// themselves are small and many: taking them from free lists over large
// blocks spares the heap two calls per object on every scene load, and the
// heap's later merging of the freed pieces. Sanitizer builds keep the heap's
// own calls so that misuse is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// Places of one size. The free places are kept in a stack apart from them,
// so that taking one reads no memory that the last teardown left cold.
class SizePool {
public:
    void* take(std::size_t size) {
        if (m_free.empty()) {
            grow(size);
        }
        void* place = m_free.back();
        m_free.pop_back();
        return place;
    }
    void give(void* place) noexcept { m_free.push_back(place); }

private:
    void grow(std::size_t size) {
        constexpr std::size_t kBlockBytes = 64 * 1024;
        const std::size_t count = std::max<std::size_t>(kBlockBytes / size, 8);
        auto* block = static_cast<char*>(::operator new(count* size));
        m_blocks.push_back(block);
        // Room for every place at once: a give never reallocates.
        m_places += count;
        m_free.reserve(m_places);
        // Handed out from the block's start, so that what is made together
        // lies together.
        for (std::size_t i = count; i-- > 0;) {
            m_free.push_back(block + i * size);
        }
    }

    std::vector<void*> m_blocks; // kept, so that leak checks see them in use
    std::vector<void*> m_free;
    std::size_t m_places = 0;
};

constexpr std::size_t kGrain = alignof(std::max_align_t);
constexpr std::size_t kLargestPooled = 1024;

// Never destroyed: static objects may free handles and objects after main
// returns.
SizePool& poolFor(std::size_t size) {
    static auto* pools = new SizePool[kLargestPooled / kGrain];
    return pools[(size - 1) / kGrain];
}

std::size_t rounded(std::size_t size) {
    return (std::max<std::size_t>(size, 1) + kGrain - 1) / kGrain * kGrain;
}

} // namespace

Anchor* Anchor::make(Object* target) {
    if constexpr (kPooled) {
        return new (poolFor(sizeof(Anchor)).take(rounded(sizeof(Anchor)))) Anchor{target, 1};
    }
    return new Anchor{target, 1};
}

void Anchor::recycle(Anchor* anchor) {
    if constexpr (kPooled) {
        anchor->~Anchor();
        poolFor(sizeof(Anchor)).give(anchor);
    } else {
        delete anchor;
    }
}

void* takePooled(std::size_t size) {
    if (kPooled && size <= kLargestPooled) {
        return poolFor(size).take(rounded(size));
    }
    return ::operator new(size);
}

void givePooled(void* place, std::size_t size) noexcept {
    if (kPooled && size <= kLargestPooled) {
        poolFor(size).give(place);
        return;
    }
    ::operator delete(place);
}

void* Object::operator new(std::size_t size) {
    return takePooled(size);
}

void Object::operator delete(void* place, std::size_t size) noexcept {
    givePooled(place, size);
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
