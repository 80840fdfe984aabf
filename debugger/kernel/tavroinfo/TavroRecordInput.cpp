/*
 * Adapts the load's input reader to the record input interface, working on the reader's own stream
 * so that a short read comes back as false.
 */
#include "debugger/kernel/model/DuReader.h"
#include "debugger/kernel/objformat/TvRecordInput.h"
#include "debugger/kernel/tavroinfo/TavroInputs.h"

namespace {

class DuReaderRecordInput : public TvRecordInput {
public:
    explicit DuReaderRecordInput(DuReader& input) : input_(input) {}

    bool Read(std::uint8_t* bytes, std::size_t count) override {
        // Checking first leaves the stream position untouched when the request is too long.
        if (count > input_.BytesLeft()) return false;
        std::istream& stream = input_.Stream();
        stream.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(stream.gcount()) == count;
    }
    int Peek() override {
        const int next = input_.Stream().peek();
        if (next == std::char_traits<char>::eof()) {
            // Peeking at the end sets the end-of-file state, which would make later reads on this
            // shared stream fail.
            input_.Stream().clear();
            return -1;
        }
        return next;
    }
    std::uint64_t Remaining() const override { return input_.BytesLeft(); }

private:
    DuReader& input_;
};

}  // namespace

std::unique_ptr<TvRecordInput> TvMakeRecordInput(DuReader& input) {
    return std::make_unique<DuReaderRecordInput>(input);
}
