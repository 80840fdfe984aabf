#pragma once
// The fake target as a 32-bit ELF executable sees it: one flat byte-addressed code zone that the
// ELF model's code (1) and data (3) memory types map to, with memory information naming both.
// The basic target types are the fake's own integers of a 32-bit host compiler.
#include <cstdint>

#include "debugger/kernel/model/test/FakeTarget.h"

struct ElfTestTarget : FakeTarget {
    static constexpr std::uint32_t kCode = 1;

    ElfTestTarget() {
        static const DbMemInfoRow rows[] = {{"DATA", 3, 0, "data"}, {"CODE", 1, 0, "code"}, {}};
        AddZone({kCode, "CODE", 0, 0xFFFFFFFF, 8, false});
        memoryTypeZone[1] = kCode;
        memoryTypeZone[3] = kCode;
        memInfo = {3, 1, rows};
    }
};
