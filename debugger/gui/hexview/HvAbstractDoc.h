#pragma once
#include <cstdint>

#include "ToolUtil/general/GeEvent.h"
#include "common/winutil/YuUndoer.h"

class HvAbstractView;
class HvStopPoller;

// The document side of a hex view: a linear address space of memory units of 1, 2 or 4 bytes
// (target memory of one zone, or the bytes of a file), with the undo stack that every view of
// the document shares. Addresses and counts are 64-bit, in units; unit buffers hold units of
// the document's width (std::uint8_t, std::uint16_t or std::uint32_t) in the host's order.
class HvAbstractDoc : public YuUndoer<HvAbstractView> {
public:
    // The change event of a document, published with the document as subject.
    struct Update {
        std::uint32_t kind = 0;  // kContentsChanged or kRangeChanged; other kinds are ignored
        std::uint64_t address = 0;
        std::uint64_t removedCount = 0;   // units removed or overwritten at address
        std::uint64_t insertedCount = 0;  // units inserted or written at address
    };
    enum : std::uint32_t { kContentsChanged = 0, kRangeChanged = 1 };
    using UpdateEvent = GeSubjectEvent<Update, HvAbstractDoc*>;

    // Answers of Find.
    enum : std::uint16_t { kFound = 0, kNotFound = 1, kStopped = 2 };

    virtual std::uint64_t Length() const = 0;
    virtual std::uint64_t StartAddress() const = 0;
    // The last position the views show a unit at; positions run up to EndAddress() + 1.
    virtual std::uint64_t EndAddress() const = 0;
    virtual std::uint16_t BitsPerUnit() const = 0;
    virtual std::uint16_t BytesPerUnit() const = 0;
    // True: the units of a group in address order.
    virtual bool DefaultByteOrder() const = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // Copies count units into units; marks (highlight states: 0 to 3 background, plus 4 for red
    // text) and unreadable (non-zero where a unit cannot be read) may be null. A non-zero status
    // marks every delivered unit as failed.
    virtual std::uint16_t Read(std::uint64_t address, std::uint64_t count, void* units, std::uint8_t* marks,
                               std::uint64_t& readCount, std::uint8_t* unreadable) = 0;
    virtual void Write(std::uint64_t address, std::uint64_t count, const void* units) = 0;
    // A document of fixed size does nothing.
    virtual void Insert(std::uint64_t address, std::uint64_t count, const void* units) = 0;
    // A document of fixed size writes zeros instead of removing.
    virtual void Delete(std::uint64_t address, std::uint64_t count, void* removed) = 0;
    // Puts newCount units in place of oldCount units (saved into oldUnits when given); the new
    // units are consumed before the old are written out, so both may be one buffer. Answers the
    // number of old units.
    virtual std::uint64_t Replace(std::uint64_t address, std::uint64_t oldCount, void* oldUnits, std::uint64_t newCount,
                                  const void* newUnits) = 0;
    virtual std::uint16_t Find(std::uint64_t count, const void* pattern, std::uint64_t start, std::uint64_t& found,
                               HvStopPoller* poller, bool forward) = 0;
    // Bracket a loop of many changes (replace all); the end comes also after an exception.
    virtual void BeginLongOperation() = 0;
    virtual void EndLongOperation() = 0;

protected:
    void Publish(const Update& update) { UpdateEvent::Notify(update, this); }
};
