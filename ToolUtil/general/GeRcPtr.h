#pragma once
#include <utility>

// Holder of a reference-counted object (a GeRcObjectShare): holds one reference while it
// points at the object. May be null.
template <class T>
class GeRcPtr {
public:
    GeRcPtr() = default;
    GeRcPtr(T* object) : object_(object) {  // NOLINT: implicit, like a plain pointer
        if (object_) object_->AddRef();
    }
    GeRcPtr(const GeRcPtr& other) : GeRcPtr(other.object_) {}
    GeRcPtr(GeRcPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    GeRcPtr(const GeRcPtr<U>& other) : GeRcPtr(other.Get()) {}
    ~GeRcPtr() {
        if (object_) object_->Release();
    }

    GeRcPtr& operator=(const GeRcPtr& other) {
        Reset(other.object_);
        return *this;
    }
    GeRcPtr& operator=(GeRcPtr&& other) noexcept {
        if (this != &other) {
            if (object_) object_->Release();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }

    // Holding the same object again changes nothing; otherwise the old object is released
    // after the new one is referenced, so that an object reachable only through the old one
    // stays alive.
    void Reset(T* object = nullptr) {
        if (object == object_) return;
        if (object) object->AddRef();
        T* old = std::exchange(object_, object);
        if (old) old->Release();
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    friend bool operator==(const GeRcPtr& a, const GeRcPtr& b) { return a.object_ == b.object_; }

private:
    T* object_ = nullptr;
};
