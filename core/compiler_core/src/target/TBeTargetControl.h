#pragma once
#include "core/compiler_core/src/parser/edg_specific/PaTargetControl.h"
#include "core/compiler_core/src/target/TaMemoryDescription.h"

// The SAM8 target control over the target's memory description. The target keeps every
// memory's pointers a representation of their own, so no two parse-tree types are
// equivalent; the declaration checks join with the back end.
class TBeTargetControl final : public PaTargetControl {
public:
    TBeTargetControl(const TaMemoryDescription& memories, int flags) : memories_(memories), flags_(flags) {}

    bool ParstEquivalent(std::uint16_t, std::uint16_t) const override { return false; }
    // The default data memory role, else the general default.
    std::uint16_t DefaultDataMemory() const override {
        if (memories_.roles[15].present)
            return memories_.roles[15].memory;
        return memories_.roles[0].present ? memories_.roles[0].memory : 255;
    }
    const TaMemoryDescription& Memories() const { return memories_; }
    int Flags() const { return flags_; }

private:
    const TaMemoryDescription& memories_;
    int flags_;
};
