/*
 * Chooses the reader of a hex image by its first byte and holds the steps for finding a record and
 * downloading its data.
 */
#include "debugger/kernel/model/DuHexImage.h"

#include "debugger/kernel/model/DuAbsIntelInfo.h"
#include "debugger/kernel/model/DuAbsMotorolaInfo.h"
#include "debugger/kernel/model/DuReader.h"
#include "debugger/kernel/model/DuTargetTables.h"

std::unique_ptr<DuDebugInfo> DuHexImageReader(std::uint8_t firstByte) {
    if (firstByte == ':') return std::make_unique<DuAbsIntelInfo>();
    if (firstByte == 'S') return std::make_unique<DuAbsMotorolaInfo>();
    return nullptr;
}

bool DuHexDownload::Locate(std::uint64_t address, DcLocation& location) {
    // Only the low 16 bits of the status decide: 0x10000 would count as success.
    return (DuProcessor().MemoryKindToLocation(0, address, &location) & 0xFFFF) == 0;
}

bool DuHexDownload::Write(std::uint64_t address, const std::vector<std::uint8_t>& bytes) const {
    DcLocation location;
    if (!Locate(address, location)) return false;
    // Tested after Locate, so a refused address fails even when nothing is to be written.
    if (!download_ || bytes.empty()) return true;
    return DuDriver().WriteMemory(&location, static_cast<std::uint32_t>(bytes.size()), bytes.data(), nullptr) == 0;
}

void DuSkipToRecord(DuReader& input, char mark) {
    while (input.GetByte() != static_cast<std::uint8_t>(mark)) {
    }
}
