// The ELF model and the simple-code-image converter on ELF files written byte by byte: segments,
// download, entry, symbol table, refusals, and input that is cut short or lies about its sizes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

#include "debugger/kernel/elfinfo/DuElfInfo.h"
#include "debugger/kernel/elf/test/ElfTestFile.h"
#include "debugger/kernel/dwarf/DwarfTypeTable.h"
#include "debugger/kernel/model/DuAsmConstantSymbol.h"
#include "debugger/kernel/model/DuAsmLabelSymbol.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuReader.h"
#include "debugger/kernel/model/test/FakeTarget.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

using namespace dbginfo;

namespace {

namespace fs = std::filesystem;
// Zone number the tests use for target code. The fixture maps memory type 1 to this zone, so
// segment addresses come out as DcLocation(kCode, address).
constexpr std::uint32_t kCode = 1;

// Fixture around the global debug-info state: it installs the ELF reader factory and a fake target
// with one zone, and undoes the factory and the debug info afterwards. Tests load files from
// strings, then inspect the fake target's memory, driver calls and log.
class DuElfInfoTest : public testing::Test {
protected:
    void SetUp() override {
        // The zone spans the full 32-bit address range, so no address used in these tests can fall
        // outside it.
        target_.AddZone({kCode, "CODE", 0, 0xFFFFFFFF, 8, false});
        // Without this mapping the segments have no target location and the load fails, which
        // SegmentWithoutTargetLocationFailsTheLoad provokes by erasing it.
        target_.memoryTypeZone[1] = kCode;
        InitDebugInfo();
        // The factory is global, so the previous one is kept for TearDown to put back.
        oldFactory_ = DuSetReaderFactory(&DuElfReader);
        // Starts with no named ranges; tests that want a symbol such as THUMB to switch the
        // assembler mode set their own before loading.
        SetDebugInfoRanges({});
    }
    void TearDown() override {
        DuSetReaderFactory(oldFactory_);
        FreeDebugInfo();
    }

    // Option 0 downloads the segments to the target, while option 1 only reads the file. The fixed
    // name x.elf is what the driver call "BeginDownload x.elf" shows.
    std::int16_t Load(const std::string& bytes, std::uint8_t option = 0) {
        std::istringstream file(bytes);
        return LoadDebugInfo("x.elf", file, option);
    }

    // The cast to a reference throws std::bad_cast if the current model is not an ELF one, so a
    // test cannot go on with the wrong model.
    DuElfInfo& Model() { return dynamic_cast<DuElfInfo&>(DuCurrentModel()); }

    // One segment as the model lists it. The end is exclusive: 5 bytes at 0x100 end at 0x105.
    struct SegmentSeen {
        std::string name;
        DcLocation start, end;
        std::uint32_t word;
    };
    std::vector<SegmentSeen> SegmentsOf(DuDebugInfo& model) {
        std::vector<SegmentSeen> seen;
        for (const DuDebugInfo::Segment* handle = model.FirstSegment(); handle;) {
            SegmentSeen s;
            // NextSegment fills in the segment that the passed handle stands for and returns the
            // handle after it, null behind the last. The result must therefore be stored even when
            // the new handle is null, or the last segment would be lost.
            handle = model.NextSegment(handle, s.name, s.start, s.end, s.word);
            seen.push_back(s);
        }
        return seen;
    }

    FakeTarget target_;
    DuReaderFactory oldFactory_ = nullptr;
};

// Segment fields are flags, address, memory size and file bytes. The first segment occupies 5
// bytes but has only 3 in the file, so it also exercises zero fill; the second is a single byte at
// 0x200.
ElfTestFile TwoSegments() {
    ElfTestFile elf;
    elf.entry = 0x100;
    elf.segments = {{5, 0x100, 5, {1, 2, 3}}, {6, 0x200, 1, {9}}};
    return elf;
}

TEST_F(DuElfInfoTest, SegmentsAreDownloadedNamedAndListed) {
    ASSERT_EQ(Load(TwoSegments().Build()), 0);
    // Three bytes come from the file, and the two up to the memory size of 5 are written as zeros.
    EXPECT_EQ(target_.Peek(DcLocation(kCode, 0x100), 5), (std::vector<std::uint8_t>{1, 2, 3, 0, 0}));
    EXPECT_EQ(target_.Peek(DcLocation(kCode, 0x200), 1), (std::vector<std::uint8_t>{9}));
    // 5 + 1 bytes: nothing outside the two segments was written.
    EXPECT_EQ(target_.memory.size(), 6u);
    // Each segment goes out in one write, zero fill included, and the download ends with the entry
    // address in decimal: 0x100 is 256.
    EXPECT_EQ(target_.driverCalls, (std::vector<std::string>{"BeginDownload x.elf", "WriteMemory", "WriteMemory",
                                                             "EndDownload 256"}));
    DcLocation entry;
    ASSERT_TRUE(DuCurrentModel().GetEntryLocation(entry));
    EXPECT_EQ(entry, DcLocation(kCode, 0x100));

    const auto segments = SegmentsOf(DuCurrentModel());
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].name, "SEG0_RX");
    EXPECT_EQ(segments[0].start, DcLocation(kCode, 0x100));
    EXPECT_EQ(segments[0].end, DcLocation(kCode, 0x105));
    EXPECT_EQ(segments[0].word, 1u);
    EXPECT_EQ(segments[1].name, "SEG1_RW");
    EXPECT_EQ(segments[1].end, DcLocation(kCode, 0x201));
    EXPECT_EQ(segments[1].word, 3u);
    // Each segment start is an assembler-mode change to mode 0.
    EXPECT_EQ(DuCurrentModel().AsmModeAt(DcLocation(kCode, 0x102)), 0);
}

TEST_F(DuElfInfoTest, AccessTexts) {
    // The index is the flag value, with 4 for R, 2 for W and 1 for X: 5 = 4 + 1 gives "RX". The
    // ninth text, for 8, is the first value beyond those three bits.
    const char* const expected[] = {"", "X", "W", "WX", "R", "RX", "RW", "RWX", "?"};
    for (std::uint32_t flags = 0; flags < 9; ++flags) EXPECT_STREQ(DuElfInfo::AccessText(flags), expected[flags]);
    // The low three bits alone would read "RX"; a higher bit makes the whole value unknown instead
    // of being masked off.
    EXPECT_STREQ(DuElfInfo::AccessText(0x80000005), "?");
}

TEST_F(DuElfInfoTest, ReadOnlyOptionWritesNothingYetReadsSegmentsAndEntry) {
    ASSERT_EQ(Load(TwoSegments().Build(), 1), 0);
    EXPECT_TRUE(target_.memory.empty());
    EXPECT_EQ(SegmentsOf(DuCurrentModel()).size(), 2u);
    DcLocation entry;
    EXPECT_TRUE(DuCurrentModel().GetEntryLocation(entry));
}

TEST_F(DuElfInfoTest, BigEndianFileIsReadWithBigEndianWords) {
    ElfTestFile elf = TwoSegments();
    elf.bigEndian = true;
    // The bytes of this address differ from each other, so a wrong byte order shows: 00 01 23 45
    // read as little-endian would be 0x45230100. The same holds for the segment address 0x10203.
    elf.entry = 0x12345;
    elf.segments[0].vaddr = 0x10203;
    ASSERT_EQ(Load(elf.Build()), 0);
    // Only the header words depend on the byte order; segment data is copied byte for byte.
    EXPECT_EQ(target_.Peek(DcLocation(kCode, 0x10203), 3), (std::vector<std::uint8_t>{1, 2, 3}));
    DcLocation entry;
    ASSERT_TRUE(DuCurrentModel().GetEntryLocation(entry));
    EXPECT_EQ(entry.address, 0x12345u);
}

// A refused or malformed file fails the load; the model loaded before it keeps answering.
TEST_F(DuElfInfoTest, RefusedFilesKeepThePreviousModel) {
    ASSERT_EQ(Load(TwoSegments().Build()), 0);
    DuDebugInfo* previous = &DuCurrentModel();
    const std::string good = TwoSegments().Build();
    // Returns a changed copy, so the cases stay independent of each other. Offsets 3 to 6 lie in
    // the ELF identification: last magic byte, class, data encoding and version.
    auto patched = [&](std::size_t at, char byte) {
        std::string bytes = good;
        bytes[at] = byte;
        return bytes;
    };
    // A null log means that the messages and driver calls of the case are not checked.
    struct Case {
        const char* what;
        std::string bytes;
        std::int16_t status;
        const char* log;
    };
    // The cuts follow the 32-bit ELF layout: 30 is inside the 52-byte file header, and 52 + 64 + 2
    // passes the header and two 32-byte program headers, leaving two of the first segment's three
    // bytes. The last case does not even begin with the ELF magic byte.
    const Case cases[] = {
        {"64-bit class", patched(4, 2), -1, "3 ELF/DWARF Error: Unknown"},
        {"bad magic", patched(3, 'G'), -1, "3 ELF/DWARF Error: Unknown"},
        {"data encoding 3", patched(5, 3), -1, "3 ELF/DWARF Error: Unknown"},
        {"version 0", patched(6, 0), -1, "3 ELF/DWARF Error: Unknown"},
        {"cut in the header", good.substr(0, 30), -1, "3 ELF/DWARF Error: Premature end of file"},
        {"cut in the segment data", good.substr(0, 52 + 64 + 2), -1, "3 ELF/DWARF Error: Premature end of file"},
        {"unknown first byte", "Qwerty", -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Log and driver calls accumulate in the target, and the checks below compare the complete
        // log, so each case starts from empty ones.
        target_.log.clear();
        target_.driverCalls.clear();
        EXPECT_EQ(Load(c.bytes), c.status);
        // Comparing addresses shows that the old model object itself stayed current, not an equal
        // one built anew.
        EXPECT_EQ(&DuCurrentModel(), previous);
        EXPECT_EQ(SegmentsOf(DuCurrentModel()).size(), 2u);
        if (c.log) {
            EXPECT_EQ(target_.log, std::vector<std::string>{c.log});
            ASSERT_FALSE(target_.driverCalls.empty());
            // A download that was begun is also ended on failure, with "none" in place of an entry
            // address.
            EXPECT_EQ(target_.driverCalls.back(), "EndDownload none");
        }
    }
}

// A driver that refuses the download: its status, after the kernel's mapping, is the result.
TEST_F(DuElfInfoTest, DriverStatusOfTheDownloadIsTheResult) {
    target_.driverStatus = 5;
    EXPECT_EQ(Load(TwoSegments().Build()), 5);
    // After a refused begin, neither a write nor an end of the download follows.
    EXPECT_EQ(target_.driverCalls, std::vector<std::string>{"BeginDownload x.elf"});
    // A positive status such as 5 is passed on as it is, whereas -4 comes back as -1.
    target_.driverStatus = -4;
    EXPECT_EQ(Load(TwoSegments().Build()), -1);
    // Broadcasts are not cleared between the two loads, so this single entry is the total for
    // both.
    EXPECT_EQ(target_.broadcasts, std::vector<int>{19});
}

TEST_F(DuElfInfoTest, SegmentWithoutTargetLocationFailsTheLoad) {
    target_.memoryTypeZone.erase(1);  // the processor knows no location for the segments
    EXPECT_EQ(Load(TwoSegments().Build()), -1);
    EXPECT_EQ(target_.log, std::vector<std::string>{"3 ELF/DWARF Error: Unknown"});
}

// A header whose p_filesz exceeds p_memsz writes p_memsz bytes, never more.
TEST_F(DuElfInfoTest, FileBytesBeyondMemorySizeAreCut) {
    ElfTestFile elf;
    // The file holds 4 bytes but the memory size is 2, so 9 and 10 must not reach the target.
    elf.segments = {{4, 0x400, 2, {7, 8, 9, 10}}};
    ASSERT_EQ(Load(elf.Build()), 0);
    EXPECT_EQ(target_.memory.size(), 2u);
    EXPECT_EQ(target_.Peek(DcLocation(kCode, 0x400), 2), (std::vector<std::uint8_t>{7, 8}));
    // The fifth field overrides the file size in the header. The memory size is just as large, so
    // cutting to it does not help, and the read runs into the end of the file.
    elf.segments = {{4, 0x400, 0x100000, {7, 8}, 0x100000}};  // file bytes beyond the end of the file
    EXPECT_EQ(Load(elf.Build()), -1);
}

// The third field is the ELF symbol info byte, with the binding in the high four bits and the type
// in the low four: 0x12 is global (1) and function (2), 0x03 is local and section. Order matters,
// because the file entry names the module of what follows it.
ElfTestFile WithSymbols() {
    ElfTestFile elf = TwoSegments();
    elf.symbols = {
        {"start.s", 0, 4},          // file: the module of the entries after it
        {"main", 0x100, 0x12},      // global function
        {"lab$$Base", 0x101, 0x00}, // typeless, but a $$Base label
        {"SIZE", 0x40, 0x00},       // typeless: a constant
        {"THUMB", 0x104, 0x00},     // named in the debug-information ranges: a mode change
        {".text", 0x100, 0x03},     // section: skipped
    };
    return elf;
}

TEST_F(DuElfInfoTest, SymbolTableGivesLabelsConstantsModulesAndModeChanges) {
    // Must come before the load, as the ranges decide whether THUMB becomes a mode change or an
    // ordinary symbol.
    SetDebugInfoRanges({{"THUMB", 7}});
    ASSERT_EQ(Load(WithSymbols().Build()), 0);
    DuElfInfo& model = Model();
    ASSERT_EQ(model.Modules().size(), 1u);
    // The module name is the file name without its extension.
    EXPECT_EQ(model.Modules()[0]->Name(), "start");
    EXPECT_EQ(model.Modules()[0]->FileName(), "start.s");
    // Three of the six entries remain: the file entry became the module, THUMB a mode change, and
    // the section entry was skipped.
    ASSERT_EQ(model.AsmSymbols().size(), 3u);
    struct Expected {
        const char* name;
        bool constant;
        std::uint32_t value;
    };
    const Expected expected[] = {{"main", false, 0x100}, {"lab$$Base", false, 0x101}, {"SIZE", true, 0x40}};
    for (std::size_t i = 0; i < 3; ++i) {
        const DuElfInfo::AsmSymbol& got = model.AsmSymbols()[i];
        ASSERT_NE(got.symbol, nullptr);
        EXPECT_EQ(got.symbol->Name(), expected[i].name);
        EXPECT_EQ(got.constant, expected[i].constant);
        EXPECT_EQ(got.value, expected[i].value);
        EXPECT_EQ(model.ModuleName(got.symbol), "start");
    }
    DcLocation at;
    ASSERT_TRUE(model.SymbolLocation(model.AsmSymbols()[0].symbol, at));
    EXPECT_EQ(at, DcLocation(kCode, 0x100));
    EXPECT_EQ(model.AsmModeAt(DcLocation(kCode, 0x103)), 0);
    EXPECT_EQ(model.AsmModeAt(DcLocation(kCode, 0x104)), 7);
    // A mode lasts until the next change, even past the segment's end at 0x105. The start of the
    // second segment at 0x200 then sets it back to 0.
    EXPECT_EQ(model.AsmModeAt(DcLocation(kCode, 0x180)), 7);
    EXPECT_EQ(model.AsmModeAt(DcLocation(kCode, 0x200)), 0);
}

// Without DWARF entries the variable information still holds the symbol table's labels and
// constants, by name and at their locations.
TEST_F(DuElfInfoTest, VariableInformationHoldsTheSymbolTable) {
    ASSERT_EQ(Load(WithSymbols().Build()), 0);
    DuElfInfo& model = Model();
    ASSERT_NE(model.VarInfo(), nullptr);
    EXPECT_EQ(model.BasicType(6), nullptr);  // no DWARF types to answer with
    ASSERT_NE(model.VoidType(), nullptr);
    EXPECT_NE(model.VoidType()->AsVoidType(), nullptr);
    struct Case {
        const char* name;
        bool constant;
    };
    for (const Case& c : {Case{"main", false}, Case{"lab$$Base", false}, Case{"SIZE", true}}) {
        SCOPED_TRACE(c.name);
        std::vector<const DuSymbol*> found;
        // The result is the number of symbols found, and kind 0 lets both labels and constants
        // through. Asserting it keeps found[0] below valid.
        ASSERT_EQ(model.SymbolsByName(c.name, DuSymbolFilterForKind(0), found), 1);
        EXPECT_EQ(found[0]->AsAsmConstantSymbol() != nullptr, c.constant);
        EXPECT_EQ(found[0]->AsAsmLabelSymbol() != nullptr, !c.constant);
    }
    std::vector<const DuSymbol*> atMain;
    model.SymbolsAtLocation(DcLocation(kCode, 0x100), atMain);
    // The .text section entry has the same address 0x100 but must not appear beside main.
    ASSERT_EQ(atMain.size(), 1u);
    EXPECT_EQ(atMain[0]->GetName(), "main");
}

// The DWARF types' memory attributes come from the processor's memory information: a pointer
// into a memory type is as wide as the last address of the zone that type maps to, and is
// indexed by the target's first unsigned integer of that width.
TEST_F(DuElfInfoTest, MemoryAttributesFollowTheProcessorsZones) {
    // Memory types 3 and 4 map to zones 2 and 3, so mixing up a type code with a zone number would
    // be noticed.
    target_.AddZone({2, "DATA", 0, 0xFFFF, 8, false});
    target_.AddZone({3, "BITS", 0, 0xFF, 1, false});
    target_.memoryTypeZone[3] = 2;
    target_.memoryTypeZone[4] = 3;
    // Type 9 has no zone on purpose, and the empty row ends the table.
    const DbMemInfoRow rows[] = {{"CODE", 1, 0, "code"}, {"DATA", 3, 0, "data"}, {"BITS", 4, 0, "bits"},
                                 {"NOWHERE", 9, 0, "no zone"}, {}};
    // Default data type 3, default code type 1, then the rows.
    target_.memInfo = {3, 1, rows};
    ASSERT_EQ(Load(TwoSegments().Build()), 0);
    const DwarfMemoryAttributes& memory = Model().DwarfReader()->Types().Memory();
    EXPECT_EQ(memory.defaultData, 3);
    EXPECT_EQ(memory.defaultCode, 1);
    struct Case {
        std::uint16_t code;
        const char* name;
        std::uint32_t pointerSize;
        const char* indexType;
    };
    // Widths follow from the last address: 0xFFFFFFFF needs 4 bytes, 0xFFFF 2 and 0xFF 1. A type
    // without a zone keeps its entry, with size 0 and no index type.
    const Case cases[] = {{1, "CODE", 4, "unsigned int"},
                          {3, "DATA", 2, "unsigned short"},
                          {4, "BITS", 1, "unsigned char"},
                          {9, "NOWHERE", 0, ""}};
    ASSERT_EQ(memory.attributes.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DwarfMemoryAttributes::Attribute* attribute = memory.Find(c.code);
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(attribute->name, c.name);
        EXPECT_EQ(attribute->pointerSize, c.pointerSize);
        EXPECT_EQ(attribute->indexTypeName, c.indexType);
    }
}

TEST_F(DuElfInfoTest, ProcessorWithoutMemoryInformationRefusesTheFile) {
    target_.memInfoStatus = 1;
    EXPECT_EQ(Load(TwoSegments().Build()), -1);
    EXPECT_EQ(target_.log,
              std::vector<std::string>{"3 ELF/DWARF Error: Elf not supported by debugger backend. GetMemInfo must not fail."});
    EXPECT_EQ(target_.driverCalls.back(), "EndDownload none");
    target_.log.clear();
    target_.memInfoStatus = 0;
    // A missing function is refused just like one that returns an error status.
    target_.processor.GetMemInfo = nullptr;
    EXPECT_EQ(Load(TwoSegments().Build()), -1);
    EXPECT_EQ(target_.log.size(), 1u);
}

// An entry size of 0 ends the walk; a name offset beyond the string table reads nothing outside it.
TEST_F(DuElfInfoTest, MalformedSymbolTablesAreSurvived) {
    ElfTestFile elf = WithSymbols();
    elf.symbolEntrySize = 0;
    EXPECT_EQ(Load(elf.Build()), 0);
    EXPECT_TRUE(Model().AsmSymbols().empty());

    elf = WithSymbols();
    // Symbol 1 is main. Its bad name offset must not fail the load, and no symbol with an empty
    // name may be listed.
    elf.symbols[1].nameOffsetOverride = 0x7FFFFFF0;
    ASSERT_EQ(Load(elf.Build()), 0);
    for (const DuElfInfo::AsmSymbol& symbol : Model().AsmSymbols()) EXPECT_FALSE(symbol.symbol->Name().empty());
}

TEST_F(DuElfInfoTest, DuplicateSectionNamesCountAsAbsent) {
    ElfTestFile elf;
    elf.sections = {{".debug_line", {1}}, {".debug_line", {2}}, {".debug_str", {3}}};
    const std::string bytes = elf.Build();
    std::istringstream stream(bytes);
    DuReader reader("x.elf", stream);
    ElfFileImage image;
    // Read takes the first byte separately, already consumed from the reader. ReadSections has to
    // follow before sections can be looked up by name.
    image.Read(reader.GetByte(), reader);
    image.ReadSections();
    EXPECT_EQ(image.FindSection(".debug_line"), -1);
    // Index 0 is the null section that ELF reserves, so the third section added is number 3. The
    // result -1 stands for a duplicated name as well as for a missing one.
    EXPECT_EQ(image.FindSection(".debug_str"), 3);
    EXPECT_EQ(image.FindSection(".debug_info"), -1);
}

// Every prefix of a file and a series of byte changes: the load ends with a status, never a crash.
TEST_F(DuElfInfoTest, DamagedFilesNeverCrash) {
    SetDebugInfoRanges({{"THUMB", 7}});
    const std::string good = WithSymbols().Build();
    // Even a file short of just its last byte has to be refused.
    for (std::size_t length = 1; length < good.size(); ++length) EXPECT_EQ(Load(good.substr(0, length)), -1) << length;
    // The fixed seed makes the byte changes the same on each run, so a reported round can be
    // repeated.
    std::uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = good;
        for (int k = 0; k < 3; ++k) {
            // Unsigned arithmetic wraps at 32 bits by definition. The position comes from the bits
            // above the lowest eight, the new value from the top eight.
            seed = seed * 1103515245 + 12345;
            bytes[(seed >> 8) % bytes.size()] = static_cast<char>(seed >> 24);
        }
        // Read only: a changed p_memsz may ask for megabytes, which the fake target keeps byte by byte.
        const std::int16_t status = Load(bytes, 1);
        // A change may hit a byte that does not matter, so success is as acceptable as refusal.
        EXPECT_TRUE(status == 0 || status == -1) << round;
    }
}

// Adds the file converter and a scratch directory to the loading fixture, so one test can compare
// the loader with the converter.
class ConvertFileTest : public DuElfInfoTest {
protected:
    void SetUp() override {
        DuElfInfoTest::SetUp();
        oldConverter_ = DuSetFileConverter(&DuElfConvertFile);
        // The process id keeps test processes running at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("elf-convert-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        DuSetFileConverter(oldConverter_);
        fs::remove_all(dir_);
        DuElfInfoTest::TearDown();
    }
    std::int16_t Convert(const std::string& bytes, std::string& image) {
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before ConvertFile opens the file.
        std::ofstream(dir_ / "in.elf", std::ios::binary) << bytes;
        const std::int16_t status = ConvertFile((dir_ / "in.elf").string(), (dir_ / "out.bin").string(), 0);
        // If no output file exists, the stream yields nothing and the image is empty, which the
        // refusal test relies on.
        std::ifstream in(dir_ / "out.bin", std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return status;
    }

    DuFileConverter oldConverter_ = nullptr;
    fs::path dir_;
};

std::uint32_t ByteSum(const std::string& bytes) {
    std::uint32_t sum = 0;
    // Going through unsigned char makes a byte like 0xA1 count as 161 rather than as a negative
    // number.
    for (unsigned char c : bytes) sum += c;
    return sum;
}

std::uint32_t Be32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Most significant byte first; at() throws on an image that is too short instead of reading
    // past it.
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + i));
    return value;
}

TEST_F(ConvertFileTest, OneSegmentImageHasTheLayoutAndChecksum) {
    ElfTestFile elf;
    elf.segments = {{5, 0x100, 3, {0xA1, 0xB2, 0xC3}}};
    std::string image;
    ASSERT_EQ(Convert(elf.Build(), image), 0);
    // The explicit length is needed because the text contains zero bytes. By offset: magic at 0,
    // data total 3 at 8, record start at 14, address 0x100 at 18, size 3 at 22, data at 26 and the
    // closing byte 3 at 29.
    const std::string head("\x7FQLX\0\0\0\0\0\0\0\x03\0\0"
                           "\x01\x01\0\0\0\0\x01\0\0\0\0\x03\xA1\xB2\xC3\x03",
                           30);
    ASSERT_EQ(image.size(), 4u + 4 + 4 + 2 + 12 + 3 + 1 + 4);
    EXPECT_EQ(image.substr(0, 30), head);
    // The checksum is the 32-bit negative of the byte sum before it: these 30 bytes add up to 918
    // (0x396), so 0xFFFFFC6A is stored and the sum wraps to 0.
    EXPECT_EQ(ByteSum(head) + Be32(image, 30), 0u);
    EXPECT_TRUE(target_.driverCalls.empty());
}

TEST_F(ConvertFileTest, RecordsAreSortedByAddressWithZeroFill) {
    ElfTestFile elf;
    // Given out of address order, with an empty segment at 0x3000 that gets no record.
    elf.segments = {{6, 0x2000, 4, {5}}, {5, 0x1000, 2, {1, 2}}, {6, 0x3000, 0, {}}};
    std::string image;
    ASSERT_EQ(Convert(elf.Build(), image), 0);
    // The total counts the zero fill: 2 + 4 bytes, although the file holds only 3.
    EXPECT_EQ(Be32(image, 8), 6u);
    EXPECT_EQ(Be32(image, 18), 0x1000u);
    EXPECT_EQ(image.substr(26, 2), std::string("\x01\x02", 2));
    EXPECT_EQ(Be32(image, 32), 0x2000u);
    EXPECT_EQ(Be32(image, 36), 4u);
    EXPECT_EQ(image.substr(40, 5), std::string("\x05\0\0\0\x03", 5));
    // 14 bytes of head, 12 + 2 and 12 + 4 for the two records, 1 closing byte and 4 of checksum.
    EXPECT_EQ(image.size(), 49u);
    EXPECT_EQ(ByteSum(image.substr(0, 45)) + Be32(image, 45), 0u);
}

// Segments that each fit the image limit but exceed it together are refused by the loader and
// the converter alike: seventy of them would make the converter hold more than 4 GiB and wrap
// the image's 32-bit total.
TEST_F(ConvertFileTest, SegmentsBeyondTheImageLimitTogetherAreRefused) {
    ElfTestFile elf;
    const std::uint32_t half = ElfFileImage::kMaxImageSize / 2;
    // Each segment has one byte in the file and the rest as zero fill, so the input stays small.
    // The two halves together are still accepted.
    elf.segments = {{6, 0x1000000, half, {1}}, {6, 0x8000000, half, {2}}};
    EXPECT_EQ(Load(elf.Build(), 1), 0);  // read only: the fake target keeps written bytes one by one
    // One more byte is enough to exceed the limit.
    elf.segments.push_back({6, 0x10000000, 1, {3}});
    std::string image;
    EXPECT_EQ(Convert(elf.Build(), image), -1);
    EXPECT_EQ(target_.log.back(), "3 ELF/DWARF Error: Unknown");
    EXPECT_EQ(Load(elf.Build(), 1), -1);
}

TEST_F(ConvertFileTest, MalformedAndForeignInputIsRefused) {
    std::string image;
    ElfTestFile elf = TwoSegments();
    elf.elfClass = 2;
    EXPECT_EQ(Convert(elf.Build(), image), -1);
    EXPECT_EQ(target_.log, std::vector<std::string>{"3 ELF/DWARF Error: Unknown"});
    // 60 bytes hold the 52-byte file header and only 8 bytes of the first program header.
    EXPECT_EQ(Convert(TwoSegments().Build().substr(0, 60), image), -1);
    EXPECT_EQ(target_.log.back(), "3 ELF/DWARF Error: Premature end of file");
    EXPECT_TRUE(image.empty());
    // This is a complete Intel HEX end record, yet the ELF converter refuses it.
    EXPECT_EQ(Convert(":00000001FF\n", image), -1);
}

}  // namespace
