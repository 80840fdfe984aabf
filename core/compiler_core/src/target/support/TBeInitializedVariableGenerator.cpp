/*
 * Gives an initialized variable its place in one segment part and its initial value in another.
 * The constructor asks the target for both segments and opens a part in each; GenerateVariable
 * then has the base class define the variable, writes the value into the initializer part and ties
 * the variable's part to the copying routine. For paged memories a small record header goes in
 * front of the value, which is why the alignment of that part depends on the memory.
 */
#include "core/compiler_core/src/target/support/TBeInitializedVariableGenerator.h"

#include "core/compiler_core/src/backend/BeVariables.h"
#include "core/compiler_core/src/backend/BeVariablesTargetDependent.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgOutput.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"
#include "core/compiler_core/src/target/support/TBeVariablesTargetDependent.h"
#include "core/compiler_core/src/target/support/TaSegmentNames.h"

namespace {

using Segment = SegmentRegistry::Segment;

bool IsPaged(std::uint32_t memory) { return memory == TaMemoryCode::kTinyP || memory == TaMemoryCode::kTiny2P; }

// Without a segment there is no part, and the base class receives null in its place.
OgSegmentPart* OpenPart(BeVariables& context, const Segment* segment, std::uint32_t alignment,
                        const quillc::PaVariableSymbol& variable) {
    return segment != nullptr ? context.SegmentPart(*segment, alignment, 0, false, 0, variable.HasAttributeRoot())
                              : nullptr;
}

// The records of the paged memories are read one after the other: no alignment between them.
std::uint32_t InitializerAlignment(const quillc::PaVariableSymbol& variable, std::uint32_t alignment) {
    return IsPaged(TBeVariablesTargetDependent::MemoryOf(variable)) ? 1 : alignment;
}

}  // namespace

TBeInitializedVariableGenerator::TBeInitializedVariableGenerator(const quillc::PaVariableSymbol& variable,
                                                                 std::uint32_t alignment, BeVariables& context)
    : BeInitializedVariableGenerator(
          context.Target().InitializedSegment(variable), context.Target().InitializerSegmentOf(variable),
          OpenPart(context, context.Target().InitializedSegment(variable), alignment, variable),
          OpenPart(context, context.Target().InitializerSegmentOf(variable),
                   InitializerAlignment(variable, alignment), variable),
          alignment, context) {}

OgSegmentPart* TBeInitializedVariableGenerator::GenerateVariable(const quillc::PaVariableSymbol& variable,
                                                                 std::uint64_t size, OgAsmLabel* label) {
    // This has to come first: on null nothing is written, and the initializer part is dereferenced
    // only after it succeeded.
    if (DefineVariableAndInitializer(variable, size, label) == nullptr)
        return nullptr;
    OgSegmentPart& initializer = *InitializerPart();
    const std::uint32_t memory = TBeVariablesTargetDependent::MemoryOf(variable);
    if (IsPaged(memory)) {
        // The header must precede the initial bytes. A variable of 3 bytes takes 6 here: one for
        // the length, two for the address and three for the value.
        initializer.AddLine("DB  " + std::to_string(static_cast<std::uint32_t>(size)), 1);
        initializer.AddLine("DW  " + label->AsmName(), 2);
    }
    Context().GenerateInitializer(initializer, variable);
    // Not every memory need have a routine; where no name is found, the part requires nothing.
    if (const auto routine = TaInitTableName(memory, TaPlacement::kInitialized))
        Part()->Require(Context().Output().ExternalLabel(*routine));
    return Part();
}
