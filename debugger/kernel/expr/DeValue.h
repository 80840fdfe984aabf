#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "debugger/kernel/expr/DeHostValue.h"
#include "debugger/kernel/expr/DeTargetDatum.h"
#include "debugger/kernel/expr/DeValueStorage.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuVarAccess.h"

class DeEvalScope;
namespace dbginfo { class PaType; }

// The type of a value: its target type or its host type, exactly one of them set.
struct DeTypePair {
    const dbginfo::PaType* target = nullptr;
    const DeHostType* host = nullptr;
};

// A place of the debugged program: the object's type, the model's access to it in a frame
// context, and the bit-field position of a member that is one.
class DeTargetLocation {
public:
    DeTargetLocation(const DuVarAccess& access, const dbginfo::PaType& type) : access_(access), type_(&type) {}

    const dbginfo::PaType& Type() const { return *type_; }
    const DuVarAccess& Access() const { return access_; }
    bool IsBitField() const { return bitField_; }
    // The place has an address in target memory (not a register or an unlocated part).
    bool HasAddress() const { return access_.Located(); }
    const DcLocation& Address() const { return access_.Location(); }

    // The member of `type` `offset` bytes in, with its bit-field position when it is one.
    DeTargetLocation Member(const dbginfo::PaType& type, std::uint64_t offset, bool bitField = false,
                            std::uint32_t bitOffset = 0, std::uint32_t bitWidth = 0) const;

    // Errors: 12 a failed read, 13 a data type that cannot be read, 15 neither data nor code.
    DeTargetDatum Read() const;
    // Error 11 when the write fails.
    void Write(const DeTargetDatum& datum) const;

private:
    DeTargetDatum ReadUnmapped() const;

    DuVarAccess access_;
    const dbginfo::PaType* type_;
    bool bitField_ = false;
    std::uint32_t bitOffset_ = 0;
    std::uint32_t bitWidth_ = 0;
};

// Where an lvalue is: nowhere (kind 0), in the target (1) or in a macro variable's storage (2).
class DeLocation {
public:
    enum Kind : std::uint32_t { kNone = 0, kTarget = 1, kStorage = 2 };

    DeLocation() = default;
    explicit DeLocation(const DeTargetLocation& target) : kind_(kTarget), target_(target) {}
    // `owner` keeps the storage alive as long as the location may be used.
    DeLocation(const DeStorageLocation& storage, std::shared_ptr<DeValueStorage> owner)
        : kind_(kStorage), storage_(storage), owner_(std::move(owner)) {}

    Kind GetKind() const { return kind_; }
    const DeTargetLocation& Target() const { return *target_; }
    const DeStorageLocation& Storage() const { return *storage_; }
    const std::shared_ptr<DeValueStorage>& Owner() const { return owner_; }
    // The location of the whole storage, not a part of it.
    bool IsWholeStorage() const { return kind_ == kStorage && storage_->Offset() == DeStorageLocation::kWhole; }

    // Writes through the location. Host contents go only into storage (error 3 into the target).
    void AssignContents(const class DeContents& contents) const;

private:
    Kind kind_ = kNone;
    std::optional<DeTargetLocation> target_;
    std::optional<DeStorageLocation> storage_;
    std::shared_ptr<DeValueStorage> owner_;
};

// What an rvalue holds: nothing (kind 0), a target datum (1) or a host value (2).
class DeContents {
public:
    enum Kind : std::uint32_t { kNone = 0, kTarget = 1, kHost = 2 };

    DeContents() = default;
    explicit DeContents(const DeTargetDatum& datum) : kind_(kTarget), datum_(datum) {}
    explicit DeContents(DeHostValue host) : kind_(kHost), host_(std::move(host)) {}

    Kind GetKind() const { return kind_; }
    const DeTargetDatum& Datum() const { return *datum_; }
    const DeHostValue& Host() const { return host_; }

private:
    Kind kind_ = kNone;
    std::optional<DeTargetDatum> datum_;
    DeHostValue host_;
};

// The value that flows through an operator tree: an lvalue (a location, read when asked) or an
// rvalue (contents).
class DeValue {
public:
    // The rvalue int 0.
    DeValue();
    explicit DeValue(const DeContents& contents) : contents_(contents) {}
    explicit DeValue(const DeTargetDatum& datum) : contents_(datum) {}
    explicit DeValue(DeHostValue host) : contents_(std::move(host)) {}
    explicit DeValue(const DeLocation& location) : hasLocation_(true), location_(location) {}

    bool IsLvalue() const { return hasLocation_; }
    bool IsTarget() const;
    DeTypePair Types() const;
    bool IsTrue() const;
    const DeLocation& Location() const { return location_; }

    DeTargetDatum TargetDatum() const;
    DeHostValue HostValue() const;
    DeContents Contents() const;

    // The value as text: display modes of the target datum (0 default ... 7), host values their
    // own text. `quoted` puts strings in double quotes.
    std::string Format(int mode, bool quoted, const DeFormatScope& scope = {}) const;

    // The place and size the value denotes: false when it denotes none.
    bool ToLocation(DcLocation& location, std::uint64_t& size, bool zoneGiven, std::uint32_t zone,
                    std::uint32_t pointerKind) const;

private:
    bool hasLocation_ = false;
    DeLocation location_;
    DeContents contents_;
};

class DeHostPointerData;
// An lvalue of `type` at a target location, read through the scope's context.
DeValue DeTargetLvalue(const DcLocation& location, const dbginfo::PaType& type, const DeEvalScope& scope);
// The place in a storage that a host pointer designates, typed as `type`.
DeStorageLocation DeStoragePlace(const DeHostPointerData& pointer, const dbginfo::PaType& type);
