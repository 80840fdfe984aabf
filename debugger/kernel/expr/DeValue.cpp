/*
 * Resolves expression values to data: a value is either a location, read anew when it is asked
 * for, or contents it already holds. DeValue finds out whether the debugged program or the host
 * side supplies the data, and TargetDatum, HostValue and Contents then fetch it. Target locations
 * turn bytes into typed datums through their access object, while places in a storage are handed
 * on to the storage classes. Writes go through DeLocation::AssignContents, which picks the route
 * from the kind of contents and the kind of location. Failures leave as numbered
 * DeSubExprException errors, but ToLocation returns false for a value that denotes no place.
 */
#include "debugger/kernel/expr/DeValue.h"

#include "debugger/kernel/expr/DeExprException.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/DeTypeViews.h"
#include "debugger/kernel/expr/DeValueAccess.h"
#include "debugger/kernel/expr/DuValueTypes.h"
#include "debugger/kernel/expr/SsProxyType.h"

using namespace dbginfo;

namespace {

DkLocationRecord Record(const DcLocation& location) {
    DkLocationRecord record;
    record.zone = location.zone;
    record.address = location.address;
    return record;
}

DcLocation FromRecord(const DkLocationRecord& record) { return DcLocation(record.zone, record.address); }

}  // namespace

// The bit-field position comes solely from the arguments, so one held by this location is not
// passed on to the member.
DeTargetLocation DeTargetLocation::Member(const PaType& type, std::uint64_t offset, bool bitField,
                                          std::uint32_t bitOffset, std::uint32_t bitWidth) const {
    DeTargetLocation member(access_.Part(&type, static_cast<std::uint32_t>(offset)), type);
    member.bitField_ = bitField;
    member.bitOffset_ = bitOffset;
    member.bitWidth_ = bitWidth;
    return member;
}

DeTargetDatum DeTargetLocation::Read() const {
    try {
        return ReadUnmapped();
    } catch (const DeSubExprException& error) {
        // The model says which piece of a variable it could not read; to an expression it is a
        // value that is not available.
        if (error.Code() == 10) throw DeSubExprException(12);
        // Other codes, such as 13 and 15 from ReadUnmapped, reach the caller unchanged.
        throw;
    }
}

// The plain type selects the branch, but scalar and structure datums are built with *type_, so the
// result keeps the type the location was given.
DeTargetDatum DeTargetLocation::ReadUnmapped() const {
    const PaType& plain = DePlain(*type_);
    if (plain.AsScalarType()) {
        const SsAbstractType* valueType = DeValueTypeOf(*type_);
        DuValue bytes;
        access_.Read(bytes);
        // A short read counts as a failed one. DeValueFromBytes gets only a pointer and cannot
        // check the length itself.
        if (bytes.bytes.size() < SsByteSize(*valueType)) throw DeSubExprException(12);
        SsValue value(valueType);
        DeValueFromBytes(value, valueType, bytes.bytes.data());
        if (bitField_) value = DeExtractBitField(value, bitOffset_, bitWidth_);
        return DeTargetDatum(*type_, value);
    }
    // Arrays and functions are not read: they become pointers to their own address, so one without
    // an address, for example in a register, gives error 12.
    if (const PaArrayType* array = plain.AsArrayType()) {
        if (!HasAddress() || !array->Element()) throw DeSubExprException(12);
        return DeTargetDatumFromPointerBytes(*array->Element()->PointerToDefaultMemory(), Record(Address()));
    }
    if (plain.AsFunctionType()) {
        if (!HasAddress()) throw DeSubExprException(12);
        return DeTargetDatumFromPointerBytes(*plain.PointerToDefaultMemory(), Record(Address()));
    }
    if (plain.AsStructureType()) {
        DeByteBlock bytes(plain.AsDataType()->Size());
        if (access_.ReadRaw(static_cast<std::uint32_t>(bytes.size()), bytes.data()) != 0) throw DeSubExprException(12);
        return DeTargetDatum(*type_, std::move(bytes));
    }
    throw DeSubExprException(plain.AsDataType() ? 13 : 15);
}

// A byte image is written at its own length and ends there; only typed values reach the bit-field
// merge below.
void DeTargetLocation::Write(const DeTargetDatum& datum) const {
    if (datum.GetKind() == DeTargetDatum::kBytes) {
        if (access_.WriteRaw(static_cast<std::uint32_t>(datum.Bytes().size()), datum.Bytes().data()) != 0)
            throw DeSubExprException(11);
        return;
    }
    SsValue value = datum.Value();
    if (bitField_) {
        // This copy carries no bit-field position, so Read returns the whole surrounding value
        // instead of the field. The new bits are merged into it and the neighbouring bits survive.
        // If that read fails, its error leaves before anything is written.
        const DeTargetLocation container(access_, *type_);
        value = DeInsertBitField(container.Read().Value(), value, bitOffset_, bitWidth_);
    }
    DuValue bytes;
    bytes.type = type_;
    // For a bit-field the value now has the container's type, because DeInsertBitField returns a
    // changed copy of the container, so the full container is written back.
    bytes.bytes.resize(SsByteSize(*value.Type()));
    DeValueToBytes(value, bytes.bytes.data());
    access_.Write(bytes);
}

void DeLocation::AssignContents(const DeContents& contents) const {
    switch (contents.GetKind()) {
        case DeContents::kHost:
            if (kind_ != kStorage) throw DeSubExprException(3);
            storage_->Storage().StoreHost(contents.Host());
            return;
        case DeContents::kTarget:
            if (kind_ == kTarget) {
                target_->Write(contents.Datum());
            } else if (kind_ == kStorage) {
                const DeTargetDatum& datum = contents.Datum();
                // Assigning to the whole storage lets the variable take over the datum's type and
                // size. A write to a part replaces bytes inside the existing layout and must fit
                // there.
                if (IsWholeStorage())
                    storage_->Store(datum);
                else if (datum.GetKind() == DeTargetDatum::kBytes)
                    storage_->WriteRaw(datum.Bytes());
                else
                    storage_->WriteTyped(datum.Value());
            } else {
                throw DeSubExprException(15);
            }
            return;
        default: throw DeSubExprException(15);
    }
}

DeValue::DeValue() : contents_(DeTruth(false)) {}

// A storage can change between host value and target bytes with an assignment, so an lvalue in
// storage is asked each time and its answer may change during the value's life.
bool DeValue::IsTarget() const {
    if (!hasLocation_) return contents_.GetKind() == DeContents::kTarget;
    if (location_.GetKind() == DeLocation::kTarget) return true;
    return location_.GetKind() == DeLocation::kStorage && !location_.Storage().Storage().HoldsHost();
}

// Both members stay null for an empty location or empty contents. For target data in a storage the
// type is the location's, which may be that of a part, not the storage's own.
DeTypePair DeValue::Types() const {
    DeTypePair pair;
    if (hasLocation_) {
        if (location_.GetKind() == DeLocation::kTarget) {
            pair.target = &location_.Target().Type();
        } else if (location_.GetKind() == DeLocation::kStorage) {
            const DeValueStorage& storage = location_.Storage().Storage();
            if (storage.HoldsHost())
                pair.host = storage.Host().Type();
            else
                pair.target = &location_.Storage().Type();
        }
    } else if (contents_.GetKind() == DeContents::kTarget) {
        pair.target = &contents_.Datum().Type();
    } else if (contents_.GetKind() == DeContents::kHost) {
        pair.host = contents_.Host().Type();
    }
    return pair;
}

// On a target lvalue each call reads again, so two calls may give different data or fail
// separately. Host data and empty values give error 15.
DeTargetDatum DeValue::TargetDatum() const {
    if (hasLocation_) {
        if (location_.GetKind() == DeLocation::kTarget) return location_.Target().Read();
        if (location_.GetKind() == DeLocation::kStorage && !location_.Storage().Storage().HoldsHost())
            return DeTargetDatumFromStorage(location_.Storage());
        throw DeSubExprException(15);
    }
    if (contents_.GetKind() != DeContents::kTarget) throw DeSubExprException(15);
    return contents_.Datum();
}

DeHostValue DeValue::HostValue() const {
    if (hasLocation_) {
        if (location_.GetKind() == DeLocation::kStorage && location_.Storage().Storage().HoldsHost())
            return location_.Storage().Storage().Host();
        throw DeSubExprException(15);
    }
    if (contents_.GetKind() != DeContents::kHost) throw DeSubExprException(15);
    return contents_.Host();
}

// Turns an lvalue into held contents: a target place is read now, and later writes to it do not
// show in the result. Empty contents come back empty, while an empty location ends in HostValue
// with error 15.
DeContents DeValue::Contents() const {
    if (!hasLocation_) return contents_;
    if (IsTarget()) return DeContents(TargetDatum());
    return DeContents(HostValue());
}

bool DeValue::IsTrue() const {
    if (IsTarget()) return TargetDatum().IsTrue();
    return HostValue().Data().IsTrue();
}

std::string DeValue::Format(int mode, bool quoted, const DeFormatScope& scope) const {
    if (IsTarget()) return TargetDatum().Format(mode, quoted, scope);
    return HostValue().Data().ToText(quoted);
}

bool DeValue::ToLocation(DcLocation& location, std::uint64_t& size, bool zoneGiven, std::uint32_t zone,
                         std::uint32_t pointerKind) const {
    if (hasLocation_) {
        // Places in a storage or a register have no target address to report.
        if (location_.GetKind() != DeLocation::kTarget || !location_.Target().HasAddress()) return false;
        location = location_.Target().Address();
        const PaDataType* data = DeDataView(location_.Target().Type());
        size = data ? data->Size() : 0;
        return true;
    }
    if (contents_.GetKind() != DeContents::kTarget) return false;
    const DeTargetDatum& datum = contents_.Datum();
    const PaType& type = DePlain(datum.Type());
    // A pointer denotes what it points to, so the size is that of the referenced type, or 1 when
    // that has no data view.
    if (const PaPointerType* pointer = type.AsPointerType()) {
        location = FromRecord(datum.ToLocation());
        const PaDataType* referenced = pointer->Ref() ? DeDataView(*pointer->Ref()) : nullptr;
        size = referenced ? referenced->Size() : 1;
        return true;
    }
    if (type.AsFunctionType() || type.AsArrayType()) {
        location = FromRecord(datum.ToLocation());
        size = type.AsArrayType() ? type.AsArrayType()->Size() : 1;
        return true;
    }
    // An integer is taken as an address: 0x1000 with a given zone 2 becomes address 0x1000 in zone
    // 2, size 1. Negative values are refused, as they would turn into huge unsigned addresses.
    if (type.AsIntegerType()) {
        if (datum.Value().IsNegative()) return false;
        std::uint32_t inZone = zone;
        // The processor answers the zone it stores, not a status.
        if (!zoneGiven) SsProxyProcessor().GetPointerZone(&inZone, pointerKind);
        const DkLocationRecord record{inZone, 0, datum.AsUnsigned64()};
        // Only addresses made from integers are checked here; those from pointers, arrays,
        // functions and lvalues are returned as they are.
        if (!SsProxyProcessor().IsValidLocation(&record)) return false;
        location = FromRecord(record);
        size = 1;
        return true;
    }
    return false;
}
