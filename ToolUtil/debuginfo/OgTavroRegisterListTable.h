#pragma once
#include <cstdint>
#include <map>

#include "ToolUtil/debuginfo/OgRegisterListPtr.h"
#include "ToolUtil/tavroformat/TvPut.h"

// The register-list records (tag 217) of one module: each distinct register list is written
// once, the first time a variable record refers to it, and numbered in order of first use.
class OgTavroRegisterListTable {
public:
    static constexpr std::uint8_t kTag = 217;

    // The list's record index; the first call for a list appends its record to `buffer`.
    // `namesIndex` is the record number of the names block whose resources the registers index.
    std::uint32_t ToIndex(const OgRegisterListPtr& list, TvBuffer& buffer, std::uint32_t namesIndex);

private:
    std::map<OgRegisterListPtr, std::uint32_t> indices_;
    std::uint32_t next_ = 0;
    std::uint32_t defaultNamesIndex_ = 0;
};
