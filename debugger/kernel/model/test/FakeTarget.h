#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "debugger/kernel/model/DuTargetTables.h"

class DuSymbol;
class SsAbstractType;

// A small target behind the model's function tables: zones with unit widths and byte orders,
// byte-addressed memory per zone (address units of wider zones hold unit-sized cells stored as
// their bytes), a program counter, registers at fixed locations, and a log of the kernel's
// notifications. Locations order by zone, then address; a location converts into another zone
// when its address lies in that zone's range. Typed values are copied byte for byte (value bytes
// are target bytes), registers are listed in name order and their joined name is the names
// separated by ':'. The basic target types are plain integer value types of a 32-bit host
// compiler (char signed 8, short 16, int and long 32, long long 64 bits; the target type object
// of a code is its value type, so the kernel's proxy of a type is the type itself), and a symbol's
// value type is the integer of its size and signedness; one-byte integers display as character
// types and values format as decimal integers. The memory information answers
// `memInfo` (no rows unless a test gives some). One fake is bound at a time.
struct FakeTarget {
    struct Zone {
        std::uint32_t id;
        std::string name;
        std::uint64_t first;
        std::uint64_t last;
        std::uint32_t unitBits;
        bool bigEndian;
    };

    FakeTarget();
    ~FakeTarget();

    void AddZone(const Zone& zone);
    void Poke(DcLocation at, const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> Peek(DcLocation at, std::size_t count) const;

    // The value type of a basic-type code (1 to 11), null for other codes.
    static const SsAbstractType* BasicValueType(std::int32_t code);

    std::vector<Zone> zones;
    std::map<std::pair<std::uint32_t, std::uint64_t>, std::uint8_t> memory;  // (zone, byte address)
    std::map<std::string, DcLocation> registers;
    std::map<std::uint32_t, std::uint32_t> memoryTypeZone;  // memory type -> zone
    DcLocation pc;
    std::int16_t driverStatus = 0;        // answered by every driver slot when non-zero
    std::vector<std::uint64_t> unreadable;  // byte addresses (any zone) the driver cannot read
    bool stopped = true;
    std::vector<int> broadcasts;
    std::vector<std::string> log;
    std::vector<std::string> driverCalls;
    std::map<std::string, std::string> aliases;  // alias-resolver client answers
    std::vector<std::string> aliasQuestions;
    int beforeWrites = 0;
    int memoryChanges = 0;
    // The symbol-resolver client: the candidates it was asked about, and the index of the one
    // it picks (none when out of range).
    std::vector<std::vector<const DuSymbol*>> resolverQuestions;
    int resolverChoice = -1;
    DbMemInfo memInfo;
    std::int32_t memInfoStatus = 0;

    DuDriverTable driver{};
    DuProcessorTable processor{};
    DuKernelServices kernel{};
};
