/*
 * Connects the model's two hooks to the format readers by switching on the first byte of the file.
 * Loading and conversion have separate switches, so a new format may need an entry in both.
 */
#include "debugger/kernel/readers/DuReaderTable.h"

#include "debugger/kernel/elfinfo/DuElfInfo.h"
#include "debugger/kernel/model/DuHexImage.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/tavroinfo/DuTavroInfo.h"
#include "debugger/kernel/tavroinfo/TavroCodeImage.h"

std::unique_ptr<DuDebugInfo> DuCreateReader(std::uint8_t firstByte) {
    switch (firstByte) {
    case 0x7F: return DuElfReader(firstByte);
    case 0x4D:
    case 0xA5: return DuTavroReader(firstByte);
    case ':':
    case 'S': return DuHexImageReader(firstByte);
    default: return nullptr;
    }
}

// Hex and S-record images have a reader but no converter, so ':' and 'S' end in -1 here.
std::int16_t DuConvertDebugFile(std::uint8_t firstByte, DuReader& input, std::ostream& output, std::uint8_t option) {
    switch (firstByte) {
    case 0x7F: return DuElfConvertFile(firstByte, input, output, option);
    case 0x4D:
    case 0xA5: return DuTavroConvertFile(firstByte, input, output, option);
    default: return -1;
    }
}

// Drops the previous hooks that the setters return; a caller who wants them back must fetch them
// first.
void DuInstallReaderTable() {
    DuSetReaderFactory(&DuCreateReader);
    DuSetFileConverter(&DuConvertDebugFile);
}
