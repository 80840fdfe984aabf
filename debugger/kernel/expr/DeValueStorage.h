#pragma once
#include <cstdint>

#include <optional>

#include "ToolUtil/ssvalue/SsValue.h"
#include "debugger/kernel/expr/DeHostValue.h"
#include "debugger/kernel/expr/DeTargetDatum.h"

namespace dbginfo { class PaType; }

// The storage of one macro variable or local: target bytes of a debug type, or a host value
// (macro variables are typed by what was last assigned to them). A fresh storage holds the 0 of
// int in the target's layout.
class DeValueStorage {
public:
    explicit DeValueStorage(const dbginfo::PaType& intType);
    // A storage that holds nothing yet (no type, no bytes): it is given its contents at once.
    DeValueStorage() : type_(nullptr) {}

    DeByteBlock& Bytes() { return bytes_; }
    const DeByteBlock& Bytes() const { return bytes_; }
    const dbginfo::PaType* Type() const { return type_; }
    // Gives the storage a new type and size, dropping what it held.
    void Reset(const dbginfo::PaType& type, std::uint64_t size);

    bool HoldsHost() const { return host_.has_value(); }
    const DeHostValue& Host() const { return *host_; }
    // The storage holds the host value from now on.
    void StoreHost(const DeHostValue& value);

private:
    DeByteBlock bytes_;
    const dbginfo::PaType* type_;
    std::optional<DeHostValue> host_;
};

// A place inside a storage: a byte offset (or the whole storage), the type found there and,
// for a bit-field, its bit offset and width.
class DeStorageLocation {
public:
    static constexpr std::uint64_t kWhole = ~std::uint64_t{0};

    DeStorageLocation(DeValueStorage& storage, const dbginfo::PaType& type, std::uint64_t offset = kWhole)
        : storage_(&storage), offset_(offset), type_(&type) {}
    // The whole storage, typed as what it holds (no type while it holds a host value).
    explicit DeStorageLocation(DeValueStorage& storage)
        : storage_(&storage), offset_(kWhole), type_(storage.Type()), followsStorage_(true) {}
    DeStorageLocation& BitField(std::uint32_t bitOffset, std::uint32_t bitWidth);

    DeValueStorage& Storage() const { return *storage_; }
    std::uint64_t Offset() const { return offset_; }
    const dbginfo::PaType& Type() const { return followsStorage_ ? *storage_->Type() : *type_; }
    bool IsBitField() const { return bitField_; }

    // Member access: the location `bytes` further on, of `type`.
    DeStorageLocation Moved(std::uint64_t bytes, const dbginfo::PaType& type) const;
    bool operator==(const DeStorageLocation& other) const;
    // Only places of one storage are ordered (error 4 otherwise).
    bool operator<(const DeStorageLocation& other) const;

    // Scalars: error 10 beyond the storage or for bytes the type cannot hold; error 11 for a
    // write beyond it. A whole-storage write gives the storage the value's type and size.
    SsValue ReadTyped() const;
    void WriteTyped(const SsValue& value) const;
    // Aggregates, byte for byte.
    DeByteBlock ReadRaw(std::uint64_t count) const;
    void WriteRaw(const DeByteBlock& bytes) const;
    // Stores a target datum as the contents of the whole storage (declaring, binding, assigning).
    void Store(const DeTargetDatum& datum) const;

private:
    std::uint64_t Start() const { return offset_ == kWhole ? 0 : offset_; }
    SsValue ReadWhole(const SsAbstractType* type) const;
    void WriteWhole(const SsValue& value) const;

    DeValueStorage* storage_;
    std::uint64_t offset_;
    const dbginfo::PaType* type_;
    bool followsStorage_ = false;
    bool bitField_ = false;
    std::uint32_t bitOffset_ = 0;
    std::uint32_t bitWidth_ = 0;
};

// The kernel's notifications around a write into a storage: before it, and after it.
struct DeStorageNotifications {
    void (*beforeWrite)() = nullptr;
    void (*afterWrite)() = nullptr;
};
void DeSetStorageNotifications(const DeStorageNotifications& notifications);
