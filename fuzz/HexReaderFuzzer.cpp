// Loads arbitrary bytes as an Intel hex or Motorola S-record image through the kernel's loader, on
// a small fake target, once downloading and once only reading. Each load must end with a status,
// never a fault, and the two must agree: the read-only load writes nothing and ends the same way
// with the same entry.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "debugger/kernel/model/DuDebugInfo.h"
#include "debugger/kernel/model/DuHexImage.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/test/FakeTarget.h"

namespace {

constexpr std::uint32_t kCode = 1;

struct Outcome {
    std::int16_t status = 0;
    bool hasEntry = false;
    std::uint32_t entryZone = 0;
    std::uint64_t entryAddress = 0;
    std::size_t bytesWritten = 0;
};

Outcome Load(const std::string& bytes, std::uint8_t option) {
    FakeTarget target;
    target.AddZone({kCode, "CODE", 0, 0xFFFFFFFF, 8, true});
    target.memoryTypeZone[0] = kCode;
    InitDebugInfo();
    const DuReaderFactory oldFactory = DuSetReaderFactory(&DuHexImageReader);
    std::istringstream file(bytes);
    Outcome outcome;
    outcome.status = LoadDebugInfo("fuzz.hex", file, option);
    DcLocation entry;
    if (outcome.status == 0 && DuCurrentModel().GetEntryLocation(entry)) {
        outcome.hasEntry = true;
        outcome.entryZone = entry.zone;
        outcome.entryAddress = entry.address;
    }
    outcome.bytesWritten = target.memory.size();
    DuSetReaderFactory(oldFactory);
    FreeDebugInfo();
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const Outcome download = Load(bytes, 0);
    const Outcome readOnly = Load(bytes, 1);
    if (download.status != 0 && download.status != -1 && download.status != -2) std::abort();
    if (readOnly.bytesWritten != 0) std::abort();
    // A read-only load may succeed where the download failed only because of the download.
    if (download.status == 0 && readOnly.status != 0) std::abort();
    if (download.status == 0 && (download.hasEntry != readOnly.hasEntry || download.entryZone != readOnly.entryZone ||
                                 download.entryAddress != readOnly.entryAddress))
        std::abort();
    return 0;
}
