#pragma once
#include <string>
#include <vector>

#include "ToolUtil/ssvalue/SsValue.h"

namespace quillc {
class PaSymbol;
}  // namespace quillc

class BeClusterGenerator;
class CgCvmFactory;
class CgCvmForest;

// What the optimizer's module framework hands the back end, one module at a time and in the
// order of its object list: data objects, compiler-made constants, clusters of data objects and
// the forests of lowered functions. The back end implements it; the framework sees nothing else
// of the back end.
class BeInput {
public:
    BeInput() = default;
    BeInput(const BeInput&) = delete;
    BeInput& operator=(const BeInput&) = delete;
    virtual ~BeInput() = default;

    // `description` describes the module to the output generator.
    virtual void BeginModule(const void* description) = 0;
    // A data object with the segment-pragma state in force at its definition and the symbols it
    // brings along. A symbol that is not a data object is reported and still passed on.
    virtual void DataObject(quillc::PaSymbol* symbol, const void* pragmaState,
                            const std::vector<quillc::PaSymbol*>& extra) = 0;
    // A constant the compiler made; the two words select its constant segment.
    virtual void ConstantObject(const std::string& name, std::intptr_t segmentA, std::intptr_t segmentB,
                                const SsValue& value, const std::vector<quillc::PaSymbol*>& extra) = 0;
    // A new generator for one cluster of data objects, owned by the caller.
    virtual BeClusterGenerator* ClusterGenerator() = 0;
    // The factory through which the lowering builds a function's forest.
    virtual CgCvmFactory* GetCvmFactory() = 0;
    // A lowered function: its forest (taken over and deleted after generation), the object the
    // function keeps for its frame, and the symbols it brings along.
    virtual void FunctionObject(CgCvmForest* forest, const void* frameLocation,
                                const std::vector<quillc::PaSymbol*>& extra) = 0;
    virtual void EndModule() = 0;
    // The named segment of a constant or a data object, or null when it has none.
    virtual const char* ConstSegmentName(const quillc::PaSymbol* symbol, const void* pragmaState) = 0;
    virtual const char* DataSegmentName(const quillc::PaSymbol* symbol, const void* pragmaState) = 0;
};
