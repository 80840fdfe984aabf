/*
 * Creates the empty parts of a program model without debug information and closes them again after
 * an image download.
 */
#include "debugger/kernel/model/DuAbsInfo.h"

#include "debugger/kernel/model/DuTargetTables.h"

void DuAbsInfo::CreateParts() {
    frames_ = std::make_unique<DuFrameInfo>();
    statements_ = std::make_unique<DuStatInfo>();
    sources_ = std::make_unique<DuSrcInfo>();
    variables_ = std::make_unique<DuVarInfo>(*this);
    frames_->Finish();
    statements_->Finish();
    statements_->RegisterWithSource(*sources_);
}

std::int16_t DuAbsInfo::EndImageRead() {
    DcLocation entry;
    const bool known = GetEntryLocation(entry);
    // Without a recorded entry the driver gets a null pointer. A driver error returns before the
    // parts are closed.
    const std::int16_t status = DuDriverStatus(DuDriver().EndDownload(known ? &entry : nullptr));
    if (status != 0) return status;
    statements_->Finish();
    frames_->Finish();
    variables_->Sort();
    return 0;
}
