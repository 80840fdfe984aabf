#pragma once
#include <cstdint>
#include <memory>

class DuReader;
class TvRecordInput;
class record_reader;

// The Tavro loader's one input stream seen through the two reading interfaces of the record
// readers it hands records to: the variable records (TvRecordInput) and the statement and
// source-line payloads (record_reader). Both read through the same DuReader, so every byte goes
// through its CRC extractor once and every length is bounded by the bytes left in the file.
std::unique_ptr<TvRecordInput> TvMakeRecordInput(DuReader& input);
std::unique_ptr<record_reader> TvMakePayloadReader(DuReader& input);
