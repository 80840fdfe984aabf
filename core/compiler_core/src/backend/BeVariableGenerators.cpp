/*
 * Implements the placement of variables for each storage class: uninitialized, zeroed,
 * initialized, constant, and the two kinds at absolute addresses. Each constructor looks up a
 * segment and opens a part in it; the compatibility test repeats the lookup for a later variable
 * and compares the results. Padding brings the part to the variable's alignment, and only then is
 * the label defined and the content reserved or written. Initialized variables use two parts that
 * grow in step, one for the space and one for the initial bytes. Where a segment is missing the
 * part is null, and the writing steps then do nothing and answer null.
 */
#include "core/compiler_core/src/backend/BeVariableGenerators.h"

#include "core/compiler_core/src/backend/BeVariables.h"
#include "core/compiler_core/src/backend/BeVariablesTargetDependent.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgOutput.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"
#include "core/compiler_core/src/ir/PaSymbol.h"

using quillc::PaVariableSymbol;
using Segment = SegmentRegistry::Segment;

namespace {

// Segments are matched by name, so two distinct objects with the same name count as one segment. A
// null on either side never matches, not even another null, so a generator without a segment
// accepts no variable.
bool SameSegment(const Segment* a, const Segment* b) { return a != nullptr && b != nullptr && a->name == b->name; }

// Reserves the bytes that bring the part to the variable's alignment.
void PadWithSpace(BeVariables& context, OgSegmentPart* part, const PaVariableSymbol& variable) {
    if (part == nullptr)
        return;
    // The part's present size serves as the offset of the next object, so padding has to come
    // before the label is defined. With 6 bytes in the part and alignment 4, 2 bytes are reserved
    // and the object starts at 8.
    const std::uint64_t amount = BeVariableGenerator::PaddingAmount(variable.Alignment(), part->Size());
    if (amount != 0)
        context.GenerateSpace(*part, amount);
}

// Defines the variable's label where the part stands and reserves its bytes.
OgSegmentPart* DefineAndReserve(BeVariables& context, OgSegmentPart* part, std::uint64_t size, OgAsmLabel* label) {
    if (part == nullptr)
        return nullptr;
    // The label must be defined before the space is reserved; afterwards it would name the end of
    // the object instead of its first byte.
    part->DefineLabel(label, 0);
    context.GenerateSpace(*part, size);
    return part;
}

OgSegmentPart* OpenPart(BeVariables& context, const Segment* segment, std::uint32_t alignment,
                        const PaVariableSymbol& variable) {
    // The part is opened with the alignment given to the generator, not with the one of this
    // variable, since further variables may follow in it. The false and the 0 after it mean that
    // no fixed address is requested.
    return segment != nullptr ? context.SegmentPart(*segment, alignment, 0, false, 0, variable.HasAttributeRoot())
                              : nullptr;
}

}  // namespace

// ---- Uninitialized

BeUninitializedVariableGenerator::BeUninitializedVariableGenerator(const PaVariableSymbol& variable,
                                                                   const void* pragmaState, std::uint32_t alignment,
                                                                   BeVariables& context)
    : BeVariableGenerator(context), segment_(SegmentOf(variable, pragmaState)),
      part_(OpenPart(context, segment_, alignment, variable)), alignment_(alignment) {}

const Segment* BeUninitializedVariableGenerator::SegmentOf(const PaVariableSymbol& variable, const void* pragmaState) {
    if (const Segment* named = Context().DataPragmaSegment(variable, pragmaState))
        return named;
    return Context().Target().UninitializedSegment(variable);
}

bool BeUninitializedVariableGenerator::IsCompatible(const PaVariableSymbol& variable, const void* pragmaState,
                                                    std::optional<std::uint32_t>) {
    // Padding aligns an object only relative to the start of the part, so the part itself must be
    // aligned at least as strictly. A part opened with alignment 4 takes variables of alignment 4
    // or 2 but refuses 8.
    return SameSegment(segment_, SegmentOf(variable, pragmaState)) && alignment_ >= variable.Alignment();
}

void BeUninitializedVariableGenerator::GeneratePadding(const PaVariableSymbol& variable, std::uint64_t) {
    PadWithSpace(Context(), part_, variable);
}

OgSegmentPart* BeUninitializedVariableGenerator::GenerateVariable(const PaVariableSymbol&, std::uint64_t size,
                                                                  OgAsmLabel* label) {
    return DefineAndReserve(Context(), part_, size, label);
}

// ---- Zeroed

BeZeroedVariableGenerator::BeZeroedVariableGenerator(const PaVariableSymbol& variable, const void*,
                                                     std::uint32_t alignment, BeVariables& context)
    : BeVariableGenerator(context), segment_(context.Target().ZeroedSegment(variable)),
      part_(OpenPart(context, segment_, alignment, variable)) {}

bool BeZeroedVariableGenerator::IsCompatible(const PaVariableSymbol& variable, const void*,
                                             std::optional<std::uint32_t>) {
    return SameSegment(segment_, Context().Target().ZeroedSegment(variable));
}

void BeZeroedVariableGenerator::GeneratePadding(const PaVariableSymbol& variable, std::uint64_t) {
    PadWithSpace(Context(), part_, variable);
}

OgSegmentPart* BeZeroedVariableGenerator::GenerateVariable(const PaVariableSymbol&, std::uint64_t size,
                                                           OgAsmLabel* label) {
    // No zero bytes are written; the space is reserved just as for an uninitialized variable, and
    // the choice of segment alone tells the two apart.
    return DefineAndReserve(Context(), part_, size, label);
}

// ---- Absolute uninitialized

BeAbsoluteUninitializedGenerator::BeAbsoluteUninitializedGenerator(const PaVariableSymbol& variable, const void*,
                                                                   std::uint32_t address, BeVariables& context)
    : BeVariableGenerator(context), segment_(context.Target().AbsoluteUninitializedSegment(variable)),
      part_(segment_ != nullptr
                ? context.SegmentPart(*segment_, 0, 0, true, address, variable.HasAttributeRoot())
                : nullptr) {}

bool BeAbsoluteUninitializedGenerator::IsCompatible(const PaVariableSymbol& variable, const void*,
                                                    std::optional<std::uint32_t>) {
    // The address was fixed when the part was opened, and only the segment is compared.
    return SameSegment(segment_, Context().Target().AbsoluteUninitializedSegment(variable));
}

OgSegmentPart* BeAbsoluteUninitializedGenerator::GenerateVariable(const PaVariableSymbol&, std::uint64_t size,
                                                                  OgAsmLabel* label) {
    return DefineAndReserve(Context(), part_, size, label);
}

// ---- Initialized

BeInitializedVariableGenerator::BeInitializedVariableGenerator(const PaVariableSymbol& variable, const void*,
                                                               std::uint32_t alignment, BeVariables& context)
    : BeInitializedVariableGenerator(context.Target().InitializedSegment(variable),
                                     context.Target().InitializerSegmentOf(variable), nullptr, nullptr, alignment,
                                     context) {
    // The delegated constructor has stored both segments and left the parts null, so the parts can
    // be opened from the members here. Either one stays null when its segment is missing.
    dataPart_ = OpenPart(context, dataSegment_, alignment, variable);
    initializerPart_ = OpenPart(context, initializerSegment_, alignment, variable);
}

BeInitializedVariableGenerator::BeInitializedVariableGenerator(const Segment* dataSegment,
                                                               const Segment* initializerSegment,
                                                               OgSegmentPart* dataPart, OgSegmentPart* initializerPart,
                                                               std::uint32_t alignment, BeVariables& context)
    : BeVariableGenerator(context), dataSegment_(dataSegment), initializerSegment_(initializerSegment),
      dataPart_(dataPart), initializerPart_(initializerPart), alignment_(alignment) {}

bool BeInitializedVariableGenerator::IsCompatible(const PaVariableSymbol& variable, const void*,
                                                  std::optional<std::uint32_t>) {
    // Both segments have to match, because a variable always adds to both parts.
    return SameSegment(dataSegment_, Context().Target().InitializedSegment(variable)) &&
           SameSegment(initializerSegment_, Context().Target().InitializerSegmentOf(variable));
}

void BeInitializedVariableGenerator::GeneratePadding(const PaVariableSymbol& variable, std::uint64_t) {
    // With one part missing neither is touched, so the pair cannot get out of step.
    if (dataPart_ == nullptr || initializerPart_ == nullptr)
        return;
    // The amount is measured on the data part alone and applied to both, which is right only while
    // the two parts have equal sizes. At 5 bytes each and alignment 4, both grow by 3 to 8.
    const std::uint64_t amount = BeVariableGenerator::PaddingAmount(variable.Alignment(), dataPart_->Size());
    if (amount == 0)
        return;
    Context().GenerateSpace(*dataPart_, amount);
    // The initializer part gets real zero bytes where the data part only reserves space, so that a
    // variable and its initial value keep the same offset in their parts.
    Context().GenerateZeros(*initializerPart_, amount);
}

OgAsmLabel* BeInitializedVariableGenerator::DefineVariableAndInitializer(const PaVariableSymbol& variable,
                                                                         std::uint64_t size, OgAsmLabel* label) {
    // Both parts are checked before a label is created or space reserved, so a null answer means
    // nothing was written.
    if (dataPart_ == nullptr || initializerPart_ == nullptr)
        return nullptr;
    // For a variable called count the label is based on "<Initializer for count>".
    OgAsmLabel* initializer = Context().Output().UniqueLocalLabel("<Initializer for " + variable.Name() + ">");
    DefineAndReserve(Context(), dataPart_, size, label);
    // The variable is useless without its initial value: where it goes, the value goes too.
    dataPart_->Require(initializer);
    // The label marks the present end of the initializer part, so the caller must write the
    // initial value next, with nothing in between.
    initializerPart_->DefineLabel(initializer, 0);
    return initializer;
}

OgSegmentPart* BeInitializedVariableGenerator::GenerateVariable(const PaVariableSymbol& variable, std::uint64_t size,
                                                                OgAsmLabel* label) {
    if (DefineVariableAndInitializer(variable, size, label) == nullptr)
        return nullptr;
    // The size is not passed on: the bytes written here must come to the size reserved in the data
    // part, or the padding of the next variable is computed from a wrong offset.
    Context().GenerateInitializer(*initializerPart_, variable);
    // The data part is the answer, since the variable's own label lives there.
    return dataPart_;
}

// ---- Constant

BeConstantGenerator::BeConstantGenerator(const PaVariableSymbol& variable, const void* pragmaState,
                                         std::uint32_t alignment, BeVariables& context)
    : BeVariableGenerator(context), segment_(SegmentOf(variable, pragmaState)),
      part_(OpenPart(context, segment_, alignment, variable)) {}

const Segment* BeConstantGenerator::SegmentOf(const PaVariableSymbol& variable, const void* pragmaState) {
    if (const Segment* named = Context().ConstPragmaSegment(variable, pragmaState))
        return named;
    return Context().Target().ConstantSegment(variable);
}

bool BeConstantGenerator::IsCompatible(const PaVariableSymbol& variable, const void* pragmaState,
                                       std::optional<std::uint32_t>) {
    return SameSegment(segment_, SegmentOf(variable, pragmaState));
}

void BeConstantGenerator::GeneratePadding(const PaVariableSymbol& variable, std::uint64_t) {
    if (part_ == nullptr)
        return;
    const std::uint64_t amount = BeVariableGenerator::PaddingAmount(variable.Alignment(), part_->Size());
    // The gap is filled with zero bytes rather than reserved space, as this part carries written
    // content.
    if (amount != 0)
        Context().GenerateZeros(*part_, amount);
}

OgSegmentPart* BeConstantGenerator::GenerateVariable(const PaVariableSymbol& variable, std::uint64_t,
                                                     OgAsmLabel* label) {
    if (part_ == nullptr)
        return nullptr;
    part_->DefineLabel(label, 0);
    // The length comes from the initializer alone; the size parameter is left unused.
    Context().GenerateInitializer(*part_, variable);
    return part_;
}

// ---- Absolute constant

BeAbsoluteConstantGenerator::BeAbsoluteConstantGenerator(const PaVariableSymbol& variable, const void*,
                                                         std::uint32_t address, BeVariables& context)
    : BeVariableGenerator(context), segment_(context.Target().AbsoluteConstantSegment(variable)),
      part_(segment_ != nullptr
                ? context.SegmentPart(*segment_, 0, 0, true, address, variable.HasAttributeRoot())
                : nullptr) {}

bool BeAbsoluteConstantGenerator::IsCompatible(const PaVariableSymbol& variable, const void*,
                                               std::optional<std::uint32_t>) {
    // As with the uninitialized kind, the address is not looked at again.
    return SameSegment(segment_, Context().Target().AbsoluteConstantSegment(variable));
}

OgSegmentPart* BeAbsoluteConstantGenerator::GenerateVariable(const PaVariableSymbol& variable, std::uint64_t,
                                                             OgAsmLabel* label) {
    if (part_ == nullptr)
        return nullptr;
    // The part was opened at the requested address, so the label lands exactly there when nothing
    // has been written to the part yet.
    part_->DefineLabel(label, 0);
    Context().GenerateInitializer(*part_, variable);
    return part_;
}
