#pragma once
#include "core/compiler_core/src/ir/PaTargetControl.h"
#include "core/compiler_core/src/target/support/TaMemoryDescription.h"

#include <map>
#include <string>

// The SAM8 target control over the target's memory description. The target keeps every
// memory's pointers a representation of their own, so no two parse-tree types are
// equivalent; a pointer converts into a memory that contains the memory it points into; the
// intrinsics are the target's named functions. Deletion, inlining and object alignment keep
// the general answers; the declaration checks join with the back end.
class TBeTargetControl final : public quillc::PaTargetControl {
public:
    TBeTargetControl(const TaMemoryDescription& memories, int flags) : memories_(memories), flags_(flags) {}

    bool ParstEquivalent(std::uint16_t, std::uint16_t) const override { return false; }
    // The default data memory role, else the general default.
    std::uint16_t DefaultDataMemory() const override;
    bool ConvertsPointer(const quillc::PaPointerType& from, const quillc::PaType& to, std::uint32_t& flags) const override;
    bool IsIntrinsicFunction(const quillc::PaFunctionSymbol& function, quillc::PaIntrinsicFunctionNumber& number) const override;
    // The default memory of a declaration's kind: automatic, located, constant or other data;
    // interrupt or plain functions.
    std::uint16_t DefaultMemory(const quillc::PaDeclarationFacts& facts, bool function) const override;
    // The declaration checks of the back end's target control (this target replaces none of
    // them): where a location address, a segment name and a vector are allowed, what an
    // interrupt function may take and return, and one use of each named segment — its memory,
    // and constants or variables, or functions.
    bool CheckVariableDeclaration(quillc::PaDeclarationFacts& facts) const override;
    bool CheckFunctionDeclaration(quillc::PaDeclarationFacts& facts) const override;
    // A segment pragma's segment: a first use as for a variable; a conflict is refused at every
    // such pragma, since each would place the next objects there.
    bool CheckSegmentPragma(quillc::PaDeclarationFacts& facts) const override;

    const TaMemoryDescription& Memories() const { return memories_; }
    int Flags() const { return flags_; }

private:
    // The memory a pointed-to type lies in: its own attribute, else the default of its kind.
    std::uint16_t MemoryOf(const quillc::PaType& type) const;
    // The memory of role `role`, else of role `fallback`; 255 when neither is given.
    std::uint16_t RoleMemory(int role, int fallback) const;

    // A named segment as its first user left it: its memory, whether variables (else functions)
    // lie in it and, for variables, whether constants; a conflict is reported once per segment.
    struct SegmentUse {
        std::uint16_t memory = 255;
        bool variables = false;
        bool constants = false;
        bool reported = false;
    };
    // Whether a use of the segment agrees with the first, or (unless `everyTime`) a conflict
    // was reported already.
    bool UseSegment(quillc::PaDeclarationFacts& facts, bool variable, bool everyTime = false) const;

    const TaMemoryDescription& memories_;
    int flags_;
    // The segments the unit's declarations named so far; the checks are queries of the front end
    // that also fill it.
    mutable std::map<std::string, SegmentUse> segments_;
};
