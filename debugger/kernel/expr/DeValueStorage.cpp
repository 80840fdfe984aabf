/*
 * Keeps a storage that holds either target bytes or a host value, and reads and writes typed
 * values, raw blocks and bit-fields at places inside it. Copy functions of the processor table
 * convert between the stored bytes and the byte image that SsValue uses. A write to a whole
 * location first retypes and resizes the storage, while a write to a part must fit the bytes
 * already there. Range failures give error 10 on reads and 11 on writes. StoreHost, WriteTyped and
 * WriteRaw announce themselves through callbacks shared by all storages.
 */
#include "debugger/kernel/expr/DeValueStorage.h"

#include "debugger/kernel/expr/DuValueTypes.h"
#include "debugger/kernel/expr/SsProxyType.h"
#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

namespace {

DeStorageNotifications notifications;

// Slots 45 and 46 of the processor table: target bytes into a value's byte image (type, source,
// destination) and back (type, destination, source), each the type's size. The table declares
// them without their parameters.
using DeCopyToImage = std::uint32_t (*)(DbTargetType* type, const std::uint8_t* source, std::uint8_t* destination);
using DeCopyFromImage = std::uint32_t (*)(DbTargetType* type, std::uint8_t* destination, const std::uint8_t* source);
DeCopyToImage CopyToImage() {
    return reinterpret_cast<DeCopyToImage>(reinterpret_cast<void (*)()>(SsProxyProcessor().CopyValueToBuffer));
}
DeCopyFromImage CopyFromImage() {
    return reinterpret_cast<DeCopyFromImage>(reinterpret_cast<void (*)()>(SsProxyProcessor().CopyValueFromBuffer));
}

// Brackets a write with the kernel's notifications.
struct WriteNotice {
    WriteNotice() {
        if (notifications.beforeWrite) notifications.beforeWrite();
    }
    // Being a destructor, this also runs when the write throws, so a write that was announced is
    // also reported as ended.
    ~WriteNotice() {
        if (notifications.afterWrite) notifications.afterWrite();
    }
};

// The value of `width` low one bits in `type`.
SsValue Ones(const SsAbstractType* type, std::uint32_t width) {
    SsValue ones(type);
    // Shifting a 64-bit number by 64 is undefined, so full width takes -1, which has all bits set.
    // Width 3 gives 7.
    ones.AssignSigned64(width >= 64 ? -1 : static_cast<std::int64_t>((std::uint64_t{1} << width) - 1));
    return ones;
}

// The caller must have checked that size bytes are available at the destination.
void PutImage(DbTargetType* handle, const SsValue& value, std::uint8_t* to, std::uint32_t size) {
    std::uint8_t image[32] = {};
    value.ToBytes(image);
    if (size > sizeof image || DkStatus(CopyFromImage()(handle, to, image)) != kDkOk) throw DeSubExprException(11);
}

}  // namespace

void DeSetStorageNotifications(const DeStorageNotifications& given) { notifications = given; }

// A new storage starts as an integer zero in the target's own byte form, so it can be read before
// any assignment. No write notification is sent for it.
DeValueStorage::DeValueStorage(const PaType& intType) : type_(&intType) {
    DbTargetType* handle = DuSymbolValueType(intType);
    const SsValue zero(SsProxyTypeFor(handle));
    bytes_.resize(SsByteSize(*zero.Type()));
    PutImage(handle, zero, bytes_.data(), static_cast<std::uint32_t>(bytes_.size()));
}

// Drops any host value and zeroes all bytes. Only a pointer to the type is kept, so the type must
// outlive its use here.
void DeValueStorage::Reset(const PaType& type, std::uint64_t size) {
    bytes_.assign(size, 0);
    type_ = &type;
    host_.reset();
}

void DeValueStorage::StoreHost(const DeHostValue& value) {
    WriteNotice notice;
    host_ = value;
    // With no bytes left, a later typed read fails its range check with error 10 instead of
    // returning stale target data.
    bytes_.clear();
}

DeStorageLocation& DeStorageLocation::BitField(std::uint32_t bitOffset, std::uint32_t bitWidth) {
    bitField_ = true;
    bitOffset_ = bitOffset;
    bitWidth_ = bitWidth;
    return *this;
}

// The whole-storage marker is not a distance and must not be added to: moving a whole location by
// 4 gives offset 4, moving offset 8 by 4 gives 12. A bit-field position is not carried over.
DeStorageLocation DeStorageLocation::Moved(std::uint64_t bytes, const PaType& type) const {
    return DeStorageLocation(*storage_, type, offset_ == kWhole ? bytes : offset_ + bytes);
}

bool DeStorageLocation::operator==(const DeStorageLocation& other) const {
    return storage_ == other.storage_ && offset_ == other.offset_;
}

bool DeStorageLocation::operator<(const DeStorageLocation& other) const {
    // Order exists only within one storage, so comparing across two is error 4, while equality
    // across two is simply false.
    if (storage_ != other.storage_) throw DeSubExprException(4);
    return Start() < other.Start();
}

SsValue DeStorageLocation::ReadWhole(const SsAbstractType* type) const {
    const SsProxyType* proxy = type->AsProxy();
    const std::uint32_t size = SsByteSize(*type);
    const DeByteBlock& bytes = storage_->Bytes();
    // The start is compared first because the unsigned subtraction would wrap if it lay beyond the
    // end. With 8 bytes, start 6 and size 4, only 2 remain and the read fails.
    if (!proxy || size > 32 || Start() > bytes.size() || bytes.size() - Start() < size) throw DeSubExprException(10);
    std::uint8_t image[32] = {};
    if (DkStatus(CopyToImage()(proxy->Handle(), bytes.data() + Start(), image)) != kDkOk)
        throw DeSubExprException(10);
    SsValue value(type);
    value.AssignBytes(image);
    if (value.Status() & SsStatus::Overflow) throw DeSubExprException(10);
    return value;
}

SsValue DeStorageLocation::ReadTyped() const {
    const SsAbstractType* type = SsProxyTypeFor(DuSymbolValueType(Type()));
    SsValue value = ReadWhole(type);
    if (!bitField_) return value;
    value >>= SsValue(type, static_cast<std::int32_t>(bitOffset_));
    if (type->IsSigned()) return value.SignExtend(bitWidth_);
    return value & Ones(type, bitWidth_);
}

void DeStorageLocation::WriteWhole(const SsValue& value) const {
    const SsProxyType* proxy = value.Type()->AsProxy();
    const std::uint32_t size = SsByteSize(*value.Type());
    // The reset must come before the range check, which then sees the new size. No notification is
    // sent here; WriteTyped already holds one for the whole operation.
    if (offset_ == kWhole) storage_->Reset(Type(), size);
    DeByteBlock& bytes = storage_->Bytes();
    if (!proxy || Start() > bytes.size() || bytes.size() - Start() < size) throw DeSubExprException(11);
    PutImage(proxy->Handle(), value, bytes.data() + Start(), size);
}

void DeStorageLocation::WriteTyped(const SsValue& given) const {
    WriteNotice notice;
    if (!bitField_) {
        WriteWhole(given);
        return;
    }
    const SsAbstractType* type = SsProxyTypeFor(DuSymbolValueType(Type()));
    SsValue value(type);
    value.CastAssign(given);
    const SsValue shift(type, static_cast<std::int32_t>(bitOffset_));
    const SsValue field = Ones(type, bitWidth_);
    // The container is read before WriteWhole may reset the storage, so the other bits survive.
    // Storing 3 at offset 4, width 4 into 0x5A keeps 0x0A and gives 0x3A. A failed read throws 10
    // with the bytes unchanged.
    SsValue current = ReadWhole(type);
    current &= (field << shift).Complement();
    current |= (value & field) << shift;
    WriteWhole(current);
}

DeByteBlock DeStorageLocation::ReadRaw(std::uint64_t count) const {
    const DeByteBlock& bytes = storage_->Bytes();
    if (Start() > bytes.size() || bytes.size() - Start() < count) throw DeSubExprException(10);
    return DeByteBlock(bytes.begin() + Start(), bytes.begin() + Start() + count);
}

void DeStorageLocation::WriteRaw(const DeByteBlock& data) const {
    WriteNotice notice;
    // A whole location takes on the block's length, so blocks of different sizes can follow each
    // other; a part keeps the storage's size.
    if (offset_ == kWhole) storage_->Reset(Type(), data.size());
    DeByteBlock& bytes = storage_->Bytes();
    if (Start() > bytes.size() || bytes.size() - Start() < data.size()) throw DeSubExprException(11);
    std::copy(data.begin(), data.end(), bytes.begin() + Start());
}

void DeStorageLocation::Store(const DeTargetDatum& datum) const {
    // Built from the storage and the datum's type alone, so this location's own type, offset and
    // bit-field position play no part, and the variable takes the datum's type.
    const DeStorageLocation whole(*storage_, datum.Type());
    if (datum.GetKind() == DeTargetDatum::kBytes)
        whole.WriteRaw(datum.Bytes());
    else
        whole.WriteTyped(datum.Value());
}
