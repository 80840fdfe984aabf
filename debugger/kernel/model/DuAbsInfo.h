#pragma once
#include <cstdint>
#include <memory>

#include "debugger/kernel/model/DuDebugInfo.h"
#include "debugger/kernel/model/DuFrameInfo.h"
#include "debugger/kernel/model/DuVarInfo.h"

// A model of a program without debug information: empty frame, statement and source
// information. The kernel installs one at Init so that every query has an answer before any
// application is loaded; the hex-image readers build on it and only download code and record
// the entry point.
class DuAbsInfo : public DuDebugInfo {
public:
    void CreateParts() override;
    DuFrameInfo& FrameInfo() override { return *frames_; }
    DuStatInfo& StatInfo() override { return *statements_; }
    DuSrcInfo& SrcInfo() override { return *sources_; }
    DuVarInfo* VarInfo() override { return variables_.get(); }
    // A program without debug information has no symbols to locate.
    bool SymbolLocation(const dbginfo::PaSymbol*, DcLocation&) override { return false; }

protected:
    // The shared end of the image readers: ends the download with the entry location (a driver
    // status, after the kernel's mapping, is returned) and closes the parts. 0 on success.
    std::int16_t EndImageRead();

private:
    std::unique_ptr<DuFrameInfo> frames_ = std::make_unique<DuFrameInfo>();
    std::unique_ptr<DuStatInfo> statements_ = std::make_unique<DuStatInfo>();
    std::unique_ptr<DuSrcInfo> sources_ = std::make_unique<DuSrcInfo>();
    // A program without debug information has only the base variable information.
    std::unique_ptr<DuVarInfo> variables_ = std::make_unique<DuVarInfo>(*this);
};
