#pragma once
#include <cstdint>
#include <string>

#include "ToolUtil/general/DiSourceLineSequence.h"
#include "ToolUtil/general/DiSourcePosition.h"
#include "ToolUtil/general/DiSourceRange.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"

// The compiler's view of the front end's source positions: entries are the front end's
// sequence numbers above the base (the lines of the built-in text lie at or below it), and every
// question about an entry goes to the front end's file records. One instance per process.
class PaSourceLineSequenceEDG final : public DiSourceLineSequence {
public:
    static PaSourceLineSequenceEDG& Instance();

    std::uint32_t Line(std::uint32_t entry) const override;
    std::uint32_t Column(std::uint32_t entry) const override { return 0; }
    bool HasNoSource(std::uint32_t entry) const override;
    bool IsDashFile(std::uint32_t entry) const override;
    std::uint32_t Depth(std::uint32_t entry) const override;
    DiFile* File(std::uint32_t entry) const override;
    std::uint32_t NextRowStart(std::uint32_t entry) const override;
    void Walk(Builder& builder) const override;

    // Set by the front-end driver while it feeds the built-in text.
    void SetBase(std::uint32_t base) { base_ = base; }
    std::uint32_t Base() const { return base_; }
    // Forgets the files of an earlier compilation.
    void Reset();

private:
    fe::SequenceInfo Describe(std::uint32_t entry) const;
    DiFile* FileOf(const fe::FileRecord* record) const;

    std::uint32_t base_ = 0;
};

// Position conversions between the front end and the compiler.
DiSourcePosition PaPosition(const fe::Position& position);
fe::Position PaFrontEndPosition(const DiSourcePosition& position);
DiSourceRange PaRange(const fe::Position* start, const fe::Position* end);
// Whether the position lies in a file the front end marked as a system file.
bool PaIsSystemFilePosition(const DiSourcePosition& position);
