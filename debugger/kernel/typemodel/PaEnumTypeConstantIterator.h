#pragma once
#include <memory>
#include <string>

class SsValue;

namespace dbginfo {

// Walks the constants of an enumeration type. Owns its implementation, which the reader of the
// type provides (PaEnumType::Constants installs it); copies clone the implementation, so a copy
// walks on independently. An iterator without implementation is at its end.
class PaEnumTypeConstantIterator {
public:
    class Impl {
    public:
        virtual ~Impl() = default;
        virtual Impl* Clone() const = 0;
        virtual bool AtEnd() const = 0;
        virtual void Next() = 0;
        virtual void Name(std::string& name) const = 0;
        virtual void Value(SsValue& value) const = 0;
    };

    PaEnumTypeConstantIterator() = default;
    explicit PaEnumTypeConstantIterator(Impl* impl) : impl_(impl) {}
    PaEnumTypeConstantIterator(const PaEnumTypeConstantIterator& other)
        : impl_(other.impl_ ? other.impl_->Clone() : nullptr) {}
    PaEnumTypeConstantIterator& operator=(PaEnumTypeConstantIterator other) {
        impl_.swap(other.impl_);
        return *this;
    }

    // Takes ownership of a new implementation; the old one is deleted.
    void Reset(Impl* impl) { impl_.reset(impl); }

    bool AtEnd() const { return !impl_ || impl_->AtEnd(); }
    void Next() { impl_->Next(); }
    std::string Name() const {
        std::string name;
        impl_->Name(name);
        return name;
    }
    void Value(SsValue& value) const { impl_->Value(value); }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace dbginfo
