/*
 * Lets a trace record be browsed as if the target stood there: the location is a plain stored
 * value, and setting it does not touch the target, while reads go to the memory of the context
 * taken at construction.
 */
#include "debugger/driverlib/DbuSimpleTraceRemapper.h"

DbuSimpleTraceRemapper::DbuSimpleTraceRemapper() : context_(DkContext::GetGlobalContext()) {}

std::uint16_t DbuSimpleTraceRemapper::Read(const dkit::DcLocation& location, std::uint32_t count, std::uint8_t* buffer,
                                           std::uint8_t* status) {
    return context_.ReadMemory(8, location, count, buffer, 8, status);
}

std::uint16_t DbuSimpleTraceRemapper::Write(const dkit::DcLocation&, std::uint32_t, const std::uint8_t*,
                                            std::uint8_t*) {
    // Refuses without touching the status buffer.
    return 0xFFFF;
}

std::uint16_t DbuSimpleTraceRemapper::GetLocation(dkit::DcLocation& location) {
    location = location_;
    return 0;
}

std::uint16_t DbuSimpleTraceRemapper::SetLocation(const dkit::DcLocation& location) {
    location_ = location;
    return 0;
}

bool DbuSimpleTraceRemapper::Query() { return context_.IsValid(); }
