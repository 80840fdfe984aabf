/*
 * Lets the base generator reserve a zeroed variable, then ties to the resulting part whatever
 * start-up needs to clear it. Paged tiny memories get a record per variable, and a memory with a
 * clearing routine gets a reference to that routine. The memory code from MemoryOf drives both
 * choices.
 */
#include "core/compiler_core/src/target/support/TBeZeroedVariableGenerator.h"

#include "core/compiler_core/src/backend/BeVariables.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgOutput.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/target/support/TBeVariablesTargetDependent.h"
#include "core/compiler_core/src/target/support/TaSegmentNames.h"

namespace {

constexpr std::uint8_t kCodeSegment = 1;

}  // namespace

OgSegmentPart* TBeZeroedVariableGenerator::GenerateVariable(const quillc::PaVariableSymbol& variable,
                                                            std::uint64_t size, OgAsmLabel* label) {
    // The base call comes first because the requirements below attach to the part it returns;
    // without a part no record is written.
    OgSegmentPart* part = BeZeroedVariableGenerator::GenerateVariable(variable, size, label);
    if (part == nullptr)
        return nullptr;
    OgOutput& output = Context().Output();
    const std::uint32_t memory = TBeVariablesTargetDependent::MemoryOf(variable);
    if (memory == TaMemoryCode::kTinyP || memory == TaMemoryCode::kTiny2P) {
        OgAsmLabel* record = output.UniqueLocalLabel("<Initializer for " + variable.Name() + ">");
        part->Require(record);
        const char* segment = memory == TaMemoryCode::kTinyP ? "TINYP_Z_ID" : "TINY2P_Z_ID";
        OgSegmentPart* records = output.CreateSegmentPart(segment, 1, kCodeSegment, OgSegmentPart::kKeepWithNext, 0);
        records->DefineLabel(record, 0);
        // For a variable of 3 bytes the record is DB 3, then DW with its label: one byte of
        // length, two of address.
        records->AddLine("DB  " + std::to_string(static_cast<std::uint32_t>(size)), 1);
        records->AddLine("DW  " + label->AsmName(), 2);
    }
    if (const auto routine = TaInitTableName(memory, TaPlacement::kZeroed))
        part->Require(output.ExternalLabel(*routine));
    return part;
}
