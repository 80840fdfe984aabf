#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ToolUtil/general/GeRcPtr.h"
#include "debugger/kernel/model/OgStatementInfo.h"
#include "debugger/kernel/tavrostatements/OgTavroStatementInfoCommon.h"
#include "debugger/kernel/tavro/TvFromIndex.h"

class DiSourceLineSequence;
class record_reader;

// The COMMON blocks of one reading context (one Tavro file, or one line unit of an ELF file),
// by id.
class OgTavroStatementInfoContext {
public:
    const OgTavroStatementInfoCommon* Common(std::uint64_t id) const;
    void Add(std::uint64_t id, OgTavroStatementInfoCommon* block);

private:
    std::map<std::uint64_t, GeRcPtr<OgTavroStatementInfoCommon>> blocks_;
};

// One statement program of a function or stretch of assembler code, kept as its bytes and run
// on demand into the step table of the function.
class OgTavroStatementInfo {
public:
    // Reads one statement-information payload (a ULEB128 length and the block). A COMMON block
    // goes into the context and yields null; a program yields the program.
    static std::unique_ptr<OgTavroStatementInfo> Read(OgTavroStatementInfoContext& context, record_reader& payload);
    static std::unique_ptr<OgTavroStatementInfo> ReadBlock(OgTavroStatementInfoContext& context,
                                                           const std::vector<std::uint8_t>& bytes);

    // Runs the program into a new step table; each run is independent.
    OgStatementInfo Run(const OgTavroStatementInfoReaderFromIndices& translator,
                        const DiSourceLineSequence* sequence) const;

    std::uint32_t TotalBytes() const { return totalBytes_; }
    const OgTavroStatementInfoCommon& Common() const { return *common_; }

private:
    OgTavroStatementInfo(GeRcPtr<OgTavroStatementInfoCommon> common, std::uint32_t totalBytes,
                         std::vector<std::uint8_t> program)
        : common_(std::move(common)), totalBytes_(totalBytes), program_(std::move(program)) {}

    GeRcPtr<OgTavroStatementInfoCommon> common_;
    std::uint32_t totalBytes_;
    std::vector<std::uint8_t> program_;
};
