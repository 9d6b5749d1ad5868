// Reference counting for engine objects, the end-of-frame release pool and a retaining smart pointer.
// Main thread only.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

// An object shared by counted references. A new object starts with one reference held by its creator;
// `release` of the last reference deletes it. `autorelease` hands that reference to the pool drained at
// the end of the frame, so an object nobody retained lives until the frame ends.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // Adds one reference.
    void retain() { ++m_referenceCount; }
    // Drops one reference; deletes the object when none is left.
    void release() {
        if (m_referenceCount > 1)
            --m_referenceCount;
        else
            releaseLast();
    }
    // Hands one reference to the release pool; returns this.
    Ref* autorelease();
    unsigned getReferenceCount() const { return m_referenceCount; }

protected:
    Ref() = default;

private:
    void releaseLast();
    unsigned m_referenceCount = 1;
};

// Hands `object`'s creation reference to the release pool and answers it, for create() functions:
// `return autoreleased(new T(...));`.
template <class T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

// The one way a create() makes a counted object: runs `init` (a member answering bool) with `args` on the
// new `object`; when it fails the object is released and null answered, otherwise the object goes to the
// release pool: `return initAutoreleased(new Sprite(), &Sprite::init);`.
template <class T, class Owner, class... Params, class... Args>
T* initAutoreleased(T* object, bool (Owner::*init)(Params...), Args&&... args) {
    if (!(object->*init)(std::forward<Args>(args)...)) {
        object->release();
        return nullptr;
    }
    return autoreleased(object);
}

// The pool of references released at the end of each frame (the director drains it).
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();

    // Takes over one reference of `object`; an object added twice is released twice.
    void addObject(Ref* object);
    // Releases every reference held; objects autoreleased while draining stay for the next drain.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return m_objects.size(); }

private:
    AutoreleasePool() = default;
    std::vector<Ref*> m_objects;
};

// Holds one reference to a Ref-derived object while it lives.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Retains `object` (which may be null).
    RefPtr(T* object) : m_ptr(object) {
        if (m_ptr) m_ptr->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.m_ptr) {}
    RefPtr(RefPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    ~RefPtr() {
        if (m_ptr) m_ptr->release();
    }

    RefPtr& operator=(const RefPtr& other) {
        reset(other.m_ptr);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(m_ptr, std::exchange(other.m_ptr, nullptr));
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        reset(object);
        return *this;
    }

    // Retains `object` and releases the previous one.
    void reset(T* object = nullptr) {
        if (object) object->retain();
        T* old = std::exchange(m_ptr, object);
        if (old) old->release();
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    bool operator==(const RefPtr& other) const { return m_ptr == other.m_ptr; }
    bool operator==(const T* other) const { return m_ptr == other; }

private:
    T* m_ptr = nullptr;
};

}  // namespace eng
