#include <algorithm>
#include <initializer_list>
#include <ostream>

#include "debugger/kernel/elfinfo/DuElfInfo.h"
#include "debugger/kernel/elf/ElfRead.h"
#include "debugger/kernel/model/DuReader.h"
#include "debugger/kernel/model/DuTargetTables.h"

namespace {

// Converts an ELF executable into the flash loader's simple code image: the loadable segments
// as records of {kind, address, bytes} sorted by kind and address, framed by a magic, a total
// and an end tag, and closed by a checksum that makes the sum of all bytes before it zero. The
// flash loader reads this layout back, so it is fixed byte for byte; multi-byte fields are
// big-endian. It shares the header and segment reading with the ELF model, without download or
// debug information.
class ElfFileDumper {
public:
    explicit ElfFileDumper(std::ostream& output) : output_(output) {}

    void Convert(std::uint8_t firstByte, DuReader& input) {
        file_.Read(firstByte, input);
        for (const ElfFileImage::ProgramHeader& segment : file_.ProgramHeaders())
            if (segment.type == ElfFileImage::kLoadable && segment.memsz != 0)
                records_.push_back({1, segment.vaddr, file_.SegmentImage(segment)});
        std::stable_sort(records_.begin(), records_.end(), [](const Record& a, const Record& b) {
            return a.kind != b.kind ? a.kind < b.kind : a.address < b.address;
        });
        Write();
    }

private:
    struct Record {
        std::uint8_t kind;
        std::uint32_t address;
        std::vector<std::uint8_t> bytes;
    };

    void Write() {
        std::uint32_t total = 0;
        for (const Record& record : records_) total += static_cast<std::uint32_t>(record.bytes.size());
        Bytes({0x7F, 'Q', 'L', 'X'});
        Word(0);
        Word(total);
        Bytes({0, 0});
        for (const Record& record : records_) {
            Bytes({0x01, record.kind, 0, 0});
            Word(record.address);
            Word(static_cast<std::uint32_t>(record.bytes.size()));
            Data(record.bytes.data(), record.bytes.size());
        }
        Bytes({0x03});
        const std::uint32_t checksum = 0u - sum_;
        Word(checksum);
    }

    void Data(const std::uint8_t* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) sum_ += bytes[i];
        output_.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
    }
    void Bytes(std::initializer_list<std::uint8_t> bytes) { Data(bytes.begin(), bytes.size()); }
    void Word(std::uint32_t value) {
        Bytes({static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
               static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
    }

    std::ostream& output_;
    ElfFileImage file_;
    std::vector<Record> records_;
    std::uint32_t sum_ = 0;
};

void LogError(const std::string& text) { DuKernel().Log(3, ("ELF/DWARF Error: " + text).c_str()); }

}  // namespace

std::int16_t DuElfConvertFile(std::uint8_t firstByte, DuReader& input, std::ostream& output, std::uint8_t) {
    try {
        ElfFileDumper(output).Convert(firstByte, input);
        return 0;
    } catch (const DuReader::TavroError& error) {
        LogError(error.Code() == 6 ? "Premature end of file" : "Unknown");
    } catch (const ElfRead::FormatError& error) {
        LogError(error.what());
    } catch (...) {
        LogError("Unexpected exception");
        throw;
    }
    return -1;
}
