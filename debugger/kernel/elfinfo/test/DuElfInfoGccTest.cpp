// Programs built by the installed gcc, loaded through the kernel's loader with the ELF model and
// converted into simple code images; readelf and objcopy say what the bytes, segments and entry
// must be, nm where the symbols lie.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <algorithm>
#include <regex>
#include <sstream>

#include "debugger/flashloader/SimpleCodeFile.h"
#include "debugger/kernel/dwarf/ElfDebugInfoReader.h"
#include "debugger/kernel/dwarf/PaSymbolDwarf.h"
#include "debugger/kernel/elf/test/GccProgram.h"
#include "debugger/kernel/elfinfo/DuElfInfo.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuSourceLocation.h"
#include "debugger/kernel/model/test/FakeTarget.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

using namespace dbginfo;

namespace {

namespace fs = std::filesystem;
// Loads gcc-built programs into a fake target, converts one into a simple code image, and compares
// both results with what the binutils report. The helpers turn the text of readelf and nm into
// addresses and segments, and Expected derives a segment's memory from the file, so the expected
// values do not come from the code under test. The fixture swaps in the ELF reader and converter,
// which are global, and puts the old ones back afterwards. Other tests check that a refused file
// leaves the loaded model in place and that damaged input still ends with a status.
constexpr std::uint32_t kCode = 1;

const char* const kProgram = R"(int counter = 5;
short table[6] = {1, 2, 3, 4, 5, 6};
static char buffer[300];
struct pair { int a; char b; } pairs[4];

int add(int a, int b)
{
    return a + b + counter;
}

static int fill(int n)
{
    int i;
    for (i = 0; i < n && i < 300; ++i)
        buffer[i] = (char)(i * 3);
    return buffer[n / 2];
}

void _start(void)
{
    counter = add(table[counter & 3], fill(counter));
    pairs[1].a = counter;
    for (;;)
        ;
}
)";

// Binary mode keeps the bytes unchanged on platforms that translate line ends. A file that cannot
// be opened gives an empty string.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads the most significant byte first: 00 00 01 2C gives 300. The cast stops a char above 0x7F
// from being sign-extended, and at() throws beyond the end.
std::uint32_t Be32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + i));
    return value;
}

// A loadable segment as `readelf -lW` lists it.
struct Load {
    std::uint32_t offset, vaddr, filesz, memsz;
    std::string access;  // the flags without blanks: "R", "RX", "RW"
};

// The segments keep readelf's order, which is that of the program headers; the load test relies on
// it to pair them with the model's segments by index.
std::vector<Load> ReadelfLoads(const fs::path& elf) {
    std::vector<Load> loads;
    const std::string text = gcc_test::Output("readelf -lW " + elf.string());
    // Type, offset, virtual address, physical address, file size, memory size, flags, alignment.
    const std::regex line(
        R"(LOAD\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+([RWE ]+?)\s+0x)");
    // The matches point into text and line, so both are named variables that outlive the loop.
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
        Load load{static_cast<std::uint32_t>(std::stoul((*it)[1], nullptr, 16)),
                  static_cast<std::uint32_t>(std::stoul((*it)[2], nullptr, 16)),
                  static_cast<std::uint32_t>(std::stoul((*it)[3], nullptr, 16)),
                  static_cast<std::uint32_t>(std::stoul((*it)[4], nullptr, 16)), ""};
        // readelf writes the flags as R, W and E; the segment names use R, W and X, write before execute.
        const std::string flags = (*it)[5];
        // The flags are tested one by one because readelf pads absent ones with blanks: "R E"
        // becomes "RX" and "RW " becomes "RW".
        if (flags.find('R') != std::string::npos) load.access += 'R';
        if (flags.find('W') != std::string::npos) load.access += 'W';
        if (flags.find('E') != std::string::npos) load.access += 'X';
        loads.push_back(load);
    }
    return loads;
}

// The allocated sections with contents, as `readelf -SW` lists them: name and address.
std::vector<std::pair<std::string, std::uint32_t>> ReadelfProgbits(const fs::path& elf) {
    std::vector<std::pair<std::string, std::uint32_t>> sections;
    const std::string text = gcc_test::Output("readelf -SW " + elf.string());
    // The flags must begin with A or WA, which leaves out debug sections, as they occupy no target
    // memory. .bss is listed as NOBITS and does not match either. Sections of size 0 are dropped
    // below.
    const std::regex line(R"(\]\s+(\S+)\s+PROGBITS\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)\s+\S+\s+W?A)");
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
        if (std::stoul((*it)[3], nullptr, 16) != 0)
            sections.emplace_back((*it)[1], static_cast<std::uint32_t>(std::stoul((*it)[2], nullptr, 16)));
    return sections;
}

// Returns 0 when readelf's text has no entry line.
std::uint32_t ReadelfEntry(const fs::path& elf) {
    std::smatch match;
    const std::string text = gcc_test::Output("readelf -hW " + elf.string());
    if (!std::regex_search(text, match, std::regex(R"(Entry point address:\s+0x([0-9a-f]+))"))) return 0;
    return static_cast<std::uint32_t>(std::stoul(match[1], nullptr, 16));
}

std::uint32_t NmAddress(const fs::path& elf, const std::string& name) {
    std::smatch match;
    const std::string text = gcc_test::Output("nm " + elf.string());
    // The blank before the name and the line end after it force a whole-name match, so "add" does
    // not find a longer symbol. Any one-letter type is accepted, and 0 means not found.
    if (!std::regex_search(text, match, std::regex("([0-9a-f]+) \\w " + name + "\n"))) return 0;
    return static_cast<std::uint32_t>(std::stoul(match[1], nullptr, 16));
}

// A segment with 16 file bytes and a memory size of 320 yields those 16 bytes and 304 zeros.
std::string Expected(const std::string& file, const Load& load) {
    std::string bytes = file.substr(load.offset, load.filesz);
    bytes.resize(load.memsz, '\0');  // .bss
    return bytes;
}

// Keeps the build folder, the fake target and the replaced global hooks for one test.
class DuElfInfoGccTest : public testing::Test {
protected:
    void SetUp() override {
        if (!gcc_test::Have("gcc") || !gcc_test::Have("readelf") || !gcc_test::Have("objcopy"))
            GTEST_SKIP() << "gcc, readelf or objcopy is not installed";
        folder_ = std::make_unique<gcc_test::GccFolder>("elfdi-gcc", kProgram);
        dir_ = folder_->Path();
        if (!Build("probe", "-gdwarf-2 -O0"))
            GTEST_SKIP() << "gcc -m32 cannot build here (install gcc-multilib)";
        target_.AddZone({kCode, "CODE", 0, 0xFFFFFFFF, 8, false});
        // One flat address space: the DWARF reader's code (1) and data (3) memory types both map to it.
        target_.memoryTypeZone[1] = kCode;
        target_.memoryTypeZone[3] = kCode;
        InitDebugInfo();
        // The setters return what was installed before, and TearDown hands that back so that later
        // tests in the same process see the original hooks.
        oldFactory_ = DuSetReaderFactory(&DuElfReader);
        oldConverter_ = DuSetFileConverter(&DuElfConvertFile);
        SetDebugInfoRanges({});
    }
    void TearDown() override {
        // An empty dir_ means a tool was missing and SetUp left before it touched the global
        // hooks.
        if (dir_.empty()) return;
        DuSetReaderFactory(oldFactory_);
        DuSetFileConverter(oldConverter_);
        FreeDebugInfo();
    }

    bool Build(const std::string& name, const std::string& options) { return folder_->Build(name, options); }

    std::int16_t LoadFile(const std::string& name) {
        std::ifstream file(dir_ / name, std::ios::binary);
        return LoadDebugInfo(name, file, 0);
    }

    // Searches by name and returns the first match, or nullptr. An entry may hold a null symbol,
    // so that is tested before the name is read.
    const PaSymbol* FindSymbol(const DuElfInfo& model, const std::string& name) {
        for (const auto& entry : model.DwarfReader()->Symbols().Symbols())
            if (*entry.second && (*entry.second)->Name() == name) return *entry.second;
        return nullptr;
    }

    std::unique_ptr<gcc_test::GccFolder> folder_;
    fs::path dir_;
    FakeTarget target_;
    DuReaderFactory oldFactory_ = nullptr;
    DuFileConverter oldConverter_ = nullptr;
};

TEST_F(DuElfInfoGccTest, ProgramsLoadTheirSegmentsAndAnswerQueries) {
    for (const char* level : {"-O0", "-O2"}) {
        SCOPED_TRACE(level);
        const std::string name = std::string("prog") + level + ".elf";
        ASSERT_TRUE(Build(name, std::string("-m32 -gdwarf-2 ") + level));
        const fs::path path = dir_ / name;
        const std::string file = Slurp(path);
        const std::vector<Load> loads = ReadelfLoads(path);
        ASSERT_GE(loads.size(), 2u);
        // The target still holds the program of the previous level, and the size check below
        // counts all bytes in memory.
        target_.memory.clear();
        target_.log.clear();

        ASSERT_EQ(LoadFile(name), 0) << (target_.log.empty() ? "" : target_.log.front());
        std::size_t total = 0;
        for (const Load& load : loads) {
            const std::vector<std::uint8_t> got = target_.Peek(DcLocation(kCode, load.vaddr), load.memsz);
            EXPECT_EQ(std::string(got.begin(), got.end()), Expected(file, load)) << std::hex << load.vaddr;
            total += load.memsz;
        }
        // Adding up the memory sizes works because the segments do not overlap; a shared byte
        // would be counted twice.
        EXPECT_EQ(target_.memory.size(), total);  // nothing written beyond the segments
        // objcopy's own extraction of each loaded section is what the target holds there.
        for (const auto& [section, address] : ReadelfProgbits(path)) {
            // The same output file is overwritten for each section.
            const fs::path bytes = dir_ / "section.bin";
            ASSERT_TRUE(gcc_test::Succeeds("objcopy -O binary -j " + section + " " + path.string() + " " + bytes.string()));
            const std::string expected = Slurp(bytes);
            const std::vector<std::uint8_t> got = target_.Peek(DcLocation(kCode, address), expected.size());
            EXPECT_EQ(std::string(got.begin(), got.end()), expected) << section;
        }

        // The cast to a reference throws if the current model is not the ELF one, which ends the
        // test as a failure.
        DuElfInfo& model = dynamic_cast<DuElfInfo&>(DuCurrentModel());
        DcLocation entry;
        ASSERT_TRUE(model.GetEntryLocation(entry));
        EXPECT_EQ(entry, DcLocation(kCode, ReadelfEntry(path)));
        // The entry is written in decimal: 0x08049000 would give "EndDownload 134516736". It has
        // to be the last call, after the segments were written.
        EXPECT_EQ(target_.driverCalls.back(), "EndDownload " + std::to_string(ReadelfEntry(path)));

        const std::vector<DuElfInfo::SegmentRecord>& segments = model.Segments();
        ASSERT_EQ(segments.size(), loads.size());
        for (std::size_t i = 0; i < loads.size(); ++i) {
            // The name joins the index and the access letters, for example "SEG1_RX" for a second
            // segment that is readable and executable.
            EXPECT_EQ(segments[i].name, "SEG" + std::to_string(i) + "_" + loads[i].access);
            EXPECT_EQ(segments[i].start, DcLocation(kCode, loads[i].vaddr));
            // The end is one past the last byte, counted with the memory size so that the
            // zero-filled part belongs to the segment.
            EXPECT_EQ(segments[i].end, DcLocation(kCode, loads[i].vaddr + loads[i].memsz));
        }

        // The DWARF symbols lie where nm says, in the unit "prog", and code has statements.
        for (const char* symbolName : {"add", "_start", "counter", "table", "pairs"}) {
            SCOPED_TRACE(symbolName);
            const PaSymbol* symbol = FindSymbol(model, symbolName);
            ASSERT_NE(symbol, nullptr);
            DcLocation at;
            ASSERT_TRUE(model.SymbolLocation(symbol, at));
            EXPECT_EQ(at, DcLocation(kCode, NmAddress(path, symbolName)));
            // The ELF files are called prog-O0.elf and prog-O2.elf, so the unit's name cannot have
            // been taken from the file name.
            EXPECT_EQ(model.ModuleName(symbol), "prog");
        }
        std::vector<const DuStatInfo::Program*> programs;
        EXPECT_GT(model.StatementsAtLocation(DcLocation(kCode, NmAddress(path, "add")), programs), 0);
        EXPECT_GT(model.StatementsAtLocation(entry, programs), 0);
        // Line 7 of prog.c, the statement of add at column 5, has code.
        std::string source;
        ASSERT_TRUE(model.FindSourceFile("prog.c", source));
        std::vector<DuSrcInfo::EntryRef> places;
        EXPECT_GT(model.LocationsAtSource(DuSourceLocation(source, 7, 5), places), 0) << source;
    }
}

// A 64-bit ELF file, DWARF 4 and an unknown first byte each fail the load; the model loaded
// before still answers.
TEST_F(DuElfInfoGccTest, RefusedFilesLeaveThePreviousModel) {
    ASSERT_TRUE(Build("good.elf", "-gdwarf-2 -O2"));
    ASSERT_EQ(LoadFile("good.elf"), 0);
    // The address identifies the model object. The entry is remembered as well, to show that the
    // object still holds the same data.
    DuDebugInfo* previous = &DuCurrentModel();
    DcLocation entry;
    ASSERT_TRUE(previous->GetEntryLocation(entry));

    // Not every gcc installation can build 64-bit programs, so a failure here drops that case
    // instead of failing the test.
    const bool have64 = Build("wide.elf", "-m64 -gdwarf-2 -O2");
    ASSERT_TRUE(Build("dwarf4.elf", "-gdwarf-4 -O2"));
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the file is loaded.
    std::ofstream(dir_ / "other.bin") << "Lorem ipsum";
    struct Case {
        const char* file;
        const char* log;  // what the logged error says, or null for no log
    };
    // The text file begins with 'L' instead of the ELF byte 0x7F and is turned away without a
    // message; the DWARF 4 file gets as far as the debug sections and is refused with one.
    std::vector<Case> cases = {{"dwarf4.elf", "Unsupported .debug_info format version:4"}, {"other.bin", nullptr}};
    if (have64) cases.push_back({"wide.elf", "Unknown"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        target_.log.clear();
        EXPECT_EQ(LoadFile(c.file), -1);
        EXPECT_EQ(&DuCurrentModel(), previous);
        DcLocation still;
        EXPECT_TRUE(DuCurrentModel().GetEntryLocation(still));
        EXPECT_EQ(still, entry);
        if (!c.log) {
            EXPECT_TRUE(target_.log.empty());
            continue;
        }
        ASSERT_EQ(target_.log.size(), 1u);
        EXPECT_EQ(target_.log[0].rfind("3 ELF/DWARF Error: ", 0), 0u) << target_.log[0];
        EXPECT_NE(target_.log[0].find(c.log), std::string::npos) << target_.log[0];
    }
}

TEST_F(DuElfInfoGccTest, SimpleCodeImageHoldsTheSegmentsObjcopyExtracts) {
    ASSERT_TRUE(Build("prog.elf", "-gdwarf-2 -O2"));
    const fs::path path = dir_ / "prog.elf";
    const std::string file = Slurp(path);
    std::vector<Load> loads = ReadelfLoads(path);
    // The image is expected to hold its records in ascending address order, while readelf lists
    // segments in header order.
    std::sort(loads.begin(), loads.end(), [](const Load& a, const Load& b) { return a.vaddr < b.vaddr; });
    ASSERT_EQ(ConvertFile(path.string(), (dir_ / "prog.img").string(), 0), 0);
    const std::string image = Slurp(dir_ / "prog.img");

    // The smallest image has 14 bytes of header and 5 of trailer.
    ASSERT_GE(image.size(), 19u);
    // The length is given explicitly because the literal contains zero bytes, at which the string
    // would otherwise end.
    EXPECT_EQ(image.substr(0, 8), std::string("\x7FQLX\0\0\0\0", 8));
    std::uint32_t total = 0;
    for (const Load& load : loads) total += load.memsz;
    EXPECT_EQ(Be32(image, 8), total);
    EXPECT_EQ(image.substr(12, 2), std::string(2, '\0'));
    std::size_t at = 14;
    std::map<std::uint32_t, std::string> records;  // address -> bytes
    // A record is a 4-byte tag, address and length in big-endian order, then the data. With 256
    // data bytes the first record starts at 14 and the next one at 14 + 12 + 256 = 282.
    for (const Load& load : loads) {
        ASSERT_LE(at + 12, image.size());
        EXPECT_EQ(image.substr(at, 4), std::string("\x01\x01\0\0", 4));
        EXPECT_EQ(Be32(image, at + 4), load.vaddr);
        ASSERT_EQ(Be32(image, at + 8), load.memsz);
        records[load.vaddr] = image.substr(at + 12, load.memsz);
        EXPECT_EQ(records[load.vaddr], Expected(file, load));
        at += 12 + load.memsz;
    }
    ASSERT_EQ(image.size(), at + 5);
    EXPECT_EQ(image[at], '\x03');
    std::uint32_t sum = 0;
    // The sum runs up to and including the end tag at `at`, but not the four checksum bytes after
    // it.
    for (std::size_t i = 0; i <= at; ++i) sum += static_cast<std::uint8_t>(image[i]);
    // The stored checksum is the negated sum, so adding both wraps to 0: a sum of 0x1234 is stored
    // as 0xFFFFEDCC.
    EXPECT_EQ(sum + Be32(image, at + 1), 0u);

    for (const auto& [section, address] : ReadelfProgbits(path)) {
        const fs::path bytes = dir_ / "section.bin";
        ASSERT_TRUE(gcc_test::Succeeds("objcopy -O binary -j " + section + " " + path.string() + " " + bytes.string()));
        const std::string expected = Slurp(bytes);
        // upper_bound finds the first record above the address, so the one before it is the
        // candidate. With records at 0x1000 and 0x3000, a section at 0x3010 steps back to 0x3000
        // and compares from offset 0x10.
        auto record = records.upper_bound(address);
        ASSERT_NE(record, records.begin()) << section;
        --record;
        EXPECT_EQ(record->second.substr(address - record->first, expected.size()), expected) << section;
    }

    // The flash loaders read the image back record for record.
    std::vector<std::string> log;
    SimpleCodeFile flash([&](std::uint32_t, const std::string& text) { log.push_back(text); });
    ASSERT_EQ(flash.Read((dir_ / "prog.img").string()), 0) << (log.empty() ? "" : log[0]);
    // With equal counts and a lookup by address, an unexpected record shows up too: the map yields
    // an empty string for an unknown address.
    ASSERT_EQ(flash.Records().size(), records.size());
    for (const SimpleCodeRecord& r : flash.Records())
        EXPECT_EQ(std::string(r.data.begin(), r.data.end()), records[r.address]) << r.address;
}


// Real DWARF changed byte by byte and cut short: every load ends with a status.
TEST_F(DuElfInfoGccTest, DamagedProgramsNeverCrash) {
    ASSERT_TRUE(Build("prog.elf", "-gdwarf-2 -O2"));
    const std::string good = Slurp(dir_ / "prog.elf");
    std::uint32_t seed = 2024;
    // A fixed seed makes the damage repeat from run to run, so the round number printed on failure
    // is enough to reproduce it.
    auto next = [&seed] { return seed = seed * 1664525 + 1013904223; };
    for (int round = 0; round < 400; ++round) {
        std::string bytes = good;
        // One round in four cuts the file to a random length, possibly 0; the others overwrite up
        // to four bytes anywhere, headers included.
        if (round % 4 == 3) {
            bytes.resize(next() % bytes.size());
        } else {
            for (int k = 0; k < 4; ++k) bytes[next() % bytes.size()] = static_cast<char>(next() >> 24);
        }
        std::istringstream file(bytes);
        const std::int16_t status = LoadDebugInfo("damaged.elf", file, 1);
        // Damage may hit any part of the file, so success and both error statuses are accepted; a
        // crash or another status fails.
        EXPECT_TRUE(status == 0 || status == -1 || status == -2) << round;
    }
}

}  // namespace
