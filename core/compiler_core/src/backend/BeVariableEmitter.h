#pragma once
#include <string>
#include <vector>

#include "ToolUtil/ssvalue/SsValue.h"

namespace quillc {
class PaSymbol;
}  // namespace quillc

class BeClusterGenerator;
class BeSettings;
class OgOutput;

// The part of the back end that writes data objects and constants into segments (the variable
// emitter implements it); the back end forwards to it.
class BeVariableEmitter {
public:
    virtual ~BeVariableEmitter() = default;
    virtual void SetOutputGenerator(OgOutput* output) = 0;
    virtual void SetSettings(const BeSettings* settings) = 0;
    virtual void BeginModule() = 0;
    virtual void Generate(quillc::PaSymbol* symbol, const void* pragmaState,
                          const std::vector<quillc::PaSymbol*>& extra) = 0;
    virtual void GenerateConstantObject(const std::string& name, std::intptr_t segmentA, std::intptr_t segmentB,
                                        const SsValue& value, const std::vector<quillc::PaSymbol*>& extra) = 0;
    virtual BeClusterGenerator* NewClusterGenerator() = 0;
    virtual void EndModule() = 0;
    virtual const char* ConstSegmentName(const quillc::PaSymbol* symbol, const void* pragmaState) = 0;
    virtual const char* DataSegmentName(const quillc::PaSymbol* symbol, const void* pragmaState) = 0;
};
