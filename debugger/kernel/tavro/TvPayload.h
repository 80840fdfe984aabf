#pragma once
#include <cstdint>
#include <vector>

#include "ToolUtil/tavroformat/TvRecordReader.h"

// A payload of the object format: a ULEB128 length and that many bytes, read in pieces so that
// a length larger than the input ends with the input.
class record_reader;
std::vector<std::uint8_t> TvReadPayload(record_reader& reader);

// The reader of a payload's fields once it is in memory; a payload that ends inside a field is
// malformed input.
inline TvRecordReader TvPayloadReader(const std::vector<std::uint8_t>& bytes) {
    return TvRecordReader(bytes, "the payload", "Payload ends inside a field");
}
