#include <vector>

#include "ToolUtil/tavroformat/TvFields.h"
#include "debugger/kernel/model/DuReader.h"
#include "debugger/kernel/tavro/GeInternText.h"
#include "debugger/kernel/tavro/TvTypeRecord.h"
#include "debugger/kernel/tavroinfo/TavroInputs.h"

namespace {

// Every count is checked against the bytes left before anything is sized by it; a read past the
// end of the file is the input reader's error 6, as for every other field of the file.
class DuReaderPayload : public record_reader {
public:
    explicit DuReaderPayload(DuReader& input) : input_(input) {}

    std::uint8_t ReadByte() override { return input_.GetByte(); }
    void ReadBytes(std::size_t count, void* buffer) override {
        Check(count);
        input_.Read(count, buffer);
    }
    void Skip(std::size_t count) override {
        Check(count);
        input_.Skip(count);
    }
    const char* ReadText(std::size_t count) override {
        Check(count);
        std::vector<char> text(count + 1, '\0');
        input_.Read(count, text.data());
        return GeInternText(text.data());
    }

private:
    void Check(std::size_t count) {
        if (!TvLengthFits(count, input_.BytesLeft())) throw DuReader::TavroError(6);
    }

    DuReader& input_;
};

}  // namespace

std::unique_ptr<record_reader> TvMakePayloadReader(DuReader& input) { return std::make_unique<DuReaderPayload>(input); }
