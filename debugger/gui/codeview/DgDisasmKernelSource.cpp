/*
 * Answers questions about one zone of target memory by asking the kernel's function table and, for
 * source lines, the shared source map. The zone's bounds are kept when it is set, and an address
 * passed in is taken as lying in that zone. Text requests and statement lookups each reuse a
 * member buffer, so a visitor must not start another statement lookup. Without a kernel, text
 * requests fail with 0xffff, the program counter is empty and no statement is found.
 */
#include "debugger/gui/codeview/DgDisasmKernelSource.h"

#include <vector>

#include "debugger/gui/codeview/SourceMap.h"
#include "debugger/kit/DbProcFunctions.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkKit.h"

namespace {

// What a request for data units may need: 100 bytes a unit, 1024 for one instruction.
std::size_t TextSize(std::uint16_t count) { return count == 0 ? 1024 : 100u * count; }

}  // namespace

DgDisasmKernelSource::DgDisasmKernelSource(DkZone zone) { SetZone(zone); }

void DgDisasmKernelSource::SetZone(DkZone zone) {
    zone_ = zone;
    start_ = zone.GetStart();
    last_ = zone.GetEnd();
    // A zone whose end lies below its start is kept as a single address, so start_ <= last_ holds.
    if (last_ < start_) last_ = start_;
}

// Returns 0 on success, 0xffff without a kernel, else the kernel's status cut to 16 bits; text and
// next are written only on success.
std::uint16_t DgDisasmKernelSource::Disassemble(std::uint64_t address, const Request& request, std::string& text,
                                                std::uint64_t& next) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return 0xffff;
    const DkLocationRecord at = At(address).Record();
    DbDisassemblyLayout layout;
    layout.addressColumn = request.showAddress;
    layout.bytesColumn = request.showBytes;
    layout.flags = request.mode;
    layout.dataUnits = request.count;
    // One byte more for the terminator: 8 units ask for 801 bytes, a single instruction (count 0)
    // for 1025.
    const std::size_t size = TextSize(request.count) + 1;
    if (buffer_.size() < size) buffer_.resize(size);
    buffer_[0] = '\0';
    DkLocationRecord behind{};
    const std::uint32_t status =
        kernel->DisassembleRange(&at, nullptr, &layout, buffer_.data(), static_cast<std::uint32_t>(size), &behind);
    if (status != 0) return static_cast<std::uint16_t>(status);
    text = buffer_.data();
    next = behind.address;
    return 0;
}

std::optional<std::uint64_t> DgDisasmKernelSource::ProgramCounter() {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    DcLocation pc;
    if (!kernel || DkContext::GetCurrentContext().GetLocation(pc) != 0) return std::nullopt;
    // A counter already in this zone needs no conversion; one from another zone is given only if
    // it can be converted.
    if (pc.GetZone() == zone_) return pc.GetAddress();
    const DkLocationRecord record = pc.Record();
    DkLocationRecord converted{};
    // The processor answers 1 for a location it converted.
    if (kernel->ConvertLocation(&record, zone_.GetId(), &converted) == 0) return std::nullopt;
    return converted.address;
}

template <class Visit>
bool DgDisasmKernelSource::StatementStartsAt(std::uint64_t address, Visit visit) {
    // Asked for every instruction the view decodes: only the statements' locations are read, in
    // one buffer kept for the next question, without the kit's statement objects.
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return false;
    const DkLocationRecord at = At(address).Record();
    std::uint32_t count = 0;
    DkHandleList* list = nullptr;
    if (kernel->FindFunctionsAtSource(&at, &count, &list) != 0) return false;
    // Filled with null first, so a slot the kernel leaves unset is skipped below.
    handles_.assign(count, nullptr);
    kernel->CopyFunctionList(list, handles_.data());
    for (DkStatementHandle* handle : handles_) {
        if (!handle) continue;
        DkStatementDescription description;
        kernel->GetStatementKind(handle, &description);
        kernel->FreeArray(description.startFile);
        kernel->FreeArray(description.endFile);
        kernel->FreeStatementHandle(handle);
        // Runs after the frees: a visitor gets the location alone, not the file names or the
        // handle.
        visit(description.location);
    }
    return true;
}

bool DgDisasmKernelSource::HasStatementAt(std::uint64_t address) {
    bool found = false;
    StatementStartsAt(address, [&](const DkLocationRecord& at) { found = found || at.address == address; });
    return found;
}

bool DgDisasmKernelSource::CoveringStatementStart(std::uint64_t address, std::optional<std::uint64_t>& start) {
    start.reset();
    // Code of several programs at one address: the latest start counts.
    const std::uint32_t zone = zone_.GetId();
    StatementStartsAt(address, [&](const DkLocationRecord& at) {
        // With starts 0x100 and 0x108, address 0x10a gives 0x108; a start behind the address or in
        // another zone does not count.
        if (at.zone == zone && at.address <= address && (!start || at.address > *start)) start = at.address;
    });
    return true;
}

std::uint32_t DgDisasmKernelSource::SourceLineCount(std::uint64_t address) {
    return SourceMap::Instance().SourceLineCount(At(address));
}

void DgDisasmKernelSource::GetStatementLine(std::uint64_t address, std::uint32_t index, std::string& text,
                                            int& startColumn, int& endColumn) {
    SourceMap::Instance().GetStatementLine(At(address), index, text, startColumn, endColumn);
}
