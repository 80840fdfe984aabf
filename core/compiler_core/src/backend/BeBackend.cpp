#include "core/compiler_core/src/backend/BeBackend.h"

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/backend/BeMessageTable.h"
#include "core/compiler_core/src/backend/forest/CgCvmFactory.h"
#include "core/compiler_core/src/backend/forest/CgCvmForest.h"
#include "core/compiler_core/src/ir/PaEDGHooks.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/output/OgOutput.h"

BeBackend::BeBackend() : BeBackend(nullptr, nullptr, nullptr, nullptr) {}

// The registry is the one part that is created when none is given, because Segments() dereferences
// it without a check.
BeBackend::BeBackend(std::unique_ptr<BeFunctionGenerator> functions, std::unique_ptr<BeVariableEmitter> variables,
                     std::unique_ptr<CgCvmFactory> factory, std::unique_ptr<SegmentRegistry> segments)
    : functions_(std::move(functions)), variables_(std::move(variables)), factory_(std::move(factory)),
      segments_(segments ? std::move(segments) : std::make_unique<SegmentRegistry>()) {
    BeRegisterMessages();
}

// Default destruction would run in reverse order of declaration and free the settings first, while
// the variable emitter still has a pointer to them.
BeBackend::~BeBackend() {
    // The order in which the parts go: emitter, generator, factory, segments, settings.
    variables_.reset();
    functions_.reset();
    factory_.reset();
    segments_.reset();
    settings_.reset();
}

// The output generator is not owned here, so it must outlive its use by the back end and both
// parts.
void BeBackend::SetOutputGenerator(OgOutput* output) {
    output_ = output;
    if (variables_) variables_->SetOutputGenerator(output);
    if (functions_) functions_->SetOutputGenerator(output);
}

OgOutput* BeBackend::GetOutputGenerator() const {
    GeAssert(output_ != nullptr, "BeBackend - GetOutputGenerator - No Og connected yet");
    return output_;
}

// A second call frees the previous copy, so the emitter must get the new pointer at once; the old
// one no longer points to anything.
void BeBackend::SetSettings(const BeSettings& settings) {
    settings_ = std::make_unique<BeSettings>(settings);
    if (variables_) variables_->SetSettings(settings_.get());
}

namespace {

// What the module's pragmas gave (runtime-model attributes, the debugger-support mark, public
// equates, the module name, the declared segments), as the output generator's module takes it.
class ModuleDescriptionReceiver final : public PaEDG::ModuleDataReceiver {
public:
    // Holds a reference, so the description must outlive the receiver.
    explicit ModuleDescriptionReceiver(OgModuleDescription& description) : description_(description) {}
    void AddRuntimeModel(const std::string& key, const std::string& value) override {
        description_.runtimeModel.emplace_back(key, value);
    }
    void MarkDebuggerSupport() override { description_.debug = true; }
    void AddPublicEquate(const std::string& name, std::int64_t value) override {
        // The value is cut to 32 bits: 4294967295 becomes -1.
        description_.publicSymbols.emplace_back(name, static_cast<std::int32_t>(value));
    }
    void SetModuleName(int mode, const std::string& name) override {
        description_.moduleNameKind = mode;
        description_.moduleName = name;
    }
    void DeclareSegment(const std::string& name, std::uint8_t memory, std::uint64_t alignment) override {
        // The pragma's alignment is in bytes, a segment's is the power of two.
        std::int32_t exponent = 0;
        while (alignment > 1 && (std::uint64_t{1} << exponent) < alignment) ++exponent;
        // The exponent is rounded up: alignment 8 gives 3, 6 also gives 3, and 0 or 1 gives 0. A
        // later declaration of the same name replaces the earlier one.
        description_.declaredSegments[name] = {memory, exponent};
    }

private:
    OgModuleDescription& description_;
};

}  // namespace

void BeBackend::BeginModule(const void*) {
    // The output generator's module comes first: the parts take their labels from it. The unit
    // has been read whole by now, so its pragmas are all known.
    OgModuleDescription description;
    ModuleDescriptionReceiver receiver(description);
    // Fills the description through the receiver's callbacks, so it has to come before the
    // output's module begins.
    PaEDG::HandOverModuleData(receiver);
    if (output_) output_->BeginModule(description);
    if (functions_) functions_->BeginModule();
    if (variables_) variables_->BeginModule();
    if (factory_) factory_->BeginModule();
}

void BeBackend::DataObject(quillc::PaSymbol* symbol, const void* pragmaState,
                           const std::vector<quillc::PaSymbol*>& extra) {
    // A null symbol or one that is not data is an error of the caller, reported as an internal
    // error.
    if (symbol == nullptr || symbol->AsDataSymbol() == nullptr)
        MsConsole::Instance().InternalError("BeInputConcrete - DataObject", "Not data object");
    if (variables_) variables_->Generate(symbol, pragmaState, extra);
}

void BeBackend::ConstantObject(const std::string& name, std::intptr_t segmentA, std::intptr_t segmentB,
                               const SsValue& value, const std::vector<quillc::PaSymbol*>& extra) {
    if (variables_) variables_->GenerateConstantObject(name, segmentA, segmentB, value, extra);
}

// Null when there is no variable emitter, so callers have to check.
BeClusterGenerator* BeBackend::ClusterGenerator() { return variables_ ? variables_->NewClusterGenerator() : nullptr; }

// The forest passes out of the caller's hands: the generator receives it, and without a generator
// it is deleted here. The caller must not delete it again.
void BeBackend::FunctionObject(CgCvmForest* forest, const void* frameLocation,
                               const std::vector<quillc::PaSymbol*>& extra) {
    if (functions_)
        functions_->Generate(forest, frameLocation, extra);
    else
        delete forest;
}

void BeBackend::EndModule() {
    // The parts end in the reverse of the order in which BeginModule started them. The output
    // comes last, so that whatever the parts still emit while ending falls inside its module.
    if (factory_) factory_->EndModule();
    if (variables_) variables_->EndModule();
    if (functions_) functions_->EndModule();
    // The single module of a compilation is its first and its last.
    if (output_) output_->EndModule(true, true);
}

// As with DataSegmentName, null means that no variable emitter is there to choose a segment.
const char* BeBackend::ConstSegmentName(const quillc::PaSymbol* symbol, const void* pragmaState) {
    return variables_ ? variables_->ConstSegmentName(symbol, pragmaState) : nullptr;
}

const char* BeBackend::DataSegmentName(const quillc::PaSymbol* symbol, const void* pragmaState) {
    return variables_ ? variables_->DataSegmentName(symbol, pragmaState) : nullptr;
}
