#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <iosfwd>
#include <string>
#include <vector>

#include "debugger/kernel/dwarf/ElfDebugInfoReader.h"
#include "debugger/kernel/elfinfo/ElfFileImage.h"
#include "debugger/kernel/model/DuDebugInfo.h"
#include "debugger/kernel/elfinfo/DuElfVarInfo.h"
#include "debugger/kernel/model/DuFrameInfo.h"
#include "debugger/kernel/model/DuTypeTranslation.h"
#include "debugger/kernel/model/TvAsmModeKeeper.h"


// The model of a 32-bit ELF executable: downloads its loadable segments, reads its .debug_frame
// blocks into the frame information through the target's register names (when the processor
// gives them), hands its DWARF sections to the DWARF reader (which fills the statement and
// source information), registers
// the labels of its symbol table and records its segments and assembler-mode changes. Its
// variable information is made from the DWARF reader's functions, symbols and types and the
// symbol table's labels and constants.
class DuElfInfo : public DuDebugInfo {
public:
    struct SegmentRecord {
        std::string name;
        DcLocation start;
        DcLocation end;
        std::uint32_t word = 0;
    };

    // A label or constant of the symbol table, created by the DWARF reader's AddAsmSymbol; the
    // variable information takes them over when it is finished. Constants are the typeless
    // entries that are no $$Base or $$Limit label.
    using AsmSymbol = DuElfVarInfo::AsmEntry;

    DuElfInfo();
    ~DuElfInfo() override;

    void CreateParts() override;
    std::int16_t Read(std::uint8_t firstByte, DuReader& input, std::uint8_t option) override;
    const Segment* FirstSegment() override;
    const Segment* NextSegment(const Segment* segment, std::string& name, DcLocation& start, DcLocation& end,
                               std::uint32_t& word) override;
    std::string ModuleName(const dbginfo::PaSymbol* symbol) override;
    int ModuleIndex(const dbginfo::PaSymbol* symbol) override;
    bool IsAbsoluteEntryModule(const dbginfo::PaSymbol*) override { return false; }
    std::int32_t AsmModeAt(const DcLocation& location) override;
    bool SymbolLocation(const dbginfo::PaSymbol* symbol, DcLocation& location) override;
    DuFrameInfo& FrameInfo() override { return *frames_; }
    DuStatInfo& StatInfo() override { return *statements_; }
    DuSrcInfo& SrcInfo() override { return *sources_; }
    DuVarInfo* VarInfo() override { return variables_.get(); }
    const dbginfo::PaType* BasicType(std::int32_t code) override;
    const dbginfo::PaType* VoidType() override;

    // The DWARF reader of the last read (null before it).
    const ElfDebugInfoReader* DwarfReader() const { return dwarf_.get(); }
    const std::vector<SegmentRecord>& Segments() const { return segments_; }
    const std::vector<AsmSymbol>& AsmSymbols() const { return asmSymbols_; }

    // "", "X", "W", "WX", "R", "RX", "RW", "RWX" for p_flags 0 to 7, "?" for anything else.
    static const char* AccessText(std::uint32_t flags);

private:
    // Downloads one loadable segment (unless the read option says not to) and records it.
    void LoadSegment(const ElfFileImage::ProgramHeader& segment);
    void ReadOrThrow();
    bool ReadDwarfStuff();
    // The .debug_frame blocks, through the target's register names, into the frame information.
    void ReadFrames();
    // `memoryFailure`: the error text when the processor gives no memory information.
    void CreateDwarfReader(const ElfDebugInfoReader::Sections& sections, const char* memoryFailure);
    void ReadWithoutDwarf();
    void ReadSymbolTable();
    // Hands the DWARF reader and the symbol table's labels and constants to the variable information.
    void FinishVariables(bool withDwarf);
    void FinishModeChanges();
    static bool CodeLocation(std::uint32_t memoryType, std::uint64_t address, DcLocation& location);

    std::uint8_t option_ = 0;
    std::string fileName_;
    ElfFileImage file_;
    DuTypeTranslation translation_;
    std::unique_ptr<ElfDebugInfoReader> dwarf_;
    OgCfiNamesPtr names_;  // the target's call-frame register names; none without a description
    TvAsmModeKeeper modes_;
    std::map<std::string, std::uint32_t> modeNames_;
    std::map<std::uint32_t, std::uint32_t> pendingModes_;  // address -> mode word
    std::vector<SegmentRecord> segments_;
    std::vector<AsmSymbol> asmSymbols_;
    std::uint32_t segmentCounter_ = 0;
    std::unique_ptr<DuFrameInfo> frames_;
    std::unique_ptr<DuStatInfo> statements_;
    std::unique_ptr<DuSrcInfo> sources_;
    std::unique_ptr<DuElfVarInfo> variables_;
};

// The model that reads a file starting with `firstByte` (0x7F: ELF), or nothing for another
// byte; the kernel's reader table uses it for ELF executables.
std::unique_ptr<DuDebugInfo> DuElfReader(std::uint8_t firstByte);

// The kernel's file converter (DuSetFileConverter): writes the flash loader's simple code image
// of an ELF executable. 0 success, -1 a malformed file (logged).
std::int16_t DuElfConvertFile(std::uint8_t firstByte, DuReader& input, std::ostream& output, std::uint8_t option);
