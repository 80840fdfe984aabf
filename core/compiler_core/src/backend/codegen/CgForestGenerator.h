#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/compiler_core/src/backend/codegen/CgCodegenPhase.h"
#include "core/compiler_core/src/backend/forest/CgAccessGroup.h"

class CgCvmFactory;
class CgCvmForest;
class CgLocationTable;
class CgInterface;
class CgRegisterAllocation;

// The main road of the code generator for one function: the forest's trees get terminals and
// states, register allocation runs until every register candidate has a register or lives in
// memory, and the code-emission phase then emits the function's instructions. Indirect
// accesses through one base are weighed as a group between the passes: keeping the base in a
// register, or not.
class CgForestGenerator {
public:
    struct Target {
        CgInterface& interface;
        CgLocationTable& locations;
        bool speed;  // the function's speed flag: which half of a tree cost counts
        CgCvmFactory& factory;
        CgRegisterAllocation& allocator;
        CgCodegenPhase::EmptyActionTest emptyAction;
    };

    explicit CgForestGenerator(Target target);
    ~CgForestGenerator();

    // Allocation, then emission. Answers how many allocation passes it took.
    int Generate(CgCvmForest& forest);
    // The two halves of generation: registers for every candidate (or memory), and the
    // code. Emit takes the allocator's registers in the order Allocate made them.
    int Allocate(CgCvmForest& forest);
    void Emit(CgCvmForest& forest);

    const std::vector<std::unique_ptr<CgAccessGroup>>& Groups() const { return groups_; }
    // One group per base location of the forest's indirect accesses, inner accesses' groups
    // first, each prepared (its accesses replaced by plain loads and stores of the base).
    void CollectAccessGroups(CgCvmForest& forest);

private:
    class Lookup;
    class Notifier;

    void Prepare(CgCvmForest& forest);
    bool DecideAccessGroups();
    int LabelAll(CgCvmForest& forest);

    Target target_;
    std::unique_ptr<Lookup> lookup_;
    std::vector<std::unique_ptr<CgAccessGroup>> groups_;
};
