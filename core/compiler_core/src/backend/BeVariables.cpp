#include "core/compiler_core/src/backend/BeVariables.h"

#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/general/DiSourceRange.h"
#include "core/compiler_core/src/ir/BeSegmentNames.h"
#include "core/compiler_core/src/backend/BeInitializerAnalyzer.h"
#include "core/compiler_core/src/backend/BeSettings.h"
#include "core/compiler_core/src/backend/BeVariableGenerator.h"
#include "core/compiler_core/src/backend/BeVariablesBasicType.h"
#include "core/compiler_core/src/ir/PaInitializerEDG.h"
#include "core/compiler_core/src/backend/BeVariablesTargetDependent.h"
#include "core/compiler_core/src/output/OgOutput.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"

using quillc::PaSymbol;
using quillc::PaVariableSymbol;

namespace {

// Number, under the prefix "Be", of the error that Generate reports for a located variable that
// has an initializer but is not constant.
constexpr std::uint16_t kLocatedNotConstant = 3;

}  // namespace

// The target is owned here; the names are only borrowed and may be null, in which case no variable
// gets a segment name of its own.
BeVariables::BeVariables(std::unique_ptr<BeVariablesTargetDependent> target, const BeSegmentNames* names)
    : target_(std::move(target)), names_(names) {}

// Defined here because the header only declares the target class: destroying the unique_ptr needs
// its full definition.
BeVariables::~BeVariables() = default;

// The output generator arrives after construction through SetOutputGenerator, so every path that
// writes, or asks for a label, goes through this check.
OgOutput& BeVariables::Output() const {
    if (output_ == nullptr)
        MsConsole::Instance().InternalError("BeVariables", "No output generator connected");
    return *output_;
}

// Without settings the answer is false, which writes the highest part of a value first. Each
// emitter gets the answer when it is made, so later settings affect only later emitters.
bool BeVariables::LowFirst() const { return settings_ != nullptr && settings_->Flag() != 0; }

void BeVariables::Generate(PaSymbol* symbol, const void* pragmaState, const std::vector<PaSymbol*>&) {
    // A declaration of an object defined elsewhere places nothing.
    if (symbol == nullptr || !symbol->IsDefinition())
        return;
    const PaVariableSymbol* variable = symbol->AsVariableSymbol();
    if (variable == nullptr) {
        MsConsole::Instance().InternalError("BeVariables - Generate", "Non variable symbol");
        return;
    }
    const quillc::PaType* type = variable->Type();
    if (type == nullptr || type->AsDataType() == nullptr) {
        MsConsole::Instance().InternalError("BeVariables - Generate", "No data type");
        return;
    }
    // There is no return after the report: the branch below still chooses a generator for the
    // variable.
    if (variable->IsLocated() && variable->HasInitializer() && !variable->IsConstant())
        MsConsole::Instance().Report(MsConsole::Level::Error, MsMessageId("Be", kLocatedNotConstant),
                                     symbol->SourceRange(), symbol, static_cast<const PaSymbol*>(nullptr));
    OgAsmLabel* label = Output().SymbolLabel(*symbol);
    const std::uint64_t size = variable->Size();
    // A located variable brings its address, narrowed to 32 bits, in place of an alignment; the
    // two cases never share a generator class.
    if (variable->IsLocated())
        GenerateLocatedVariable(*variable, size, label, static_cast<std::uint32_t>(variable->Location()),
                                pragmaState);
    else
        GenerateVariable(*variable, size, variable->Alignment(), label, pragmaState);
    // A root variable's parts were opened as roots (the generators pass its keep flag). The
    // symbols handed with a data object are the ones it refers to, not names of its own, so
    // none of them becomes a label of the part.
    CloseSegmentParts();
}

// The order of the tests decides. The no-init attribute wins over everything, even an initializer.
// Constants come next, so a constant without an initializer still goes to the constant generator
// and not among the zeroed variables.
OgSegmentPart* BeVariables::GenerateVariable(const PaVariableSymbol& variable, std::uint64_t size,
                                             std::uint32_t alignment, OgAsmLabel* label, const void* pragmaState) {
    if (variable.HasAttributeNoInit())
        return GenerateUninitializedVariable(variable, size, alignment, label, pragmaState);
    if (variable.IsConstant())
        return GenerateConstant(variable, size, alignment, label, pragmaState);
    if (variable.HasInitializer() && variable.Initializer() != nullptr) {
        // The analyzer walks the initializer in the same way as the emitter that would write it.
        // With a count of 0 the variable falls through to the zeroed generator, as if it had no
        // initializer.
        BeInitializerAnalyzer analyzer;
        variable.Initializer()->TraverseBasicTypes(analyzer);
        if (analyzer.Count() != 0)
            return GenerateInitializedVariable(variable, size, alignment, label, pragmaState);
    }
    return GenerateZeroedVariable(variable, size, alignment, label, pragmaState);
}

// The generator serves this one object and is dropped on return. The alignment goes to the target
// when the generator is made, not to Generate; the three methods below work alike.
OgSegmentPart* BeVariables::GenerateUninitializedVariable(const PaVariableSymbol& variable, std::uint64_t size,
                                                          std::uint32_t alignment, OgAsmLabel* label,
                                                          const void* pragmaState) {
    auto generator = target_->NewUninitializedGenerator(variable, pragmaState, alignment, *this);
    return generator->Generate(variable, pragmaState, size, label);
}

OgSegmentPart* BeVariables::GenerateZeroedVariable(const PaVariableSymbol& variable, std::uint64_t size,
                                                   std::uint32_t alignment, OgAsmLabel* label,
                                                   const void* pragmaState) {
    auto generator = target_->NewZeroedGenerator(variable, pragmaState, alignment, *this);
    return generator->Generate(variable, pragmaState, size, label);
}

OgSegmentPart* BeVariables::GenerateInitializedVariable(const PaVariableSymbol& variable, std::uint64_t size,
                                                        std::uint32_t alignment, OgAsmLabel* label,
                                                        const void* pragmaState) {
    auto generator = target_->NewInitializedGenerator(variable, pragmaState, alignment, *this);
    return generator->Generate(variable, pragmaState, size, label);
}

OgSegmentPart* BeVariables::GenerateConstant(const PaVariableSymbol& variable, std::uint64_t size,
                                             std::uint32_t alignment, OgAsmLabel* label, const void* pragmaState) {
    auto generator = target_->NewConstantGenerator(variable, pragmaState, alignment, *this);
    return generator->Generate(variable, pragmaState, size, label);
}

// Only the no-init attribute is looked at: every other located variable goes to the absolute
// constant generator, whether or not it is constant.
OgSegmentPart* BeVariables::GenerateLocatedVariable(const PaVariableSymbol& variable, std::uint64_t size,
                                                    OgAsmLabel* label, std::uint32_t address,
                                                    const void* pragmaState) {
    auto generator = variable.HasAttributeNoInit()
                         ? target_->NewAbsoluteUninitializedGenerator(variable, pragmaState, address, *this)
                         : target_->NewAbsoluteConstantGenerator(variable, pragmaState, address, *this);
    return generator->Generate(variable, pragmaState, size, label);
}

void BeVariables::GenerateConstantObject(const std::string&, std::intptr_t, std::intptr_t, const SsValue&,
                                         const std::vector<PaSymbol*>&) {
    MsConsole::Instance().InternalError("BeVariables - GenerateConstantObject", "Constant objects are not written yet");
}

// The second argument of AddLine tells the part how many bytes the line stands for. A size of 12
// gives the target's space directive with the operand 12, counted as 12 bytes.
void BeVariables::GenerateSpace(OgSegmentPart& part, std::uint64_t size) {
    part.AddLine(linePrefix_ + target_->SpaceDirective() + " " + std::to_string(size),
                 static_cast<std::uint32_t>(size));
}

void BeVariables::GenerateInitializer(OgSegmentPart& part, const PaVariableSymbol& variable) {
    quillc::PaInitializer* initializer = variable.Initializer();
    const auto emitter = target_->NewBasicTypeEmitter(Output(), linePrefix_, LowFirst(), part);
    // A variable without an initializer writes nothing here; no zeros are put in its place.
    if (initializer != nullptr)
        initializer->TraverseBasicTypes(*emitter);
    // The emitter may still hold a begun line, which reaches the part only when flushed.
    emitter->Flush();
}

// Zeros go through the same kind of emitter as values, so the target decides how they are written.
void BeVariables::GenerateZeros(OgSegmentPart& part, std::uint64_t count) {
    const auto emitter = target_->NewBasicTypeEmitter(Output(), linePrefix_, LowFirst(), part);
    emitter->Zero(count);
    emitter->Flush();
}

std::optional<std::string> BeVariables::SegmentNameOf(const PaSymbol* symbol, const void* pragmaState,
                                                      bool constant) const {
    const PaVariableSymbol* variable = symbol != nullptr ? symbol->AsVariableSymbol() : nullptr;
    if (variable == nullptr || names_ == nullptr)
        return std::nullopt;
    const auto* pragma = static_cast<const BeSegmentPragma*>(pragmaState);
    return constant ? names_->ConstSegmentName(*variable, pragma) : names_->DataSegmentName(*variable, pragma);
}

// The returned text lies in a member shared with DataSegmentName: the next call of either that
// finds a name overwrites it, so copy it to keep it. Null means that nothing names a segment.
const char* BeVariables::ConstSegmentName(const PaSymbol* symbol, const void* pragmaState) {
    const auto name = SegmentNameOf(symbol, pragmaState, true);
    if (!name)
        return nullptr;
    segmentName_ = *name;
    return segmentName_.c_str();
}

const char* BeVariables::DataSegmentName(const PaSymbol* symbol, const void* pragmaState) {
    const auto name = SegmentNameOf(symbol, pragmaState, false);
    if (!name)
        return nullptr;
    segmentName_ = *name;
    return segmentName_.c_str();
}

const BeVariables::Segment* BeVariables::DataPragmaSegment(const PaVariableSymbol& variable,
                                                           const void* pragmaState) {
    return PragmaSegment(variable, pragmaState, false);
}

const BeVariables::Segment* BeVariables::ConstPragmaSegment(const PaVariableSymbol& variable,
                                                            const void* pragmaState) {
    return PragmaSegment(variable, pragmaState, true);
}

// Data and constant lookups fill the same member, so a caller that needs both segments must copy
// the first before asking for the second.
const BeVariables::Segment* BeVariables::PragmaSegment(const PaVariableSymbol& variable, const void* pragmaState,
                                                       bool constant) {
    const auto name = SegmentNameOf(&variable, pragmaState, constant);
    if (!name)
        return nullptr;
    // The named segment takes the properties of the segment the variable would have had.
    const Segment* model =
        constant ? target_->ConstantSegment(variable) : target_->UninitializedSegment(variable);
    // Without a model there are no properties to take over, so a name alone yields no segment.
    if (model == nullptr)
        return nullptr;
    pragmaSegment_ = *model;
    pragmaSegment_.name = *name;
    return &pragmaSegment_;
}

// The segment name is the whole key. Alignment, flag, address and keep count only when the part is
// opened; a later request with the same name gets that part whatever it passes. After
// CloseSegmentParts the same name opens a new part, which gives each object parts of its own. An
// absolute part takes the address and ignores the alignment.
OgSegmentPart* BeVariables::SegmentPart(const Segment& segment, std::uint32_t alignment, std::uint8_t flag,
                                        bool absolute, std::uint32_t address, bool keep) {
    auto found = parts_.find(segment.name);
    if (found == parts_.end()) {
        // Of the segment's attributes the part takes the type (its memory) and, in the fourth,
        // whether every part of the segment is kept; data parts may be reordered by the linker.
        const bool root = keep || segment.fourth != 0;
        const auto type = static_cast<std::uint8_t>(segment.type);
        OgSegmentPart* part =
            absolute ? Output().CreateAbsoluteSegmentPart(segment.name, address, type, flag, root ? 1 : 0)
                     : Output().CreateSegmentPart(segment.name, alignment, type, flag, OgSegmentPart::kPlain,
                                                  root ? 1 : 0);
        found = parts_.emplace(segment.name, part).first;
    }
    return found->second;
}
