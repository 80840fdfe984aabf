/*
 * Runs the queued statement programs that cover code and files each result at its location, then
 * empties the queue and finishes the table.
 */
#include "debugger/kernel/tavroinfo/DuTavroStatInfo.h"

#include "debugger/kernel/tavroinfo/DuFromIndex.h"
#include "debugger/kernel/tavroinfo/DuTavroInfo.h"
#include "debugger/kernel/tavroinfo/TavroModule.h"

void DuTavroStatInfo::FinishPending() {
    const auto& modules = model_.Modules();
    for (const Pending& entry : pending_) {
        if (entry.program->TotalBytes() == 0) continue;
        const DuFromIndex names(model_, entry.module);
        // An index past the module list leaves the program without a line sequence, but it still
        // runs.
        const TavroModule* module =
            entry.module < modules.size() ? dynamic_cast<const TavroModule*>(modules[entry.module].get()) : nullptr;
        const OgStatementInfo info = entry.program->Run(names, module ? module->LineSequence() : nullptr);
        AddProgram(entry.location, std::make_unique<OgStatementInfo>(info));
    }
    pending_.clear();
    Finish();
}
