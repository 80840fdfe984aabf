#pragma once
#include <cstdint>
#include <map>

// The SAM8 memories as the target control sees them: 17 role entries (which memory serves as
// the default of data, code, constants, automatic objects, ...) and the containment of memories
// in one another, queried transitively.
struct TaMemoryDescription {
    struct Role {
        std::uint8_t present = 0;
        std::uint16_t memory = 255;
    };
    static constexpr int kRoles = 17;
    Role roles[kRoles];
    std::multimap<std::uint16_t, std::uint16_t> containedIn;  // memory -> a memory that contains it

    // Whether memory `inner` lies in memory `outer` (directly or through other memories).
    bool Contains(std::uint16_t outer, std::uint16_t inner) const;
};
