/*
 * Builds call-frame blocks and the common parts they share, and defines how common parts compare.
 * A common part is a thin shell that forwards its queries to an implementation object, which is
 * either a base or an extension; the two factory functions choose which. Comparison starts in the
 * operators on the shell, goes to the left implementation and from there to the right one, which
 * applies the rule for the pair. Extensions compare their parents through the same operators, so a
 * comparison can climb several levels before it is decided.
 */
#include "ToolUtil/debuginfo/OgCallFrameInfo.h"

#include <tuple>

#include "ToolUtil/debuginfo/OgCallFrameInfoCommonImpl.h"

// The common part must not be null, because its names are read to set up the base class. The
// parameter is used for that, as common_ is not yet initialized when the base class is
// constructed.
OgCallFrameInfo::OgCallFrameInfo(const CommonPtr& common, std::uint32_t codeSize, std::optional<std::string> function)
    : OgCallFrameInfoData(common->GetNames()), common_(common), codeSize_(codeSize), function_(std::move(function)) {}

OgCallFrameInfo::OgCallFrameInfo(const CommonPtr& common, std::uint32_t codeLength, OgCfiSegmentRef segment)
    : OgCallFrameInfoData(common->GetNames()), common_(common), codeSize_(codeLength), segment_(std::move(segment)) {}

// ---- Common

OgCallFrameInfo::Common::Common(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl type, which the public
// header only declares.
OgCallFrameInfo::Common::~Common() = default;

const OgCfiNamesPtr& OgCallFrameInfo::Common::GetNames() const { return impl_->Names(); }
std::uint32_t OgCallFrameInfo::Common::CodeAlign() const { return impl_->CodeAlign(); }
std::int32_t OgCallFrameInfo::Common::DataAlign() const { return impl_->DataAlign(); }
OgCfiResourceRef OgCallFrameInfo::Common::ReturnAddress() const { return impl_->ReturnAddress(); }
std::int32_t OgCallFrameInfo::Common::ReturnAddressSpace() const { return impl_->ReturnAddressSpace(); }
OgCallFrameInfo::CommonPtr OgCallFrameInfo::Common::Parent() const { return impl_->Parent(); }
void OgCallFrameInfo::Common::ApplyInitial(OgCallFrameInfoRowBuilder& receiver) const { impl_->ApplyInitial(receiver); }
const OgCallFrameInfoData& OgCallFrameInfo::Common::InitialProgram() const { return impl_->Initial(); }

bool operator==(const OgCallFrameInfo::Common& a, const OgCallFrameInfo::Common& b) {
    // The address test answers at once for a shared part; otherwise contents are compared, so two
    // separately built parts can be equal.
    return &a == &b || a.impl_->Equals(*b.impl_);
}

bool operator<(const OgCallFrameInfo::Common& a, const OgCallFrameInfo::Common& b) {
    // A part never precedes itself, which a strict order requires, and the address test settles
    // that without comparing contents.
    return &a != &b && a.impl_->Precedes(*b.impl_);
}

OgCallFrameInfo::CommonPtr MakeBaseCommon(const OgCfiNamesPtr& names, std::uint32_t codeAlign, std::int32_t dataAlign,
                                          const OgCfiResourceRef& returnAddress, std::int32_t returnAddressSpace,
                                          const OgCallFrameInfoData& initialRow) {
    using Base = OgCallFrameInfo::Common::Impl::Base;
    return OgCallFrameInfo::CommonPtr(new OgCallFrameInfo::Common(
        std::make_unique<Base>(names, initialRow, codeAlign, dataAlign, returnAddress, returnAddressSpace)));
}

// The parent must not be null: the extension reads its alignment factors and return address
// through it.
OgCallFrameInfo::CommonPtr MakeExtendedCommon(const OgCallFrameInfo::CommonPtr& parent, const OgCfiNamesPtr& names,
                                              const OgCallFrameInfoData& initialRow) {
    using Extended = OgCallFrameInfo::Common::Impl::Extended;
    return OgCallFrameInfo::CommonPtr(
        new OgCallFrameInfo::Common(std::make_unique<Extended>(parent, names, initialRow)));
}

// ---- equality and order of the two forms

namespace {

// -1, 0 or 1 as the key of base a orders before, with or after that of base b: code alignment,
// data alignment, return-address resource, names, initial rules (the return-address space takes
// no part).
int CompareBaseKeys(const OgCallFrameInfo::Common::Impl::Base& a, const OgCallFrameInfo::Common::Impl::Base& b) {
    // Each field decides only when all earlier ones are equal, so changing the sequence of these
    // tests changes the order of maps keyed by common part.
    if (a.CodeAlign() != b.CodeAlign())
        return a.CodeAlign() < b.CodeAlign() ? -1 : 1;
    if (a.DataAlign() != b.DataAlign())
        return a.DataAlign() < b.DataAlign() ? -1 : 1;
    // Resources have their own equality and ordering function, so Less is asked only once they are
    // known to differ.
    if (!(a.ReturnAddress() == b.ReturnAddress()))
        return OgCfiResourceRef::Less(a.ReturnAddress(), b.ReturnAddress()) ? -1 : 1;
    if (a.Names() != b.Names())
        return a.Names() < b.Names() ? -1 : 1;
    if (a.Initial() != b.Initial())
        return a.Initial() < b.Initial() ? -1 : 1;
    return 0;
}

}  // namespace

bool OgCallFrameInfo::Common::Impl::Base::EqualsBase(const Base& other) const {
    return CompareBaseKeys(*this, other) == 0 && ReturnAddressSpace() == other.ReturnAddressSpace();
}

// Called on b with a when a < b is asked: bases are held in descending key order.
bool OgCallFrameInfo::Common::Impl::Base::FollowsBase(const Base& other) const {
    // With code alignment 4 in a and 1 in b, the key of b against that of a gives -1, so a < b
    // holds. Equal keys give 0 and therefore false, which keeps the order strict.
    return CompareBaseKeys(*this, other) < 0;
}

bool OgCallFrameInfo::Common::Impl::Extended::EqualsExtended(const Extended& other) const {
    // Parents are compared by content, not by address, so extensions of two separate but equal
    // parents can still be equal.
    return *parent_ == *other.parent_ && Names() == other.Names() && Initial() == other.Initial();
}

bool OgCallFrameInfo::Common::Impl::Extended::FollowsExtended(const Extended& other) const {
    // This object is b and other is a, so every "less" below reads as "b's value is smaller" and
    // puts a first: extensions too are held in descending order. Names and initial rules count
    // only when the parents are equal.
    if (*parent_ == *other.parent_) {
        if (Names() != other.Names())
            return Names() < other.Names();
        return Initial() < other.Initial();
    }
    // Different parents decide alone. This recurses through the parents' own order and ends when a
    // base is reached.
    return *parent_ < *other.parent_;
}
