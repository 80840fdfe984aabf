#pragma once
#include <cstdint>

// The numbering of the runtime-library routines the code generator calls. Ids below 16 are
// intrinsics expanded in line and have no routine.
struct TaIntrinsic {
    using Id = std::int32_t;
    static constexpr Id kFirstRoutine = 16;
    static constexpr Id kLastRoutine = 139;

    // The routine's external symbol, or null for an id without a routine.
    static const char* RoutineName(Id id);
};
