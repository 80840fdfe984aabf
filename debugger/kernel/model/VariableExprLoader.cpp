/*
 * Each load first turns its request into a location, or for frames just an address, through the
 * processor tables or the context. Register and memory loads then read the value through the
 * context. A failed step throws instead of returning the zero that value starts with.
 */
#include "debugger/kernel/model/VariableExprLoader.h"

#include "ToolUtil/debuginfo/OgCfiFrameRef.h"
#include "ToolUtil/debuginfo/OgCfiResourceRef.h"
#include "debugger/kernel/model/DeSubExprException.h"
#include "debugger/kernel/model/DuTargetTables.h"

std::uint64_t VariableExprLoader::RegisterValue(const OgCfiResourceRef& resource) {
    DbRegisterInfo info;
    const std::string name = resource.Name();
    if (DuProcessor().FindRegisterByName(name.c_str(), &info, 0) != 0) throw DeSubExprException(12);
    std::uint64_t value = 0;
    const auto bits = static_cast<std::uint32_t>(resource.Size());
    if (context_.Read64(info.location, 1, &value, bits, nullptr) != 0) throw DeSubExprException(12);
    return value;
}

std::uint64_t VariableExprLoader::FrameAddress(const OgCfiFrameRef& frame) {
    DcLocation location;
    if (!context_.FrameLocation(static_cast<int>(frame.Index()), location)) throw DeSubExprException(12);
    return location.address;
}

std::uint64_t VariableExprLoader::Load(std::uint64_t address, std::uint8_t size, std::int32_t memoryType) {
    DcLocation location;
    // Only the low 16 bits of the result decide whether the conversion failed.
    if ((DuProcessor().MemoryKindToLocation(static_cast<std::uint32_t>(memoryType), address, &location) & 0xFFFF) != 0)
        throw DeSubExprException(12);
    std::uint64_t value = 0;
    // The size is in bytes and the read takes bits, so 4 becomes 32. More than 8 bytes would not
    // fit into value.
    if (size == 0 || size > 8 || context_.Read64(location, 1, &value, size * 8u, nullptr) != 0)
        throw DeSubExprException(12);
    return value;
}
