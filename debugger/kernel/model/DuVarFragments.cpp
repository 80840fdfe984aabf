/*
 * Reads and writes variables whose location expression spreads them over consecutive register and
 * memory fragments. VisitLocations hands each fragment to a visitor, which tracks in position_
 * where the fragment starts within the variable and compares that with the requested window.
 * Reading gathers fragments in a buffer of the type's size and copies the window out at the end.
 * Writing stores into each fragment as it is visited, so an error part way leaves the earlier
 * fragments changed. The visitors return 0 and report their errors by throwing.
 */
#include "debugger/kernel/model/DuVarFragments.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ToolUtil/debuginfo/OgCfiResourceRef.h"
#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kernel/model/VariableExprLoader.h"

namespace {

// A register fragment of the given bytes: found by name, accessed with the narrowest typed access
// that holds it, with the register's own bit size as the item width.
class RegisterFragment {
public:
    // Bits round up to bytes without the overflow that bits + 7 could have: 12 bits give 11 / 8 +
    // 1 = 2 bytes. Zero bits give 0 bytes and are refused, as is anything over 8 bytes, because
    // the contents pass through one 64-bit integer.
    RegisterFragment(const DuContext& context, const OgCfiResourceRef& resource, std::uint32_t bits)
        : context_(context), bits_(bits), bytes_(bits == 0 ? 0 : (bits - 1) / 8 + 1) {
        if (bytes_ < 1 || bytes_ > 8) throw DeSubExprException(12);
        const std::string name = resource.Name();
        if (DuProcessor().FindRegisterByName(name.c_str(), &info_, 0) != 0) throw DeSubExprException(10);
    }

    std::uint32_t Bytes() const { return bytes_; }

    std::vector<std::uint8_t> Read() const {
        std::uint64_t value = 0;
        std::int16_t status = 0;
        // Three bytes use the 32-bit access and five to eight the 64-bit one; bits_ still tells
        // each access the register's real width.
        if (bytes_ == 1) {
            std::uint8_t item = 0;
            status = context_.Read8(info_.location, 1, &item, bits_, nullptr);
            value = item;
        } else if (bytes_ == 2) {
            std::uint16_t item = 0;
            status = context_.Read16(info_.location, 1, &item, bits_, nullptr);
            value = item;
        } else if (bytes_ <= 4) {
            std::uint32_t item = 0;
            status = context_.Read32(info_.location, 1, &item, bits_, nullptr);
            value = item;
        } else {
            status = context_.Read64(info_.location, 1, &value, bits_, nullptr);
        }
        if (status != 0) throw DeSubExprException(12);
        std::vector<std::uint8_t> target(bytes_);
        // The register arrives as a number; converting it to target bytes lets it sit beside
        // memory fragments in one buffer.
        DuProcessor().ValueToTargetBytes(0, value, bytes_, target.data());
        return target;
    }

    // `target` must hold at least bytes_ bytes, since that many are converted back into the
    // number.
    void Write(const std::vector<std::uint8_t>& target) const {
        std::uint64_t value = 0;
        DuProcessor().TargetBytesToValue(0, target.data(), bytes_, &value);
        std::int16_t status = 0;
        if (bytes_ == 1) {
            const auto item = static_cast<std::uint8_t>(value);
            status = context_.Write8(info_.location, 1, &item, bits_, nullptr);
        } else if (bytes_ == 2) {
            const auto item = static_cast<std::uint16_t>(value);
            status = context_.Write16(info_.location, 1, &item, bits_, nullptr);
        } else if (bytes_ <= 4) {
            const auto item = static_cast<std::uint32_t>(value);
            status = context_.Write32(info_.location, 1, &item, bits_, nullptr);
        } else {
            status = context_.Write64(info_.location, 1, &value, bits_, nullptr);
        }
        if (status != 0) throw DeSubExprException(12);
    }

private:
    // Held by reference, so the context must outlive the fragment.
    const DuContext& context_;
    std::uint32_t bits_;
    std::uint32_t bytes_;
    DbRegisterInfo info_;
};

// The variable position after a fragment; fragment sizes come from the debug information, so the
// sum saturates instead of wrapping.
std::uint64_t FragmentEnd(std::uint64_t position, std::uint64_t size) {
    // At position 4 a size of UINT64_MAX would wrap to 3, and Skip could then take the fragment
    // for one that ends before the window.
    return size > UINT64_MAX - position ? UINT64_MAX : position + size;
}

DcLocation MemoryFragmentLocation(std::int32_t memoryType, std::uint64_t address) {
    DcLocation location;
    // Only the low 16 bits of the result decide whether the conversion worked.
    if ((DuProcessor().MemoryKindToLocation(static_cast<std::uint32_t>(memoryType), address, &location) & 0xFFFF) != 0)
        throw DeSubExprException(10);
    return location;
}

// Collects the fragments into a buffer of the variable's type size; bytes of a fragment beyond the
// type are dropped. Fragments that end before the window are stepped over without an access.
class ReadVisitor : public OgLocationExpr::LocationVisitor {
public:
    ReadVisitor(const DuContext& context, const DuVarWindow& window)
        : context_(context), window_(window), buffer_(window.typeSize), remaining_(window.typeSize) {}

    std::int32_t RegisterLocation(const OgCfiResourceRef& resource, std::uint32_t sizeInBits) override {
        if (remaining_ == 0) return 0;
        // The fragment is built even if it is then skipped, because its byte count is needed to
        // advance. An unknown register or an unsupported size therefore fails in either case.
        const RegisterFragment fragment(context_, resource, sizeInBits);
        if (!Skip(fragment.Bytes())) Store(fragment.Read());
        Advance(fragment.Bytes());
        return 0;
    }

    std::int32_t MemoryLocation(std::uint64_t address, std::int32_t memoryType, std::uint64_t sizeInBytes) override {
        if (remaining_ == 0) return 0;
        // The inner minimum keeps the subtraction from wrapping. A size of 0 stands for all that
        // is left: at position 4 of a 12-byte type it means 8 bytes.
        const std::uint64_t rest = window_.typeSize - std::min(position_, window_.typeSize);
        const std::uint64_t size = sizeInBytes == 0 ? rest : sizeInBytes;
        if (!Skip(size)) {
            const DcLocation location = MemoryFragmentLocation(memoryType, address);
            // Only the bytes inside the type are fetched: a fragment size from the debug
            // information never sizes an access beyond the variable.
            std::vector<std::uint8_t> bytes(std::min(size, rest));
            if (!bytes.empty() &&
                context_.Read8(location, static_cast<std::uint32_t>(bytes.size()), bytes.data(), 8, nullptr) != 0)
                throw DeSubExprException(10);
            Store(bytes);
        }
        // Advances by the fragment's stated size, not by the bytes fetched, so position_ may end
        // up beyond the type.
        Advance(size);
        return 0;
    }

    // Checks coverage and the window, then copies the window out.
    void Finish(std::uint8_t* out) const {
        // The fragments must reach the end of the value, not of the type, whatever the window is.
        // A 16-byte type with a 10-byte value accepts one 10-byte fragment, and its last 6 bytes
        // stay zero.
        if (position_ < window_.valueSize) throw DeSubExprException(12);
        // Testing the offset first keeps the subtraction from wrapping, and subtracting avoids an
        // overflow in offset + length. For a type of 8, offset 6 with length 4 fails because 4 >
        // 2.
        if (window_.offset > window_.typeSize || window_.length > window_.typeSize - window_.offset)
            throw DeSubExprException(5);
        std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(window_.offset), window_.length, out);
    }

private:
    bool Skip(std::uint64_t size) const { return FragmentEnd(position_, size) <= window_.offset; }
    void Store(const std::vector<std::uint8_t>& bytes) {
        // A 4-byte register at position 6 of an 8-byte type has room for 2, so only its first two
        // bytes are kept.
        const std::uint64_t room = window_.typeSize - std::min(position_, window_.typeSize);
        std::copy_n(bytes.begin(), std::min<std::uint64_t>(bytes.size(), room),
                    buffer_.begin() + static_cast<std::ptrdiff_t>(std::min(position_, window_.typeSize)));
    }
    void Advance(std::uint64_t size) {
        position_ = FragmentEnd(position_, size);
        // Stops at 0 when a fragment is larger than what is left, as an unsigned wrap would keep
        // the visitor going.
        remaining_ -= std::min(remaining_, size);
    }

    const DuContext& context_;
    // Also a reference: the visitor lives only within one DuReadFragments call, so the temporary
    // window that DuReadVariableBytes passes lasts long enough.
    const DuVarWindow& window_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t position_ = 0;
    std::uint64_t remaining_;
};

// Writes the window's bytes into the fragments that hold them, in order; a register that the
// window covers only partly is read first so that its other bytes keep their values.
class WriteVisitor : public OgLocationExpr::LocationVisitor {
public:
    WriteVisitor(const DuContext& context, const DuVarWindow& window, const std::uint8_t* data)
        : context_(context), window_(window), data_(data), remaining_(window.length) {}

    std::int32_t RegisterLocation(const OgCfiResourceRef& resource, std::uint32_t sizeInBits) override {
        if (remaining_ == 0) return 0;
        const RegisterFragment fragment(context_, resource, sizeInBits);
        const std::uint64_t size = fragment.Bytes();
        if (!Skip(size)) {
            // For a window at offset 2 of length 4 over two 4-byte registers, the first gets data
            // bytes 0 and 1 at its bytes 2 and 3. The second starts at position 4 and gets data
            // bytes 2 and 3 at its bytes 0 and 1.
            const std::uint64_t first = std::max(position_, window_.offset);
            const std::uint64_t count = std::min(FragmentEnd(position_, size) - first, remaining_);
            // A fully covered register needs no read first, since every byte of it is replaced.
            const bool whole = first == position_ && count == size;
            std::vector<std::uint8_t> target = whole ? std::vector<std::uint8_t>(size) : fragment.Read();
            std::copy_n(data_ + (first - window_.offset), count, target.begin() + static_cast<std::ptrdiff_t>(first - position_));
            fragment.Write(target);
            remaining_ -= count;
        }
        // Skipped fragments advance the position too, otherwise the ones after them would be
        // matched to the wrong bytes.
        position_ = FragmentEnd(position_, size);
        return 0;
    }

    std::int32_t MemoryLocation(std::uint64_t address, std::int32_t memoryType, std::uint64_t sizeInBytes) override {
        if (remaining_ == 0) return 0;
        const std::uint64_t size =
            sizeInBytes == 0 ? window_.typeSize - std::min(position_, window_.typeSize) : sizeInBytes;
        if (!Skip(size)) {
            DcLocation location = MemoryFragmentLocation(memoryType, address);
            const std::uint64_t first = std::max(position_, window_.offset);
            // Memory is written by the byte, so starting at the window's first byte leaves the
            // bytes before it untouched without reading them.
            if (first > position_) location.AddRaw(first - position_);
            const std::uint64_t count = std::min(FragmentEnd(position_, size) - first, remaining_);
            if (context_.Write8(location, static_cast<std::uint32_t>(count), data_ + (first - window_.offset), 8,
                                nullptr) != 0)
                throw DeSubExprException(10);
            remaining_ -= count;
        }
        position_ = FragmentEnd(position_, size);
        return 0;
    }

private:
    bool Skip(std::uint64_t size) const { return FragmentEnd(position_, size) <= window_.offset; }

    const DuContext& context_;
    const DuVarWindow& window_;
    const std::uint8_t* data_;
    std::uint64_t position_ = 0;
    std::uint64_t remaining_;
};

}  // namespace

void DuReadFragments(const DiVariableExpression& location, const DuContext& context, const DuVarWindow& window,
                  std::uint8_t* out) {
    if (!location.IsLocation()) throw DeSubExprException(12);
    VariableExprLoader loader(context);
    ReadVisitor visitor(context, window);
    location.VisitLocations(loader, visitor, 0);
    // `out` is filled only here, so a read that throws leaves the caller's buffer as it was. It
    // must have room for window.length bytes.
    visitor.Finish(out);
}

void DuReadFragments(const OgLocationExprPtr& expression, const DuContext& context, std::int32_t memoryType,
                  const DuVarWindow& window, std::uint8_t* out) {
    if (!expression) throw DeSubExprException(12);
    DuReadFragments(*DiVariableExpression::Location(expression, 0, memoryType), context, window, out);
}

std::vector<std::uint8_t> DuReadVariableBytes(const DiVariableExpression& location, const DuContext& context,
                                              std::uint64_t typeSize, std::uint64_t valueSize) {
    std::vector<std::uint8_t> bytes(typeSize);
    // The window spans the whole type from offset 0, while only valueSize bytes have to be covered
    // by fragments.
    DuReadFragments(location, context, {typeSize, valueSize, 0, typeSize}, bytes.data());
    return bytes;
}

std::vector<std::uint8_t> DuReadVariableBytes(const OgLocationExprPtr& expression, const DuContext& context,
                                              std::int32_t memoryType, std::uint64_t typeSize,
                                              std::uint64_t valueSize) {
    std::vector<std::uint8_t> bytes(typeSize);
    DuReadFragments(expression, context, memoryType, {typeSize, valueSize, 0, typeSize}, bytes.data());
    return bytes;
}

// `data` holds the window's bytes alone: its first byte belongs at window.offset, not at the start
// of the variable.
void DuWriteFragments(const DiVariableExpression& location, const DuContext& context, const DuVarWindow& window,
                   const std::uint8_t* data) {
    if (!location.IsLocation()) throw DeSubExprException(12);
    VariableExprLoader loader(context);
    WriteVisitor visitor(context, window, data);
    location.VisitLocations(loader, visitor, 0);
}

void DuWriteFragments(const OgLocationExprPtr& expression, const DuContext& context, std::int32_t memoryType,
                   const DuVarWindow& window, const std::uint8_t* data) {
    if (!expression) throw DeSubExprException(12);
    DuWriteFragments(*DiVariableExpression::Location(expression, 0, memoryType), context, window, data);
}
