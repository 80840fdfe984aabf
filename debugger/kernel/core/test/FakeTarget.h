#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// What a kernel test sets up in the fake driver and reads back: a tiny program whose every
// byte is a one-byte instruction (the SAM8's NOP fills memory) with jumps where the test puts
// them, its breakpoints, and how the driver answers.
struct FakeTarget {
    std::uint32_t codeZone = 0;
    std::uint64_t pc = 0;
    // Where the program idles until it is stopped, as a real target runs on.
    std::uint64_t idleAt = 0xffff;
    std::map<std::uint64_t, std::uint64_t> jumps;
    // Refuse every breakpoint with this status (0: accept).
    std::int16_t refuseBreaks = 0;
    // Refuse breakpoints of this kind only (-1: none).
    std::int32_t refuseKind = -1;
    struct Break {
        std::uint64_t address;
        std::uint32_t kind;
        std::uint32_t flag;
        std::string text;
    };
    std::map<std::uint32_t, Break> breaks;
    std::uint32_t nextHandle = 1;
    // The metadata slots the kernel called, by name and id; ClearMetaData answers `metaStatus`.
    std::vector<std::string> metaCalls;
    std::uint32_t metaStatus = 0;
    int steps = 0;
    int runs = 0;
    int resets = 0;
};

using FakeTargetEntry = FakeTarget* ();
