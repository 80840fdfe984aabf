#pragma once
#include <memory>

#include "core/compiler_core/src/backend/BeFunctionGenerator.h"
#include "core/compiler_core/src/backend/BeInput.h"
#include "core/compiler_core/src/backend/BeSettings.h"
#include "core/compiler_core/src/backend/BeVariableEmitter.h"
#include "core/compiler_core/src/backend/SegmentRegistry.h"

class CgCvmFactory;
class OgOutput;

// The back end of a compilation: the one object through which the optimizer's module framework
// hands over a translated module. It owns the variable emitter, the function generator, the
// factory of code-generator trees and the registry of the target's segments, and forwards each
// input to the part that handles it. The target builds it (deriving its own) and the set-up
// connects the output generator and the settings before the first module. Constructing one
// registers the back end's messages. A part the target did not give is skipped, so that a
// set-up without code generation still runs.
class BeBackend : public BeInput {
public:
    // A back end without parts: the set-up of a target that generates no code yet.
    BeBackend();
    BeBackend(std::unique_ptr<BeFunctionGenerator> functions, std::unique_ptr<BeVariableEmitter> variables,
              std::unique_ptr<CgCvmFactory> factory, std::unique_ptr<SegmentRegistry> segments);
    ~BeBackend() override;

    // Passes the output generator on to the variable emitter and the function generator.
    void SetOutputGenerator(OgOutput* output);
    // Fails the check "BeBackend - GetOutputGenerator - No Og connected yet" when none is.
    OgOutput* GetOutputGenerator() const;
    OgOutput* Output() const { return output_; }
    // Keeps a copy and hands it to the variable emitter.
    void SetSettings(const BeSettings& settings);
    const BeSettings* Settings() const { return settings_.get(); }
    SegmentRegistry& Segments() { return *segments_; }

    void BeginModule(const void* description) override;
    void DataObject(quillc::PaSymbol* symbol, const void* pragmaState,
                    const std::vector<quillc::PaSymbol*>& extra) override;
    void ConstantObject(const std::string& name, std::intptr_t segmentA, std::intptr_t segmentB, const SsValue& value,
                        const std::vector<quillc::PaSymbol*>& extra) override;
    BeClusterGenerator* ClusterGenerator() override;
    CgCvmFactory* GetCvmFactory() override { return factory_.get(); }
    void FunctionObject(CgCvmForest* forest, const void* frameLocation,
                        const std::vector<quillc::PaSymbol*>& extra) override;
    void EndModule() override;
    const char* ConstSegmentName(const quillc::PaSymbol* symbol, const void* pragmaState) override;
    const char* DataSegmentName(const quillc::PaSymbol* symbol, const void* pragmaState) override;

private:
    std::unique_ptr<BeFunctionGenerator> functions_;
    std::unique_ptr<BeVariableEmitter> variables_;
    std::unique_ptr<CgCvmFactory> factory_;
    std::unique_ptr<SegmentRegistry> segments_;
    OgOutput* output_ = nullptr;
    std::unique_ptr<BeSettings> settings_;
};
