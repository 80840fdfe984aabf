/*
 * Walks a .debug_frame section record by record and turns each FDE that names an accepted CIE into
 * a raw block. NextBlock reads the record header, hands CIEs to ReadCie and looks FDEs up in
 * cies_, which ReadCie fills under the CIE's offset from the section start. The pass only goes
 * forward, so an FDE is matched only with CIEs read before it. A CIE that ReadCie does not accept
 * leaves no entry, and its FDEs are then skipped without an error.
 */
#include "debugger/kernel/frames/ElfDebugFrameReader.h"

#include <limits>

#include "ToolUtil/debuginfo/OgCfiFormatError.h"
#include "ToolUtil/check/GeAssert.h"

namespace {

std::int32_t ReadSleb32(ElfIstream& in) {
    const std::int64_t value = in.ReadSleb128();
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        in.Fail("SLEB field too big to fit in 32 bits");
    return static_cast<std::int32_t>(value);
}

}  // namespace

ElfDebugFrameReader::ElfDebugFrameReader(const OgCfiNamesPtr& names, std::uint64_t sectionOffset,
                                         std::uint64_t sectionSize)
    : names_(names), sectionStart_(sectionOffset), sectionEnd_(sectionOffset + sectionSize) {}

void ElfDebugFrameReader::ReadCie(ElfIstream& in, std::uint64_t offset, std::uint64_t end) {
    const std::uint8_t version = in.ReadU8();
    if (version != 1 && version != 3)
        return;
    // An augmentation string can change the layout of what follows, so only a CIE with an empty
    // one is parsed further.
    if (!in.ReadCString().empty())
        return;
    const std::uint32_t caf = in.ReadUleb32();
    const std::int32_t daf = ReadSleb32(in);
    const std::uint32_t returnAddress = in.ReadUleb32();
    if (returnAddress >= names_.ResourceCount())
        in.Fail("Return address register " + std::to_string(returnAddress) + " is not a register of the target");
    const std::uint64_t here = in.Tell();
    // The fields just read may run past a short record; without this check end - here would wrap
    // to a huge count.
    if (here > end)
        in.Fail("Illegal record length");
    OgCfiRawBlock initial;
    initial.littleEndian = in.IsLittleEndian();
    // DWARF factors the offsets of the register rules but not those of def_cfa and
    // def_cfa_offset, in version 1 as in version 3.
    initial.factoredOffsets = false;
    in.ReadBlock(end - here, initial.instructions);
    // The negated factor turns the interpreter's save offsets, -(n x factor), into DWARF's
    // CFA + n x factor.
    const std::int32_t negated = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(daf));
    OgCallFrameInfoData program(names_);
    try {
        initial.BuildProgram(program, names_, caf, negated);
    } catch (const OgCfiFormatError& error) {
        in.Fail(error.what());
    }
    cies_[offset] = MakeBaseCommon(names_, caf, negated, names_.Resource(returnAddress), 1, program);
}

std::unique_ptr<OgCfiRawBlock> ElfDebugFrameReader::NextBlock(ElfIstream& in, OgCfiRangeLabel& start,
                                                               std::uint64_t* position) {
    for (;;) {
        const std::uint64_t recordStart = in.Tell();
        if (recordStart >= sectionEnd_)
            return nullptr;
        if (sectionEnd_ - recordStart < 4)
            in.Fail("Unexpected bytes at end of .debug_frame section");
        const std::uint64_t length = in.ReadInitialLength();
        const std::uint64_t bodyStart = in.Tell();
        if (length == 0 || length > sectionEnd_ - bodyStart)
            in.Fail("Illegal record length");
        const std::uint64_t end = bodyStart + length;
        const bool wide = in.Is64BitFormat();
        const std::uint64_t id = wide ? in.ReadU64() : in.ReadU32();
        // In a 64-bit record an id of 0xFFFFFFFF is therefore looked up as a CIE offset and does
        // not mark a CIE.
        const bool isCie = wide ? id == ~std::uint64_t{0} : id == 0xFFFFFFFFu;
        if (isCie) {
            ReadCie(in, recordStart - sectionStart_, end);
        } else if (auto cie = cies_.find(id); cie != cies_.end()) {
            if (position)
                *position = in.Tell();
            auto block = std::make_unique<OgCfiRawBlock>();
            // Both fields are read as four bytes in 64-bit records too; only the length and the id
            // are wider there.
            const std::uint32_t initialLocation = in.ReadU32();
            block->length = in.ReadU32();
            block->common = cie->second;
            block->littleEndian = in.IsLittleEndian();
            block->factoredOffsets = false;
            const std::uint64_t here = in.Tell();
            if (here > end)
                in.Fail("Illegal record length");
            in.ReadBlock(end - here, block->instructions);
            start = OgCfiRangeLabel{kStartLabelWord, initialLocation};
            return block;
        }
        if (in.Stream().fail()) {
            GeInternalError("ElfRead: Stream in bad state");
            in.Fail("ElfRead: Stream in bad state");
        }
        // ReadCie may return early and a skipped FDE has an unread body, so the next record is
        // found from the length and not from where reading stopped.
        in.Seek(end);
        if (end == sectionEnd_)
            return nullptr;
    }
}
