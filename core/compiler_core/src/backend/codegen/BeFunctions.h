#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/compiler_core/src/backend/BeFunctionGenerator.h"
#include "core/compiler_core/src/backend/SegmentRegistry.h"
#include "core/compiler_core/src/backend/codegen/CgCodegenPhase.h"

namespace quillc {
class PaFunctionSymbol;
}  // namespace quillc

class CgCvmForest;
class CgFunctionInfo;
class CgRegisterAllocation;

// The back end's entry for the code of one function: it checks the function the lowering
// built, chooses its segment and calls the target's function generator, which in turn runs
// the forest's generation (GenerateForest) where it wants the code. The target derives from
// it and supplies the segment and the function's frame and output.
class BeFunctions : public BeFunctionGenerator {
public:
    using Segment = SegmentRegistry::Segment;

    // The target's allocator and its test for rules that rightly have no code action.
    BeFunctions(CgRegisterAllocation& allocator, CgCodegenPhase::EmptyActionTest emptyAction)
        : allocator_(allocator), emptyAction_(std::move(emptyAction)) {}
    BeFunctions(const BeFunctions&) = delete;
    BeFunctions& operator=(const BeFunctions&) = delete;
    ~BeFunctions() override;

    void SetOutputGenerator(OgOutput* output) override { output_ = output; }
    OgOutput* GetOutputGenerator() const;
    void BeginModule() override {}
    void EndModule() override {}
    // Checks the function, generates it in its segment, and deletes the forest whatever the
    // target's generator did.
    void Generate(CgCvmForest* forest, const void* frameLocation, const std::vector<quillc::PaSymbol*>& extra) override;

    virtual void GenerateFunction(CgFunctionInfo& info, Segment* segment, const std::vector<quillc::PaSymbol*>& extra);
    void GenerateInSegment(CgFunctionInfo& info, const void* frameLocation, const std::vector<quillc::PaSymbol*>& extra);
    // Runs the generation of the current forest; answers the allocation passes it took.
    virtual int GenerateForest();
    virtual void GenerateDynamicInitEntry(const quillc::PaFunctionSymbol* function);
    Segment* SegmentFor(const quillc::PaFunctionSymbol* function, const void* frameLocation);
    virtual Segment* GetFunctionSegment(const quillc::PaFunctionSymbol* function, const void* frameLocation);

    CgCvmForest* CurrentForest() const { return forest_; }
    std::size_t NamedSegmentCount() const { return named_.size(); }

protected:
    // The connected output generator, or null.
    OgOutput* Output() const { return output_; }
    // The function object's own answers: whether it needs a dynamic-initialization entry (never
    // in C), the segment the source names for it (empty for none), and the descriptor of such
    // a segment.
    virtual bool NeedsDynamicInitEntry(const quillc::PaFunctionSymbol*) const { return false; }
    virtual std::string NamedSegmentOf(const quillc::PaFunctionSymbol*) const { return {}; }
    virtual std::unique_ptr<Segment> MakeNamedSegment(const std::string& name, const quillc::PaFunctionSymbol* function);

private:
    CgRegisterAllocation& allocator_;
    CgCodegenPhase::EmptyActionTest emptyAction_;
    OgOutput* output_ = nullptr;
    std::map<std::string, std::unique_ptr<Segment>> named_;
    CgCvmForest* forest_ = nullptr;
};
