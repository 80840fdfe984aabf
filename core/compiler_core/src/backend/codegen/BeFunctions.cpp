/*
 * Takes one function from its finished forest to code. Generate checks the forest's function
 * information, makes the forest current and passes on to GenerateInSegment, which picks a segment
 * and calls the virtual GenerateFunction. That override is expected to call back into
 * GenerateForest, which works on the current forest and so is useful only while Generate is
 * running. The hooks a target has to supply report an internal error in their default form.
 */
#include "core/compiler_core/src/backend/codegen/BeFunctions.h"

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/backend/forest/CgFunctionInfo.h"
#include "core/compiler_core/src/backend/codegen/CgForestGenerator.h"
#include "core/compiler_core/src/backend/forest/CgCvmForest.h"

namespace {

void Report(const char* module, const char* text) { MsConsole::Instance().InternalError(module, text); }

}  // namespace

BeFunctions::~BeFunctions() = default;

OgOutput* BeFunctions::GetOutputGenerator() const {
    GeAssert(output_ != nullptr, "BeFunctions - GetOutputGenerator - No Og connected yet");
    return output_;
}

void BeFunctions::Generate(CgCvmForest* forest, const void* frameLocation, const std::vector<quillc::PaSymbol*>& extra) {
    // Takes ownership before the first check, so the early returns below free the forest too.
    std::unique_ptr<CgCvmForest> owned(forest);
    // A null forest, a missing function information and one of another class all end up as a null
    // function, and share one report.
    auto* info = forest ? dynamic_cast<CgFunctionInfo*>(forest->FunctionInfo()) : nullptr;
    const quillc::PaFunctionSymbol* function = info ? info->FunctionObject() : nullptr;
    if (!function) {
        Report("BeFunctions - Generate", "Non function symbol");
        return;
    }
    if (!info->FunctionType()) {
        Report("BeFunctions - Generate", "No function type");
        return;
    }
    // The forest is current while its function is generated, and no longer once it is freed,
    // even when an internal error ends the generation.
    struct Current {
        // Holds a reference to forest_ itself, so the destructor resets the member. The object is
        // declared after owned and is therefore destroyed first: forest_ is null again before the
        // forest is deleted.
        CgCvmForest*& slot;
        ~Current() { slot = nullptr; }
    } current{forest_};
    forest_ = forest;
    // Comes before the function's own code, but with forest_ already set, so an override can use
    // CurrentForest.
    if (NeedsDynamicInitEntry(function)) GenerateDynamicInitEntry(function);
    GenerateInSegment(*info, frameLocation, extra);
}

void BeFunctions::GenerateFunction(CgFunctionInfo&, Segment*, const std::vector<quillc::PaSymbol*>&) {
    Report("BeFunctions - GenerateFunction", "Must be overridden by target");
}

void BeFunctions::GenerateInSegment(CgFunctionInfo& info, const void* frameLocation,
                                    const std::vector<quillc::PaSymbol*>& extra) {
    Segment* segment = SegmentFor(info.FunctionObject(), frameLocation);
    GenerateFunction(info, segment, extra);
}

int BeFunctions::GenerateForest() {
    // Outside Generate forest_ is null, which leads to the report and an answer of 0 passes.
    auto* info = forest_ ? dynamic_cast<CgFunctionInfo*>(forest_->FunctionInfo()) : nullptr;
    if (!info || !forest_->Interface() || !forest_->Factory()) {
        Report("BeFunctions - GenerateForest", "Forest without its function");
        return 0;
    }
    CgForestGenerator generator({*forest_->Interface(), info->Locations(), info->AllocationFlag2() != 0,
                                 *forest_->Factory(), allocator_, emptyAction_});
    return generator.Generate(*forest_);
}

void BeFunctions::GenerateDynamicInitEntry(const quillc::PaFunctionSymbol*) {
    Report("BeFunctions", "BeFunctions - GenerateDynamicInitEntry - Must be implemented in TBeFunctions");
}

BeFunctions::Segment* BeFunctions::SegmentFor(const quillc::PaFunctionSymbol* function, const void* frameLocation) {
    // Asked for even when a named segment replaces the answer below, so a target's override runs
    // for each function.
    Segment* segment = GetFunctionSegment(function, frameLocation);
    const std::string name = NamedSegmentOf(function);
    if (name.empty()) return segment;
    auto found = named_.find(name);
    // The first function that names a segment creates its descriptor; later ones with the same
    // name share it. The map owns the descriptors, so the pointers handed out stay valid as long
    // as this object lives.
    if (found == named_.end()) found = named_.emplace(name, MakeNamedSegment(name, function)).first;
    return found->second.get();
}

BeFunctions::Segment* BeFunctions::GetFunctionSegment(const quillc::PaFunctionSymbol*, const void*) {
    Report("BeFunctions - GetFunctionSegment", "Must be overridden by target");
    return nullptr;
}

std::unique_ptr<BeFunctions::Segment> BeFunctions::MakeNamedSegment(const std::string& name,
                                                                   const quillc::PaFunctionSymbol*) {
    return std::make_unique<Segment>(Segment{name, 0, 0, 0, 0});
}
