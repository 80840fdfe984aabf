#include "debugger/kernel/model/DuRecordInput.h"

bool DuRecordInput::Read(std::uint8_t* bytes, std::size_t count) {
    std::istream& stream = reader_->Stream();
    stream.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(stream.gcount()) == count;
}

int DuRecordInput::Peek() {
    const int byte = reader_->Stream().peek();
    return byte == std::char_traits<char>::eof() ? -1 : byte;
}
