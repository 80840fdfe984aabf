#include "ToolUtil/tavroformat/TvRecordWriter.h"

#include "ToolUtil/tavroformat/TvChecksum.h"

// A body too long for its length field is an object-format limit: nothing of the record is written.
void TvPutRecord32(std::uint8_t tag, const TvBuffer& body, TvBuffer& out) {
    if (!TvCheckLimit(body.size(), 0xFFFFFFFFu)) return;
    out.push_back(tag);
    TvPut32(static_cast<std::uint32_t>(body.size()), out);
    out.insert(out.end(), body.begin(), body.end());
}

void TvPutRecordLeb(std::uint8_t tag, const TvBuffer& body, TvBuffer& out) {
    out.push_back(tag);
    TvPutULeb(body.size(), out);
    out.insert(out.end(), body.begin(), body.end());
}

std::uint16_t TvPutCheckValue(std::size_t moduleBegin, TvBuffer& out) {
    const std::uint16_t check = TvChecksum(0, out.data() + moduleBegin, out.size() - moduleBegin);
    TvPut16(check, out);
    return check;
}
