#pragma once
#include <cstdint>
#include <memory>

class DuReader;
class record_reader;

// The Tavro loader's input stream seen through the reading interface of the statement and
// source-line payloads (record_reader); the variable records read it as a DuRecordInput. Both
// read through the same DuReader, so every byte goes through its CRC extractor once and every
// length is bounded by the bytes left in the file.
std::unique_ptr<record_reader> TvMakePayloadReader(DuReader& input);
