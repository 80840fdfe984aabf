#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/compiler_core/src/backend/forest/CgLocation.h"
#include "core/compiler_core/src/backend/forest/CgLocationSet.h"

class BeTypeServices;
class CgInterface;
class CgSpillNotifier;
class CgFunctionArgument;

// Every variable location of one function: the table makes them, owns them, finds the memory
// home of a variable part, keeps the register candidates in creation order and, between
// allocation attempts, moves the candidates that got no register into memory. Locations are
// numbered by the process-wide location counter; the table index is the position here.
class CgLocationTable : public CgLocationSetLookup {
public:
    CgLocationTable(const BeTypeServices& types, int argumentCount, bool splitVariables, bool keepVariableLocations);
    CgLocationTable(const CgLocationTable&) = delete;
    CgLocationTable& operator=(const CgLocationTable&) = delete;
    ~CgLocationTable() override;

    // An incoming argument's location: a register location when the argument arrives in a
    // register, else a frame location of (type, variable, 0); `frameInfo` is kept for an
    // argument in memory.
    CgVariableLocation* ParameterLocation(const quillc::PaType* type, const void* variable, int index,
                                          const CgFunctionArgument& argument, int frameInfo);
    // The memory home of a variable part (one per variable when parts are not split).
    CgVariableLocation* MemoryLocation(const quillc::PaType* type, const void* variable, std::int32_t offset);
    CgRegisterLocation* RegisterCandidate(const quillc::PaType* type, const void* variable, std::int32_t offset);
    CgConstantLocation* ConstantLocation(const quillc::PaType* type, std::int32_t value);
    CgVariableLocation* MemoryLocationFor(CgRegisterLocation* location);
    void Remember(CgRegisterLocation* location, CgVariableLocation* memory);

    // Gives the register parameters and candidates their terminals before an allocation
    // attempt; candidates that cannot be in a register move to memory.
    void AssignRegisterParameters(CgInterface& interface, CgSpillNotifier& notifier);
    int RegisterNodeCount() const;
    // Makes the allocator's nodes: the register parameters' fixed nodes (live at entry when the
    // entry's live set holds them), then one node per candidate.
    void CreateAllocatorNodes(CgRegisterAllocatorLink& allocator, const std::function<bool(const CgLocation*)>& liveAtEntry);
    // After colouring: candidates without a register move to memory. `nextRegister` takes the
    // next entry of the allocator's queue. Answers whether any moved.
    bool SpillUnallocated(const std::function<int()>& nextRegister, CgInterface& interface, CgSpillNotifier& notifier);

    void RecordFold(const CgVariableLocation* source, CgVariableLocation* destination);
    CgVariableLocation* FoldDestination(int index) const;
    CgVariableLocation* FindFoldDestination(const CgVariableLocation* location) const;
    CgVariableLocation* ParameterLocationAt(int index) const;
    int FrameInfoAt(int index) const;
    CgFrameLocation* TrackedFrameAt(int index) const;
    // Adds a frame location whose live range the register-allocation phase tracks; the table
    // owns it from then on.
    void TrackFrame(std::unique_ptr<CgFrameLocation> location);
    int TrackedFrameCount() const { return static_cast<int>(tracked_.size()); }

    // Answers whether the location was in the table; a location without variable also leaves
    // the frame list (and is deleted with the table no more).
    bool Drop(CgVariableLocation* location);
    void DropCandidate(CgRegisterLocation* location);
    CgVariableLocation* LocationAt(int index) const override;
    int Size() const { return static_cast<int>(locations_.size()); }

    const std::vector<CgRegisterLocation*>& Candidates() const { return candidates_; }
    const std::vector<CgFrameLocation*>& FrameLocations() const { return frames_; }
    const std::vector<CgVariableLocation*>& StaticLocations() const { return statics_; }
    int RegisterParameterCount() const { return registerParameters_; }
    const BeTypeServices& Types() const { return types_; }
    // The frame location of entry 0: the function's argument area, for values without variable.
    CgFrameLocation* ArgumentArea() const { return argumentArea_.get(); }

private:
    template <class Location>
    Location* Enter(std::unique_ptr<Location> location);
    void MoveToMemory(CgRegisterLocation* candidate, CgInterface& interface, CgSpillNotifier& notifier,
                      bool copyFlagA);

    const BeTypeServices& types_;
    std::unique_ptr<CgFrameLocation> argumentArea_;
    std::vector<CgVariableLocation*> locations_;
    std::multimap<const void*, CgVariableLocation*> byVariable_;
    std::vector<std::unique_ptr<CgVariableLocation>> parameters_;
    std::vector<CgVariableLocation*> parameterAt_;
    std::vector<std::unique_ptr<CgRegisterLocation>> candidateStore_;
    std::vector<CgRegisterLocation*> candidates_;
    std::vector<CgFrameLocation*> frames_;
    std::vector<std::unique_ptr<CgVariableLocation>> frameStore_;
    std::vector<std::unique_ptr<CgFrameLocation>> tracked_;
    std::vector<CgVariableLocation*> statics_;
    std::vector<std::unique_ptr<CgVariableLocation>> staticStore_;
    std::vector<int> frameInfo_;
    std::vector<CgVariableLocation*> foldDestinations_;
    int registerParameters_ = 0;
    CgRegisterLocation* rememberedRegister_ = nullptr;
    CgVariableLocation* rememberedMemory_ = nullptr;
    bool splitVariables_;
    bool keepVariableLocations_;
};
