/*
 * Numbers names and blocks by their place in one shared entry list, with two maps that find an
 * existing entry again. Writing walks the list, so a record's position is its index.
 */
#include "core/compiler_core/src/output/object/OgNameHandler.h"

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "ToolUtil/tavroformat/TvRecordWriter.h"

std::uint32_t OgNameHandler::DefinePlainName(const std::string& text, std::uint32_t parent) {
    // Count() is the index the new entry is about to take, so it is read before the push. For a
    // known name `emplace` keeps the old index: defining `a`, `b`, `a` in an empty handler gives
    // 0, 1, 0.
    const auto [at, added] = plain_.emplace(std::make_pair(text, parent), Count());
    if (added) entries_.push_back({tavro::Scoped_NAME, text, parent, 0});
    return at->second;
}

std::uint32_t OgNameHandler::FindPlainName(const std::string& text, std::uint32_t parent) const {
    const auto at = plain_.find({text, parent});
    if (at != plain_.end()) return at->second;
    GeInternalError(("OgNameHandler - the name " + text + " was never defined").c_str());
    return kNone;
}

std::uint32_t OgNameHandler::DefineBlockName(std::uint32_t parent, std::uint32_t blockNumber) {
    const auto [at, added] = blocks_.emplace(std::make_pair(parent, blockNumber), Count());
    if (added) entries_.push_back({tavro::Scoped_BLOCK, std::string(), parent, blockNumber});
    return at->second;
}

void OgNameHandler::Write(TvBuffer& out) const {
    for (const Entry& entry : entries_) {
        TvBuffer body{entry.kind};
        if (entry.kind == tavro::Scoped_NAME) {
            TvPutString32(entry.text, body);
            TvPut32(entry.parent, body);
        } else {
            TvPut32(entry.parent, body);
            TvPut32(entry.blockNumber, body);
        }
        TvPutRecord32(tavro::t_scoped_name, body, out);
    }
}
