#pragma once
#include <cstdint>

#include "debugger/kernel/model/DuRemapper.h"

struct DkClientFunctions_1;

// A frame whose memory and program counter a client supplies (a trace browser's recorded state,
// for one): every access goes to the client's remapper object through its client table. The
// client keeps its object alive while contexts over this remapper exist.
class KrClientRemapper : public BacktraceRemapper {
public:
    KrClientRemapper(const DkClientFunctions_1* client, void* handle) : client_(client), handle_(handle) {}

    std::int16_t Read(const DcLocation& location, std::uint32_t length, std::uint8_t* buffer,
                      std::uint8_t* status) override;
    std::int16_t Write(const DcLocation& location, std::uint32_t length, const std::uint8_t* data,
                       std::uint8_t* status) override;
    std::int16_t GetLocation(DcLocation& location) override;
    std::int16_t SetLocation(const DcLocation& location) override;
    // A client's frame has no caller the kernel could unwind to.
    GeRcPtr<DuRemapper> Caller() override { return {}; }
    bool IsValid() override { return true; }
    bool Query();

private:
    const DkClientFunctions_1* client_;
    void* handle_;
};
