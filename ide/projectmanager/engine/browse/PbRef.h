#pragma once
#include <utility>

// A counted reference to a reference-counted object (GeRcObjectShare): holding it keeps the
// object alive; the last reference that goes deletes it.
template <typename T>
class PbRef {
public:
    PbRef() = default;
    PbRef(T* object) : object_(object) { Hold(); }  // NOLINT: implicit like a raw pointer
    PbRef(const PbRef& other) : object_(other.object_) { Hold(); }
    PbRef(PbRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ~PbRef() { Drop(); }
    PbRef& operator=(PbRef other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    void Hold()
    {
        if (object_ != nullptr)
            object_->AddRef();
    }
    void Drop()
    {
        if (object_ != nullptr)
            std::exchange(object_, nullptr)->Release();
    }
    T* object_ = nullptr;
};
