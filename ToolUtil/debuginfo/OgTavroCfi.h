#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "ToolUtil/debuginfo/OgCfiRawBlock.h"

// Reads the call-frame-information records (tag 212) of one Tavro module, in file order: names
// blocks and commons are kept as definitions that later records refer to by number, and every
// data record comes back as a raw block for the caller to interpret when it needs the block's
// rows. Every field is checked against the record and every index against the names chain; a
// record that fails a check raises OgCfiFormatError after the report, and the module's
// call-frame information is then unusable.
class OgTavroCfi {
public:
    // One record body (the bytes after the tag and the length). A data record gives its raw
    // block; the definitions give null.
    std::unique_ptr<OgCfiRawBlock> ReadRecord(const std::uint8_t* begin, const std::uint8_t* end);

    // The definitions read so far; an id that no record defined gives a null handle.
    OgCfiNamesPtr Names(std::uint32_t id) const;
    OgCallFrameInfo::CommonPtr Common(std::uint32_t id) const;

    // The cursor over one record body.
    class Record;

private:
    void ReadNames(Record& record, bool versioned);
    void ReadCommon(Record& record);
    void ReadCommonExtension(Record& record);
    std::unique_ptr<OgCfiRawBlock> ReadData(Record& record, bool extended);
    OgCallFrameInfo::CommonPtr RequireCommon(std::uint64_t id) const;

    template <class T>
    static void Store(std::vector<T>& table, std::uint64_t id, const T& value);

    std::vector<OgCfiNamesPtr> names_;
    std::vector<OgCallFrameInfo::CommonPtr> commons_;
};
