#include "debugger/kernel/model/DuRecordInput.h"

#include "ToolUtil/tavroformat/TvFields.h"

bool DuRecordInput::Read(std::uint8_t* bytes, std::size_t count) {
    if (!TvLengthFits(count, reader_->BytesLeft())) return false;
    std::istream& stream = reader_->Stream();
    stream.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(stream.gcount()) == count;
}

// A peek at the end leaves the stream usable: the loader reads on after the last record.
int DuRecordInput::Peek() {
    const int byte = reader_->Stream().peek();
    if (byte != std::char_traits<char>::eof()) return byte;
    reader_->Stream().clear();
    return -1;
}
