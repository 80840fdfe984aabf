/*
 * Writes the target's tuning requests straight into the optimizer's control record. The accessor
 * keeps only a reference, so the record must outlive it, and for switches and parameters the last
 * call wins. Operation numbers arrive in back-end numbering and are translated before they reach
 * the record's support tables.
 */
#include "core/compiler_core/src/optimizer/GoSetupAccessor.h"

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoMain.h"

namespace {

// The four size parameters of each chip size.
constexpr std::int32_t kChipSizes[4][4] = {
    {35, 1, 25, 16},
    {50, 1, 25, 32},
    {100, 3, 50, 64},
    {200, 7, 100, 128},
};

}  // namespace

GoSetupAccessorConcrete::GoSetupAccessorConcrete(GoTargetControlRecord& record) : record_(record) {
    // Switch 14 is the one strength reduction tests before it offers a stepped variable to the
    // loop counter, so that stays off until a target enables it after this point.
    for (int number : {12, 14, 13, 17, 19, 22})
        record_.SetSwitch(number, false);
}

void GoSetupAccessorConcrete::EnableSwitch(int number) { record_.SetSwitch(number, true); }

void GoSetupAccessorConcrete::DisableSwitch(int number) { record_.SetSwitch(number, false); }

// Overwrites the first four parameters together, so individual size settings must follow this call
// to survive. Size 2, for example, stores 100, 3, 50 and 64. Parameters 5 and 6 are untouched, and
// an unknown size changes nothing in the record.
void GoSetupAccessorConcrete::SetChipSize(int chipSize) {
    if (chipSize < 0 || chipSize > 3) {
        MsConsole::Instance().InternalError("GoSetupAccessor::SetChipSize", "Unknown chip type");
        return;
    }
    for (int i = 0; i < 4; ++i)
        record_.parameters[i] = kChipSizes[chipSize][i];
}

void GoSetupAccessorConcrete::SetSizeParameter1(std::int32_t value) { record_.parameters[0] = value; }
void GoSetupAccessorConcrete::SetSizeParameter2(std::int32_t value) { record_.parameters[1] = value; }
void GoSetupAccessorConcrete::SetSizeParameter3(std::int32_t value) { record_.parameters[2] = value; }
void GoSetupAccessorConcrete::SetSizeParameter4(std::int32_t value) { record_.parameters[3] = value; }
void GoSetupAccessorConcrete::SetParameter5(std::int32_t value) { record_.parameters[4] = value; }
void GoSetupAccessorConcrete::SetParameter6(std::int32_t value) { record_.parameters[5] = value; }

void GoSetupAccessorConcrete::SetTargetControl(std::unique_ptr<GoTargetControl> control) {
    record_.targetControl = std::move(control);
}

void GoSetupAccessorConcrete::SetOperationTypes(int operation, const std::vector<std::uint16_t>& typeCodes) {
    const int code = GoOperationFromBe(operation);
    for (std::uint16_t type : typeCodes) record_.support.AddOperationType(code, type);
}

void GoSetupAccessorConcrete::SetOperationMemories(int operation, const std::vector<std::uint8_t>& memories) {
    // The list becomes a bitmap indexed by memory number, just long enough for the highest one:
    // {0, 3} gives four entries with 0 and 3 set. Duplicates do no harm, and an empty list gives
    // an empty bitmap.
    std::vector<bool> marked;
    for (std::uint8_t memory : memories) {
        if (marked.size() <= memory) marked.resize(memory + 1u, false);
        marked[memory] = true;
    }
    record_.support.SetOperationMemories(GoOperationFromBe(operation), marked);
}

int GoSetupAccessorConcrete::AddLoopIdiom(const GoLoopIdiomDescriptor& descriptor) {
    return record_.loopIdioms.Add(descriptor);
}
