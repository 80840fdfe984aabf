/*
 * Gives the hex-view tests a memory-like document, a view for it and a guard for the insert mode.
 * FixedDoc keeps its units in a flat byte vector, where the unit at an address starts at (address
 * - start_) * width_; its public fields let a test plant a bad or marked unit and count long
 * operations. FixedView overwrites whatever the shared insert mode is, while InsertMode switches
 * that mode for other views.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "debugger/gui/hexview/HvAbstractDoc.h"
#include "debugger/gui/hexview/HvAbstractView.h"
#include "debugger/gui/hexview/HvStopPoller.h"

// A document of fixed size over units of one width, as target memory is: units flagged
// unreadable read as such, and nothing is inserted or removed.
class FixedDoc : public HvAbstractDoc {
public:
    // start and units count in units, width in bytes; the bytes start as zeros.
    FixedDoc(std::uint64_t start, std::uint64_t units, unsigned width)
        : start_(start), width_(width), bytes_(units * width) {}

    std::uint64_t Length() const override { return bytes_.size() / width_ - 1; }
    std::uint64_t StartAddress() const override { return start_; }
    // The address of the last unit, not one past it: one unit at 5 ends at 5.
    std::uint64_t EndAddress() const override { return start_ + bytes_.size() / width_ - 1; }
    std::uint16_t BitsPerUnit() const override { return static_cast<std::uint16_t>(8 * width_); }
    std::uint16_t BytesPerUnit() const override { return static_cast<std::uint16_t>(width_); }
    bool DefaultByteOrder() const override { return true; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    // Units outside the document are left unwritten and flagged unreadable, yet readCount is the
    // whole count, so a caller that passes no unreadable array cannot tell them apart.
    std::uint16_t Read(std::uint64_t address, std::uint64_t count, void* units, std::uint8_t* marks,
                       std::uint64_t& readCount, std::uint8_t* unreadable) override {
        for (std::uint64_t i = 0; i < count; ++i) {
            const bool inside = address + i >= start_ && address + i <= EndAddress();
            if (inside)
                std::memcpy(static_cast<std::uint8_t*>(units) + i * width_, &bytes_[(address + i - start_) * width_],
                            width_);
            if (unreadable != nullptr) unreadable[i] = !inside || (address + i == badUnit);
            if (marks != nullptr) marks[i] = address + i == markedUnit ? 4 : 0;
        }
        readCount = count;
        return 0;
    }
    // The range is not checked: it must lie within the document.
    void Write(std::uint64_t address, std::uint64_t count, const void* units) override {
        std::memcpy(&bytes_[(address - start_) * width_], units, count * width_);
    }
    void Insert(std::uint64_t, std::uint64_t, const void*) override {}
    // The size is fixed, so deleted units become zeros.
    void Delete(std::uint64_t address, std::uint64_t count, void* removed) override {
        if (removed != nullptr) std::memcpy(removed, &bytes_[(address - start_) * width_], count * width_);
        std::memset(&bytes_[(address - start_) * width_], 0, count * width_);
    }
    // Takes oldCount units from newUnits, which must hold at least that many. The copy comes
    // first, so that oldUnits and newUnits may be the same buffer.
    std::uint64_t Replace(std::uint64_t address, std::uint64_t oldCount, void* oldUnits, std::uint64_t,
                          const void* newUnits) override {
        std::vector<std::uint8_t> copy(static_cast<const std::uint8_t*>(newUnits),
                                       static_cast<const std::uint8_t*>(newUnits) + oldCount * width_);
        if (oldUnits != nullptr) std::memcpy(oldUnits, &bytes_[(address - start_) * width_], oldCount * width_);
        Write(address, oldCount, copy.data());
        return oldCount;
    }
    std::uint16_t Find(std::uint64_t count, const void* pattern, std::uint64_t start, std::uint64_t& found,
                       HvStopPoller* poller, bool forward) override {
        const std::uint64_t units = bytes_.size() / width_;
        for (std::uint64_t at = start - start_; at + count <= units; forward ? ++at : --at) {
            if (poller != nullptr && poller->ShouldStop()) return kStopped;
            if (std::memcmp(&bytes_[at * width_], pattern, count * width_) == 0) {
                found = at + start_;
                return kFound;
            }
            // at is unsigned: stepping back from 0 would wrap.
            if (!forward && at == 0) break;
        }
        return kNotFound;
    }
    void BeginLongOperation() override { ++longOperations; }
    void EndLongOperation() override {}

    std::vector<std::uint8_t>& Bytes() { return bytes_; }
    // The highest possible address, which stands for no bad unit.
    std::uint64_t badUnit = ~std::uint64_t(0);
    std::uint64_t markedUnit = ~std::uint64_t(0);
    int longOperations = 0;

private:
    std::uint64_t start_;
    unsigned width_;
    std::vector<std::uint8_t> bytes_;
};

// The memory windows' view logic: always overwrite, fixed size.
class FixedView : public HvAbstractView {
public:
    bool IsOverwriteMode() const override { return true; }
    bool IsFixedSize() const override { return true; }
};

// Sets the process-wide insert mode of the hex views for one test.
class InsertMode {
public:
    // The probe reads and toggles the mode that the views share. IsOverwriteMode() == insert means
    // the mode is the opposite of the wanted one.
    explicit InsertMode(bool insert) {
        HvAbstractView probe;
        if (probe.IsOverwriteMode() == insert) probe.ToggleInsertMode();
    }
    // Ends in overwrite mode, whatever was set before, so a test that follows without a guard
    // finds that mode.
    ~InsertMode() {
        HvAbstractView probe;
        if (!probe.IsOverwriteMode()) probe.ToggleInsertMode();
    }
};
