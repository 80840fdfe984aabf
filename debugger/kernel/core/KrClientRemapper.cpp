/*
 * Forwards a frame's memory and location requests to a client's table, passing the stored handle
 * each time and narrowing status words to 16 bits. Locations cross as records built on the stack,
 * so their address is good only during the call.
 */
#include "debugger/kernel/core/KrClientRemapper.h"

#include "debugger/kit/DkClientFunctions.h"

namespace {

DkLocationRecord Record(const DcLocation& l) { return DkLocationRecord{l.zone, l.spare, l.address}; }

}  // namespace

std::int16_t KrClientRemapper::Read(const DcLocation& location, std::uint32_t length, std::uint8_t* buffer,
                                    std::uint8_t* status) {
    const DkLocationRecord at = Record(location);
    return static_cast<std::int16_t>(client_->RemapRead(handle_, &at, length, buffer, status));
}

std::int16_t KrClientRemapper::Write(const DcLocation& location, std::uint32_t length, const std::uint8_t* data,
                                     std::uint8_t* status) {
    const DkLocationRecord at = Record(location);
    return static_cast<std::int16_t>(client_->RemapWrite(handle_, &at, length, data, status));
}

std::int16_t KrClientRemapper::GetLocation(DcLocation& location) {
    DkLocationRecord at;
    const auto status = static_cast<std::int16_t>(client_->RemapGetLocation(handle_, &at));
    // On failure the caller's location stays untouched; on success zone and address are taken
    // over, but not the record's spare field.
    if (status == 0) location = DcLocation(at.zone, at.address);
    return status;
}

std::int16_t KrClientRemapper::SetLocation(const DcLocation& location) {
    const DkLocationRecord at = Record(location);
    return static_cast<std::int16_t>(client_->RemapSetLocation(handle_, &at));
}

// Only the low byte of the answer counts: 0x100 reads as false, 0x101 as true.
bool KrClientRemapper::Query() { return (client_->RemapQuery(handle_) & 0xff) != 0; }
