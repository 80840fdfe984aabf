#pragma once
#include <cstddef>
#include <cstdint>

#include "debugger/kernel/model/DuReader.h"
#include "ToolUtil/tavroformat/TvRecordInput.h"

// The object-format record readers' view of the application file: the bytes of the model's
// input reader (so they pass its CRC extractor), with the bytes that remain in the file as the
// bound of every length a record gives.
class DuRecordInput : public TvRecordInput {
public:
    explicit DuRecordInput(DuReader& reader) : reader_(&reader) {}

    bool Read(std::uint8_t* bytes, std::size_t count) override;
    int Peek() override;
    std::uint64_t Remaining() const override { return reader_->BytesLeft(); }

private:
    DuReader* reader_;
};
