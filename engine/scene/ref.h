#pragma once
// Handles to scene objects and components. A handle to something that has
// been destroyed reads as none; the anchor it shares with its target outlives
// the target for exactly that reason. Single-threaded, so the counts are plain.
#include <cassert>
#include <cstddef>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace engine {

class Object;

// Memory from the scene's free lists by size (see ref.cpp), for what comes
// and goes with scene objects; large sizes go to the heap.
void* takePooled(std::size_t size);
void givePooled(void* place, std::size_t size) noexcept;

template <class T> struct PoolAllocator {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    using value_type = T;
    PoolAllocator() = default;
    template <class U> PoolAllocator(const PoolAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(takePooled(n * sizeof(T))); }
    void deallocate(T* place, std::size_t n) noexcept { givePooled(place, n * sizeof(T)); }
    template <class U> bool operator==(const PoolAllocator<U>&) const { return true; }
};

struct Anchor {
    Object* target = nullptr;
    int refs = 0;

    static Anchor* make(Object* target);
    void retain() { ++refs; }
    void release() {
        if (--refs == 0) {
            recycle(this);
        }
    }

private:
    static void recycle(Anchor* anchor);
};

// Base of everything a handle can point at: game objects and components.
// The anchor is made when the first handle is taken: most objects never get
// one, and so never cost its memory.
class Object {
public:
    Object() = default;
    // A copy is a new object with its own anchor; handles never follow copies.
    Object(const Object&) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { cutHandles(); }
    // None once the object is gone: a handle made from it then reads as none.
    Anchor* anchor() const {
        if (!m_anchor && !m_cut) {
            m_anchor = Anchor::make(const_cast<Object*>(this));
        }
        return m_anchor;
    }

    // Objects and components come and go by the tens of thousands at a scene
    // load: they take their memory from free lists by size (see ref.cpp).
    static void* operator new(std::size_t size);
    static void operator delete(void* place, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t align) {
        return ::operator new(size, align);
    }
    // The global deletes without a size: not every compiler declares the
    // sized ones by default.
    static void operator delete(void* place, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(place, align);
    }

protected:
    // Every handle to it reads as none from now on, while the object itself
    // stays until it is freed.
    void cutHandles() {
        m_cut = true;
        if (m_anchor) {
            m_anchor->target = nullptr;
            m_anchor->release();
            m_anchor = nullptr;
        }
    }

private:
    mutable Anchor* m_anchor = nullptr;
    bool m_cut = false;
};

class RefBase;

// While a template is copied, every handle copied along is noted; once all
// copies exist, handles that pointed inside the template are moved onto the
// matching copy.
class CloneRemap {
public:
    CloneRemap();
    ~CloneRemap();
    CloneRemap(const CloneRemap&) = delete;
    CloneRemap& operator=(const CloneRemap&) = delete;

    void map(Object* from, Object* to) { m_map[from] = to; }
    void apply(); // rebinds every noted handle

    static CloneRemap* active() { return s_active; }
    void note(RefBase* ref) { m_refs.insert(ref); }
    void forget(RefBase* ref) { m_refs.erase(ref); }

private:
    std::unordered_map<Object*, Object*> m_map;
    std::unordered_set<RefBase*> m_refs;
    CloneRemap* m_previous;
    static thread_local CloneRemap* s_active;
};

class RefBase {
public:
    RefBase() = default;
    explicit RefBase(Object* target) { bind(target); }
    RefBase(const RefBase& other) : m_anchor(other.m_anchor) {
        if (m_anchor) {
            m_anchor->retain();
        }
        if (CloneRemap* c = CloneRemap::active()) {
            c->note(this);
        }
    }
    RefBase& operator=(const RefBase& other) {
        if (this != &other) {
            Anchor* old = m_anchor;
            m_anchor = other.m_anchor;
            if (m_anchor) {
                m_anchor->retain();
            }
            if (old) {
                old->release();
            }
        }
        return *this;
    }
    ~RefBase() {
        if (m_anchor) {
            m_anchor->release();
        }
        if (CloneRemap* c = CloneRemap::active()) {
            c->forget(this);
        }
    }

    Object* object() const { return m_anchor ? m_anchor->target : nullptr; }
    explicit operator bool() const { return object() != nullptr; }
    void reset() { bind(nullptr); }

protected:
    void bind(Object* target) {
        Anchor* a = target ? target->anchor() : nullptr;
        if (a) {
            a->retain();
        }
        if (m_anchor) {
            m_anchor->release();
        }
        m_anchor = a;
    }
    friend class CloneRemap;

private:
    Anchor* m_anchor = nullptr;
};

// A handle to a GameObject or a component type T.
template <class T> class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : RefBase(upcast(target)) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : RefBase(upcast(other.get())) {}

    Ref& operator=(T* target) {
        bind(upcast(target));
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    T* get() const { return static_cast<T*>(object()); }
    T* operator->() const {
        T* t = get();
        assert(t && "dereferencing a handle that reads as none");
        return t;
    }
    T& operator*() const { return *operator->(); }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    static Object* upcast(T* t) { return t; }
};

} // namespace engine
