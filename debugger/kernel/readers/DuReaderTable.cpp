#include "debugger/kernel/readers/DuReaderTable.h"

#include "debugger/kernel/elfinfo/DuElfInfo.h"
#include "debugger/kernel/model/DuHexImage.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/tavroinfo/DuTavroInfo.h"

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

void DuInstallReaderTable() {
    DuSetReaderFactory(&DuCreateReader);
    DuSetFileConverter(&DuElfConvertFile);
}
