/*
 * Gives the shared part of call-frame information its two forms behind one interface. A comparison
 * enters through Equals or Precedes on the left object, which passes itself, now with its exact
 * type, to the right object, and that one gives the answer. Queries for alignment and return
 * address climb the parent chain until a base answers, while initial rows are replayed the other
 * way, from the base down to the last extension. A parent is set only at construction, so it
 * exists before its extension and every chain ends at a base.
 */
#pragma once
#include <cstdint>

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"

// The two forms of a common part. A base holds the alignment factors and the return address
// itself; an extension takes them from the part it extends (its parent). Equality and order are
// dispatched twice, so that each form compares with the other through its own rule: an extension
// orders before every base, and bases order among themselves by a key of their fields.
class OgCallFrameInfo::Common::Impl {
public:
    class Base;
    class Extended;

    Impl(const OgCfiNamesPtr& names, const OgCallFrameInfoData& initial) : names_(names), initial_(initial) {}
    // Common owns its implementation through a pointer to this class, so deleting a Base or
    // Extended through it needs a virtual destructor.
    virtual ~Impl() = default;
    virtual std::uint32_t CodeAlign() const = 0;
    virtual std::int32_t DataAlign() const = 0;
    virtual OgCfiResourceRef ReturnAddress() const = 0;
    virtual std::int32_t ReturnAddressSpace() const = 0;
    virtual CommonPtr Parent() const = 0;
    // Second step of the dispatch: the argument is the left operand of the comparison and this
    // object is the right one.
    virtual bool EqualsExtended(const Extended& other) const = 0;
    virtual bool EqualsBase(const Base& other) const = 0;
    virtual bool Equals(const Impl& other) const = 0;
    // Asked of b with a, when a < b is asked.
    virtual bool FollowsExtended(const Extended& other) const = 0;
    virtual bool FollowsBase(const Base& other) const = 0;
    // True when this object orders before other; it asks other whether it follows this one.
    virtual bool Precedes(const Impl& other) const = 0;
    virtual void ApplyInitial(OgCallFrameInfoRowBuilder& receiver) const = 0;

    const OgCfiNamesPtr& Names() const { return names_; }
    const OgCallFrameInfoData& Initial() const { return initial_; }

private:
    OgCfiNamesPtr names_;
    OgCallFrameInfoData initial_;
};

class OgCallFrameInfo::Common::Impl::Base : public Impl {
public:
    Base(const OgCfiNamesPtr& names, const OgCallFrameInfoData& initial, std::uint32_t codeAlign, std::int32_t dataAlign,
         const OgCfiResourceRef& returnAddress, std::int32_t returnAddressSpace)
        : Impl(names, initial), codeAlign_(codeAlign), dataAlign_(dataAlign), returnAddress_(returnAddress),
          returnAddressSpace_(returnAddressSpace) {}

    std::uint32_t CodeAlign() const override { return codeAlign_; }
    std::int32_t DataAlign() const override { return dataAlign_; }
    OgCfiResourceRef ReturnAddress() const override { return returnAddress_; }
    std::int32_t ReturnAddressSpace() const override { return returnAddressSpace_; }
    // The null parent marks a base, so code that walks up the chain can stop here.
    CommonPtr Parent() const override { return {}; }
    bool EqualsExtended(const Extended&) const override { return false; }
    bool EqualsBase(const Base& other) const override;
    bool Equals(const Impl& other) const override { return other.EqualsBase(*this); }
    // The left operand is an extension and this base is the right one, so the extension comes
    // first whatever the fields hold.
    bool FollowsExtended(const Extended&) const override { return true; }
    bool FollowsBase(const Base& other) const override;
    // If other is an extension, its FollowsBase returns false, so a base never precedes an
    // extension. This must stay the mirror of FollowsExtended above, or the order would contradict
    // itself.
    bool Precedes(const Impl& other) const override { return other.FollowsBase(*this); }
    void ApplyInitial(OgCallFrameInfoRowBuilder& receiver) const override { Initial().ReplaySingleRow(receiver); }

private:
    std::uint32_t codeAlign_;
    std::int32_t dataAlign_;
    OgCfiResourceRef returnAddress_;
    std::int32_t returnAddressSpace_;
};

class OgCallFrameInfo::Common::Impl::Extended : public Impl {
public:
    Extended(const CommonPtr& parent, const OgCfiNamesPtr& names, const OgCallFrameInfoData& initial)
        : Impl(names, initial), parent_(parent) {}

    // This and the next three queries ask the parent each time and keep no copy; with nested
    // extensions the call passes through each level up to the base.
    std::uint32_t CodeAlign() const override { return parent_->CodeAlign(); }
    std::int32_t DataAlign() const override { return parent_->DataAlign(); }
    OgCfiResourceRef ReturnAddress() const override { return parent_->ReturnAddress(); }
    std::int32_t ReturnAddressSpace() const override { return parent_->ReturnAddressSpace(); }
    CommonPtr Parent() const override { return parent_; }
    bool EqualsExtended(const Extended& other) const override;
    // An extension never equals a base, even when its names and initial rules match;
    // Base::EqualsExtended gives the same answer with the operands swapped.
    bool EqualsBase(const Base&) const override { return false; }
    bool Equals(const Impl& other) const override { return other.EqualsExtended(*this); }
    bool FollowsExtended(const Extended& other) const override;
    bool FollowsBase(const Base&) const override { return false; }
    bool Precedes(const Impl& other) const override { return other.FollowsExtended(*this); }
    void ApplyInitial(OgCallFrameInfoRowBuilder& receiver) const override {
        // The parent goes first, so the receiver gets inherited rules before this part's own. For
        // a base B, an extension E1 of it and an extension E2 of E1, the rows arrive as B, E1, E2.
        parent_->ApplyInitial(receiver);
        Initial().ReplaySingleRow(receiver);
    }

private:
    // A counted reference, which keeps the parent alive for as long as this extension needs it;
    // many extensions can share one parent.
    CommonPtr parent_;
};
