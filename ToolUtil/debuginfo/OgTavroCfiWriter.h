#pragma once
#include <cstdint>
#include <map>
#include <optional>

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "ToolUtil/debuginfo/OgCfiRowData.h"
#include "ToolUtil/tavroformat/TvPut.h"

// Writes call-frame information as the CFI sub-records of a Tavro module: a names record for each
// names block and a common record for each common part, each once and before the first record
// that refers to it, and a block record for each function, whose rows are an instruction stream
// of DWARF 3 call frame instructions and the format's own extension instructions. Equal names
// blocks and equal common parts of different functions share one record.
class OgTavroCfiWriter {
public:
    static constexpr std::uint8_t kRecordTag = 0xD4;
    enum RecordKind : std::uint8_t {
        kCommonRecord = 2, kBlockRecord = 3, kNamesRecord = 5, kBlockDataRecord = 6, kCommonExtensionRecord = 7,
    };

    // Writes the block's common part (and what it needs) unless written already, then the block
    // record. `functionIndex` is the symbol index of the function's label, or none.
    void WriteBlock(const OgCallFrameInfo& block, std::optional<std::uint32_t> functionIndex, TvBuffer& buffer);
    // The record number of a common part, writing it (and its names and parent) on first use.
    std::uint32_t WriteCommon(const OgCallFrameInfo::CommonPtr& common, TvBuffer& buffer);
    // The record number of a names block, writing it (and the block it extends) on first use.
    std::uint32_t WriteNames(const OgCfiNamesPtr& names, TvBuffer& buffer);

    // The instructions that turn the reference row into the current one; `defaults` is the row
    // that a restore instruction returns to. Without extensions the format's own instructions are
    // left out.
    static void WriteRowChanges(TvBuffer& buffer, std::int32_t dataAlign, bool extensions, const OgCfiNamesPtr& names,
                                const OgCfiRow& current, const OgCfiRow& reference, const OgCfiRow& defaults);

private:
    void Write(const OgCfiNamesPtr& names, std::uint32_t number, TvBuffer& buffer);

    std::map<OgCfiNamesPtr, std::uint32_t> names_;
    std::map<OgCallFrameInfo::CommonPtr, std::uint32_t, OgCallFrameInfoCommonLess> commons_;
};
