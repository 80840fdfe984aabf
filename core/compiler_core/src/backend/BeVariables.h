#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/compiler_core/src/backend/BeVariableEmitter.h"
#include "core/compiler_core/src/backend/SegmentRegistry.h"

namespace quillc {
class PaVariableSymbol;
}  // namespace quillc

class BeSegmentNames;
class BeVariablesTargetDependent;
class OgAsmLabel;
class OgSegmentPart;

// The variable emitter: turns each data object of a module into segment parts of the output
// generator. An object is classified (uninitialized, zeroed, located uninitialized, …), the
// target part makes the generator of that class, and the generator places the object in the
// segment the target names for the class. The emitter also gives the generators the writing
// operations and caches the parts opened for one object.
class BeVariables : public BeVariableEmitter {
public:
    using Segment = SegmentRegistry::Segment;

    BeVariables(std::unique_ptr<BeVariablesTargetDependent> target, const BeSegmentNames* names);
    ~BeVariables() override;

    void SetOutputGenerator(OgOutput* output) override { output_ = output; }
    void SetSettings(const BeSettings* settings) override { settings_ = settings; }
    void BeginModule() override {}
    void Generate(quillc::PaSymbol* symbol, const void* pragmaState,
                  const std::vector<quillc::PaSymbol*>& extra) override;
    void GenerateConstantObject(const std::string& name, std::intptr_t segmentA, std::intptr_t segmentB,
                                const SsValue& value, const std::vector<quillc::PaSymbol*>& extra) override;
    BeClusterGenerator* NewClusterGenerator() override { return nullptr; }
    void EndModule() override {}
    const char* ConstSegmentName(const quillc::PaSymbol* symbol, const void* pragmaState) override;
    const char* DataSegmentName(const quillc::PaSymbol* symbol, const void* pragmaState) override;

    // Chooses the class of a variable that is not located and lets its generator place it.
    OgSegmentPart* GenerateVariable(const quillc::PaVariableSymbol& variable, std::uint64_t size,
                                    std::uint32_t alignment, OgAsmLabel* label, const void* pragmaState);
    OgSegmentPart* GenerateUninitializedVariable(const quillc::PaVariableSymbol& variable, std::uint64_t size,
                                                 std::uint32_t alignment, OgAsmLabel* label, const void* pragmaState);
    OgSegmentPart* GenerateZeroedVariable(const quillc::PaVariableSymbol& variable, std::uint64_t size,
                                          std::uint32_t alignment, OgAsmLabel* label, const void* pragmaState);
    OgSegmentPart* GenerateInitializedVariable(const quillc::PaVariableSymbol& variable, std::uint64_t size,
                                               std::uint32_t alignment, OgAsmLabel* label, const void* pragmaState);
    OgSegmentPart* GenerateConstant(const quillc::PaVariableSymbol& variable, std::uint64_t size,
                                    std::uint32_t alignment, OgAsmLabel* label, const void* pragmaState);
    OgSegmentPart* GenerateLocatedVariable(const quillc::PaVariableSymbol& variable, std::uint64_t size,
                                           OgAsmLabel* label, std::uint32_t address, const void* pragmaState);

    // The writing operations of the generators.
    void GenerateSpace(OgSegmentPart& part, std::uint64_t size);
    // The variable's initial value.
    void GenerateInitializer(OgSegmentPart& part, const quillc::PaVariableSymbol& variable);
    void GenerateZeros(OgSegmentPart& part, std::uint64_t count);
    // The segment the pragma or the variable itself names for it, in the form of the segment
    // the target would give it otherwise; none when nothing names one. It stays valid until
    // the next call.
    const Segment* DataPragmaSegment(const quillc::PaVariableSymbol& variable, const void* pragmaState);
    const Segment* ConstPragmaSegment(const quillc::PaVariableSymbol& variable, const void* pragmaState);
    // The part of the segment for the object being placed: opened on the first request, the
    // same part for every later request until the object is done.
    OgSegmentPart* SegmentPart(const Segment& segment, std::uint32_t alignment, std::uint8_t flag, bool absolute,
                               std::uint32_t address, bool keep);
    void CloseSegmentParts() { parts_.clear(); }
    const std::string& LinePrefix() const { return linePrefix_; }

    BeVariablesTargetDependent& Target() { return *target_; }
    OgOutput& Output() const;

private:
    std::optional<std::string> SegmentNameOf(const quillc::PaSymbol* symbol, const void* pragmaState,
                                             bool constant) const;
    const Segment* PragmaSegment(const quillc::PaVariableSymbol& variable, const void* pragmaState, bool constant);
    bool LowFirst() const;

    std::unique_ptr<BeVariablesTargetDependent> target_;
    const BeSegmentNames* names_;
    OgOutput* output_ = nullptr;
    const BeSettings* settings_ = nullptr;
    std::map<std::string, OgSegmentPart*> parts_;
    Segment pragmaSegment_{};
    std::string segmentName_;
    const std::string linePrefix_ = "        ";
};
