#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "core/compiler_core/src/backend/SegmentRegistry.h"

namespace quillc {
class PaSymbol;
}  // namespace quillc

class OgAsmLabel;
class OgOutput;
class OgSegmentPart;

// The module's interrupt vector table: the function generator registers each interrupt function
// under the byte offsets of its vectors, and at the end of the module one vector word per entry
// is written, each in a part of the vector segment at its offset. Vectors that overlap an earlier
// one are reported and dropped, so that no two functions claim one vector word.
class BeFunctionsInterrupt {
public:
    BeFunctionsInterrupt(const SegmentRegistry::Segment* vectorSegment, std::uint32_t entrySize)
        : vectorSegment_(vectorSegment), entrySize_(entrySize) {}
    virtual ~BeFunctionsInterrupt() = default;
    BeFunctionsInterrupt(const BeFunctionsInterrupt&) = delete;
    BeFunctionsInterrupt& operator=(const BeFunctionsInterrupt&) = delete;

    // Writes the table of the module into `output` and forgets it.
    virtual void Generate(OgOutput& output);
    virtual void AddVector(std::uint32_t offset, const quillc::PaSymbol* function);
    // Each vector number of the list at `factor` bytes per number.
    virtual void AddVectors(const std::vector<std::uintmax_t>& vectors, const quillc::PaSymbol* function,
                            std::uint32_t factor);
    virtual void WriteVector(std::uint32_t offset, const quillc::PaSymbol* function, OgAsmLabel& label,
                             OgSegmentPart& part);
    virtual void WriteVectorLine(OgAsmLabel& label, OgSegmentPart& part);

    // The output generator of the running Generate; an internal error before it.
    OgOutput* GetOutputGenerator() const;
    std::uint32_t EntrySize() const { return entrySize_; }

private:
    // Drops every vector that begins within the vector word of the one before it.
    void DropOverlaps();

    const SegmentRegistry::Segment* vectorSegment_;
    std::uint32_t entrySize_;
    OgOutput* output_ = nullptr;
    // By offset; the functions of one offset in the order they came.
    std::multimap<std::uint32_t, const quillc::PaSymbol*> vectors_;
};
