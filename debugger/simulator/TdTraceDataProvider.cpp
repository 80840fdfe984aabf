#include "debugger/simulator/TdTraceDataProvider.h"

namespace {

// First opcode bytes of the calls (ENTER, CALL IA, CALL IRR, CALL DA) and the returns (EXIT,
// RET, IRET).
constexpr std::uint8_t kCalls[] = {0x1F, 0xD4, 0xF4, 0xF6};
constexpr std::uint8_t kReturns[] = {0x2F, 0xAF, 0xBF};

bool OneOf(std::uint8_t byte, const auto& opcodes) {
    for (std::uint8_t opcode : opcodes)
        if (byte == opcode) return true;
    return false;
}

}  // namespace

TdTraceDataProvider::TdTraceDataProvider(std::uint32_t codeZone, std::size_t capacity, ByteReader read)
    : TduTraceDataProvider(codeZone, capacity), read_(std::move(read)) {}

std::uint32_t TdTraceDataProvider::ClassifyRecord(std::uint32_t index) {
    dkit::DcLocation location;
    if (!GetRecord(index, &location, nullptr, nullptr)) return kDbuTraceNoRecord;
    const std::uint8_t opcode = read_(location);
    if (OneOf(opcode, kCalls)) return kDbuTraceCall;
    if (OneOf(opcode, kReturns)) return kDbuTraceReturn;
    return IsEntry(static_cast<std::uint32_t>(location.GetAddress())) ? kDbuTraceEntry : kDbuTraceOther;
}
