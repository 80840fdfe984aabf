#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "ToolUtil/debuginfo/OgCfiRawBlock.h"
#include "debugger/kernel/elf/ElfIstream.h"

// Reads the .debug_frame section of an ELF module one frame description at a time: CIEs become
// commons of the call-frame model, and every FDE whose CIE was accepted comes back as a raw block
// with the start address of its code, so that ELF and Tavro modules feed one model. Register
// numbers are the resource indices of the target's register names block. Format errors raise
// ElfRead::FormatError with the file offset.
class ElfDebugFrameReader {
public:
    // The address space of code labels: a start label is an absolute label (kind 3) in it.
    static constexpr std::uint32_t kStartLabelWord = 0x13;

    ElfDebugFrameReader(const OgCfiNamesPtr& names, std::uint64_t sectionOffset, std::uint64_t sectionSize);

    // The next accepted FDE, with its start label; null at the end of the section. `in` stands
    // at the next record (at the section start before the first call) and is left after the
    // returned FDE. `position`, when given, receives the file position of the FDE's
    // initial-location field.
    std::unique_ptr<OgCfiRawBlock> NextBlock(ElfIstream& in, OgCfiRangeLabel& start, std::uint64_t* position = nullptr);

private:
    void ReadCie(ElfIstream& in, std::uint64_t offset, std::uint64_t end);

    OgCfiNamesPtr names_;
    std::uint64_t sectionStart_;
    std::uint64_t sectionEnd_;
    std::map<std::uint64_t, OgCallFrameInfo::CommonPtr> cies_;
};
