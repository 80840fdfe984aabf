/*
 * Describes where a variable lives: at a static symbol, in a frame, in registers or nowhere. A
 * location owns one Impl object whose class decides the kind, and copying a location clones that
 * object. The accessors reach the kind's data through the AsStatic, AsFrame and AsRegister hooks
 * and assert that the kind fits. Each constructor and assignment keeps impl_ non-null, so the
 * methods use it without a test.
 */
#include "core/compiler_core/src/output/OgVariableLocation.h"

#include <utility>

#include "ToolUtil/check/GeAssert.h"

// The location of no place; the other kinds derive from it.
class OgVariableLocation::Impl {
public:
    // Declared ahead so that the hooks below can return pointers to classes that are defined after
    // Impl.
    class Static;
    class Frame;
    class Register;

    virtual ~Impl() = default;
    // Each derived class must override this; otherwise copying a location of that kind would yield
    // one of no place.
    virtual std::unique_ptr<Impl> Clone() const { return std::make_unique<Impl>(); }
    virtual Kind GetKind() const { return kNone; }
    // Each hook returns null unless the object is of that kind, which gives a checked downcast
    // without dynamic_cast.
    virtual const Static* AsStatic() const { return nullptr; }
    virtual const Frame* AsFrame() const { return nullptr; }
    virtual const Register* AsRegister() const { return nullptr; }
};

using Impl = OgVariableLocation::Impl;

class Impl::Static final : public OgVariableLocation::Impl {
public:
    // Only the pointer is kept, so clones share the symbol and it must outlive them.
    explicit Static(const quillc::PaSymbol* symbol) : symbol(symbol) {}
    std::unique_ptr<Impl> Clone() const override { return std::make_unique<Impl::Static>(*this); }
    OgVariableLocation::Kind GetKind() const override { return OgVariableLocation::kStatic; }
    const Static* AsStatic() const override { return this; }
    const quillc::PaSymbol* symbol;
};

class Impl::Frame final : public OgVariableLocation::Impl {
public:
    Frame(const void* base, const OgVariableLocation::FrameObject* object, std::int32_t offset)
        : base(base), object(object), offset(offset) {}
    std::unique_ptr<Impl> Clone() const override { return std::make_unique<Impl::Frame>(*this); }
    OgVariableLocation::Kind GetKind() const override { return OgVariableLocation::kFrame; }
    const Frame* AsFrame() const override { return this; }
    // Gives the identity used by comparison; a location without a frame object yields null.
    const void* StandsFor() const { return object != nullptr ? object->StandsFor() : nullptr; }
    const void* base;
    const OgVariableLocation::FrameObject* object;
    std::int32_t offset;
};

class Impl::Register final : public OgVariableLocation::Impl {
public:
    explicit Register(const OgRegisterListPtr& registers) : registers(registers) {}
    std::unique_ptr<Impl> Clone() const override { return std::make_unique<Impl::Register>(*this); }
    OgVariableLocation::Kind GetKind() const override { return OgVariableLocation::kRegister; }
    const Register* AsRegister() const override { return this; }
    OgRegisterListPtr registers;
};

OgVariableLocation::OgVariableLocation() : impl_(std::make_unique<Impl>()) {}
OgVariableLocation::OgVariableLocation(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OgVariableLocation::OgVariableLocation(const OgVariableLocation& other) : impl_(other.impl_->Clone()) {}
OgVariableLocation& OgVariableLocation::operator=(const OgVariableLocation& other) {
    // The clone is made before the old Impl is released, so an exception while copying leaves this
    // location unchanged.
    if (this != &other) impl_ = other.impl_->Clone();
    return *this;
}
// A moved-from location is left as one of no place, so it stays usable.
OgVariableLocation::OgVariableLocation(OgVariableLocation&& other) noexcept
    : impl_(std::exchange(other.impl_, std::make_unique<Impl>())) {}
OgVariableLocation& OgVariableLocation::operator=(OgVariableLocation&& other) noexcept {
    if (this != &other) impl_ = std::exchange(other.impl_, std::make_unique<Impl>());
    return *this;
}
OgVariableLocation::~OgVariableLocation() = default;

OgVariableLocation OgVariableLocation::MakeStatic(const quillc::PaSymbol* symbol) {
    return OgVariableLocation(std::make_unique<Impl::Static>(symbol));
}

OgVariableLocation OgVariableLocation::MakeFrame(const void* frameBase, const FrameObject* frameObject,
                                                 std::int32_t offset) {
    return OgVariableLocation(std::make_unique<Impl::Frame>(frameBase, frameObject, offset));
}

OgVariableLocation OgVariableLocation::MakeRegister(const OgRegisterListPtr& registers) {
    return OgVariableLocation(std::make_unique<Impl::Register>(registers));
}

OgVariableLocation::Kind OgVariableLocation::GetKind() const { return impl_->GetKind(); }

namespace {

// Turns the null of a hook that does not fit into an assertion; `what` names the requested item in
// the message.
template <class Part>
const Part& Require(const Part* part, const char* what) {
    GeAssert(part != nullptr, "OgVariableLocation - %s of another kind of location", what);
    return *part;
}

}  // namespace

const quillc::PaSymbol* OgVariableLocation::StaticSymbol() const { return Require(impl_->AsStatic(), "symbol").symbol; }
const void* OgVariableLocation::FrameBase() const { return Require(impl_->AsFrame(), "frame base").base; }
const OgVariableLocation::FrameObject* OgVariableLocation::GetFrameObject() const {
    return Require(impl_->AsFrame(), "frame object").object;
}
std::int32_t OgVariableLocation::FrameOffset() const { return Require(impl_->AsFrame(), "frame offset").offset; }
// Returns a reference into the Impl, so assigning to the location or destroying it ends the
// reference; copy the list pointer to keep it longer.
const OgRegisterListPtr& OgVariableLocation::RegisterList() const {
    return Require(impl_->AsRegister(), "register list").registers;
}

bool operator==(const OgVariableLocation& a, const OgVariableLocation& b) {
    // Past this test both sides have the same kind, so the hook called in each case below is
    // non-null on both.
    if (a.GetKind() != b.GetKind()) return false;
    switch (a.GetKind()) {
    case OgVariableLocation::kStatic: return a.impl_->AsStatic()->symbol == b.impl_->AsStatic()->symbol;
    case OgVariableLocation::kFrame: {
        const Impl::Frame& x = *a.impl_->AsFrame();
        const Impl::Frame& y = *b.impl_->AsFrame();
        // Frame objects are compared by what they stand for, not by address. Two distinct objects
        // that stand for the same thing are equal with the same base and offset 4 on both sides,
        // but not with offsets 4 and 8.
        return x.base == y.base && x.StandsFor() == y.StandsFor() && x.offset == y.offset;
    }
    case OgVariableLocation::kRegister: {
        const OgRegisterListPtr& x = a.impl_->AsRegister()->registers;
        const OgRegisterListPtr& y = b.impl_->AsRegister()->registers;
        // Two unset lists are equal and a set one never equals an unset one; the lists themselves
        // are compared only when both are set.
        if (x.IsSet() != y.IsSet()) return false;
        return !x.IsSet() || x == y;
    }
    case OgVariableLocation::kNone: return true;
    // A kind without a case above is unequal even to its own copy, so a new kind needs a case
    // here.
    default: return false;
    }
}
