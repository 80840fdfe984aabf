/*
 * Exchanges one table number for another in the live sets that contain it.
 */
#include "core/compiler_core/src/backend/forest/CgBasicBlocksNotifier.h"

#include "core/compiler_core/src/backend/forest/CgCvmForest.h"
#include "core/compiler_core/src/backend/forest/CgLocation.h"

void CgBasicBlocksNotifier::Replaced(CgVariableLocation* old, CgVariableLocation* replacement) {
    if (old == nullptr || old->TableIndex() < 0) return;
    for (const auto& block : blocks_) {
        if (!block->live.ContainsNumber(old->TableIndex())) continue;
        // Removal comes first, so a replacement with the same number stays live; one without a
        // table number just drops the old entry.
        block->live.RemoveNumber(old->TableIndex());
        if (replacement != nullptr && replacement->TableIndex() >= 0) block->live.InsertNumber(replacement->TableIndex());
    }
}
