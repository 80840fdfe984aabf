// Debugging information that is wrong in every way the reader can meet: hand-made sections for
// the specific refusals, and systematically damaged gcc output for the rule that bad input ends
// in an orderly error, never in a crash or a hang.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "debugger/kernel/elf/ElfRead.h"
#include "debugger/kernel/dwarf/PaSymbolDwarf.h"
#include "debugger/kernel/dwarf/test/DwarfTestSupport.h"
#include "debugger/kernel/internalerror/DuInternalError.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

using namespace dbginfo;

namespace {

using Bytes = std::vector<std::uint8_t>;

void Uleb(Bytes& out, std::uint64_t value) {
    do {
        std::uint8_t byte = value & 0x7f;
        value >>= 7;
        out.push_back(value ? byte | 0x80 : byte);
    } while (value);
}

void U16(Bytes& out, std::uint32_t value) {
    out.push_back(value & 0xff);
    out.push_back(value >> 8 & 0xff);
}

void U32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(value >> (8 * i) & 0xff);
}

void Text(Bytes& out, const char* text) {
    for (; *text; ++text) out.push_back(static_cast<std::uint8_t>(*text));
    out.push_back(0);
}

// A little-endian file image holding .debug_abbrev followed by .debug_info.
struct Image {
    Bytes abbrev;
    Bytes info;

    // Appends a unit of `version` whose entries are `body`.
    void Unit(const Bytes& body, std::uint16_t version = 2, std::uint8_t addressSize = 4) {
        Bytes unit;
        U16(unit, version);
        U32(unit, 0);
        unit.push_back(addressSize);
        unit.insert(unit.end(), body.begin(), body.end());
        U32(info, static_cast<std::uint32_t>(unit.size()));
        info.insert(info.end(), unit.begin(), unit.end());
    }

    std::unique_ptr<ElfDebugInfoReader> Read() {
        file = abbrev;
        file.insert(file.end(), info.begin(), info.end());
        ElfDebugInfoReader::Sections sections;
        sections.abbrev = {0, static_cast<std::uint32_t>(abbrev.size())};
        sections.info = {abbrev.size(), static_cast<std::uint32_t>(info.size())};
        return std::make_unique<ElfDebugInfoReader>(file.data(), file.size(), "test.elf", true, sections,
                                                    OgCfiNamesPtr(), &translation, TestMemory(), nullptr);
    }

    std::string Error() {
        try {
            Read();
        } catch (const ElfRead::FormatError& error) {
            return error.Message();
        }
        return "no error";
    }

    Bytes file;
    TestTranslation translation;
};

// Abbreviation 1: a compile unit with a name (string) and children; 2: a structure type with a
// name and a byte size of the given form, no children.
Image UnitImage(std::uint32_t sizeForm = 0x0b) {
    Image image;
    for (std::uint32_t v : {1u, 0x11u, 1u, 0x03u, 0x08u, 0u, 0u}) image.abbrev.push_back(static_cast<std::uint8_t>(v));
    image.abbrev.insert(image.abbrev.end(), {2, 0x13, 0, 0x03, 0x08, 0x0b});
    Uleb(image.abbrev, sizeForm);
    image.abbrev.insert(image.abbrev.end(), {0, 0, 0});
    return image;
}

TEST(DwarfMalformedInput, RefusalsName) {
    struct Case {
        const char* what;
        std::function<void(Image&)> build;
        const char* message;
    };
    const Case cases[] = {
        {"version 4",
         [](Image& i) {
             Bytes b{1};
             Text(b, "a.c");
             b.push_back(0);
             i.Unit(b, 4);
         },
         "Unsupported .debug_info format version:4"},
        {"undefined code",
         [](Image& i) {
             Bytes b{3};
             i.Unit(b);
         },
         "Undefined .debug_info abbreviation code: 3"},
        {"entry past its unit",
         [](Image& i) {
             Bytes b{1};
             Text(b, "a.c");
             i.Unit(b);
         },
         "Unexpected end of data"},
        {"unknown form",
         [](Image& i) {
             i.abbrev = {1, 0x11, 0, 0x03, 0x16, 0, 0, 0};
             Bytes b{1, 0x17};
             i.Unit(b);
         },
         "Unknown DWARF encoding: 23"},
        {"oversized block",
         [](Image& i) {
             i.abbrev = {1, 0x11, 0, 0x03, 0x09, 0, 0, 0};
             Bytes b{1};
             Uleb(b, std::uint64_t{1} << 33);
             i.Unit(b);
         },
         "Maximum block size exceeded: 8589934592"},
        {"long ULEB",
         [](Image& i) {
             i.abbrev = {1, 0x11, 0, 0x03, 0x08, 0, 0, 0};
             Bytes b{0x80, 0x80, 0x80, 0x80, 0x10};
             i.Unit(b);
         },
         "ULEB field too big to fit in 32 bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image = UnitImage();
        c.build(image);
        EXPECT_EQ(image.Error(), c.message);
    }
}

TEST(DwarfMalformedInput, NestingIsBounded) {
    Image image;
    // Every entry has children and opens the next one.
    image.abbrev = {1, 0x11, 1, 0, 0, 2, 0x0b, 1, 0, 0, 0};
    Bytes body{1};
    body.insert(body.end(), 10000, 2);
    image.Unit(body);
    EXPECT_EQ(image.Error(), "Debugging entries nested too deeply");
}

TEST(DwarfMalformedInput, UnitsFoundPackedAndPadded) {
    for (bool padded : {false, true}) {
        SCOPED_TRACE(padded);
        Image image = UnitImage();
        for (const char* name : {"a.c", "bb.c"}) {
            Bytes body{1};
            Text(body, name);
            body.push_back(0);
            image.Unit(body);
            if (padded)
                while (image.info.size() % 4) image.info.push_back(0);
        }
        // One to three stray bytes at the end are ignored.
        image.info.insert(image.info.end(), {0, 0, 0});
        auto reader = image.Read();
        ASSERT_EQ(reader->ModuleCount(), 2u);
        EXPECT_EQ(reader->ModuleName(0), "a.c");
        EXPECT_EQ(reader->ModuleName(1), "bb.c");
    }
}

TEST(DwarfMalformedInput, OneByteConstantsKeepTheirValue) {
    // A structure of 200 bytes: gcc writes the size as one byte, 0xC8.
    Image image = UnitImage(0x0b);
    Bytes body{1};
    Text(body, "a.c");
    body.push_back(2);
    Text(body, "big");
    body.push_back(0xc8);
    body.push_back(0);
    image.Unit(body);
    auto reader = image.Read();
    ASSERT_EQ(reader->NamedTypes().size(), 1u);
    EXPECT_EQ(reader->NamedTypes()[0]->AsDataType()->Size(), 200u);
}

std::string CompiledProgram(const std::filesystem::path& dir) {
    const char* source =
        "struct s { int a; char b[3]; struct s *next; } v; enum e { A, B } w; typedef int T; T t;\n"
        "static int f(int x) { int y = x * 2; { int z = y; v.a = z; } return y; }\n"
        "void _start(void) { t = f(v.a) + w; for (;;); }\n";
    std::ofstream(dir / "m.c") << source;
    const std::string command =
        "gcc -m32 -gdwarf-2 -gstrict-dwarf -fno-asynchronous-unwind-tables -nostdlib -static -O1 " +
        (dir / "m.c").string() + " -o " + (dir / "m.elf").string() + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return (dir / "m.elf").string();
}

// Types that reach themselves without a named aggregate between (only malformed DWARF does):
// a pointer to itself, an anonymous structure whose member points back to it, typedefs of each
// other. The read ends, and so does every question asked of them.
TEST(DwarfMalformedInput, TypeLoopsEnd) {
    Image image;
    image.abbrev = {1, 0x11, 1, 0, 0,
                    2, 0x0f, 0, 0x49, 0x13, 0x0b, 0x0b, 0, 0,
                    3, 0x13, 1, 0x0b, 0x0b, 0, 0,
                    4, 0x0d, 0, 0x03, 0x08, 0x49, 0x13, 0, 0,
                    5, 0x16, 0, 0x03, 0x08, 0x49, 0x13, 0, 0,
                    0};
    Bytes body{1};
    auto ref = [&body](std::uint32_t offset) { U32(body, offset); };
    body.push_back(2);  // 12: a pointer to itself
    ref(12);
    body.push_back(4);
    body.insert(body.end(), {3, 4});  // 18: an anonymous structure
    body.insert(body.end(), {4, 'p', 0});  // 20: its member, a pointer to it
    ref(28);
    body.push_back(0);
    body.push_back(2);  // 28: that pointer
    ref(18);
    body.push_back(4);
    body.insert(body.end(), {5, 'a', 0});  // 34: typedef a of b
    ref(41);
    body.insert(body.end(), {5, 'b', 0});  // 41: typedef b of a
    ref(34);
    body.push_back(0);
    image.Unit(body);
    auto reader = image.Read();
    for (std::uint32_t key : {12u, 18u, 28u, 34u, 41u}) {
        SCOPED_TRACE(key);
        const PaType* type = reader->Types().Find(key).Type();
        ASSERT_NE(type, nullptr);
        for (std::uint32_t flags : {0u, 1u, 2u, 3u}) {
            std::ostringstream text;
            type->Print(text, flags);
            type->Declare("v", text, flags);
            EXPECT_FALSE(text.str().empty());
        }
        if (const PaDataType* data = type->AsDataType()) data->Size();
        type->Underlying();
        EXPECT_TRUE(type->Equals(*type));
    }
}

// Every damaged file is either read or refused with an error; nothing else may happen.
TEST(DwarfMalformedInput, DamagedGccOutputNeverCrashes) {
    const auto dir = std::filesystem::temp_directory_path() / ("dwarf_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = CompiledProgram(dir);
    if (path.empty()) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "gcc -m32 cannot build here (install gcc-multilib)";
    }
    std::ifstream in(path, std::ios::binary);
    const Bytes original{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove_all(dir);
    bool little = true;
    const ElfDebugInfoReader::Sections sections = DebugSections(ReadElfSections(original, little));
    TestTranslation translation;
    auto read = [&](const Bytes& file, const ElfDebugInfoReader::Sections& s) {
        RecordingStatements statements;
        try {
            ElfDebugInfoReader reader(file.data(), file.size(), "m.elf", little, s, OgCfiNamesPtr(), &translation,
                                      TestMemory(), &statements);
            return 0;
        } catch (const ElfRead::FormatError&) {
            return 1;
        } catch (const DuInternalErrorException&) {
            return 2;
        }
    };
    ASSERT_EQ(read(original, sections), 0);

    // Sections cut short at every length.
    int refused = 0;
    for (const ElfSectionRange ElfDebugInfoReader::Sections::*member :
         {&ElfDebugInfoReader::Sections::info, &ElfDebugInfoReader::Sections::abbrev,
          &ElfDebugInfoReader::Sections::line}) {
        for (std::uint32_t size = 0; size < (sections.*member).size; ++size) {
            ElfDebugInfoReader::Sections cut = sections;
            const_cast<ElfSectionRange&>(cut.*member).size = size;
            refused += read(original, cut) != 0;
        }
    }
    EXPECT_GT(refused, 0);

    // Bytes of the debugging sections damaged one at a time.
    std::mt19937 random(12345);
    const ElfSectionRange targets[] = {sections.info, sections.abbrev, sections.line, sections.loc, sections.str};
    for (int round = 0; round < 3000; ++round) {
        const ElfSectionRange& target = targets[round % 5];
        if (!target.Present()) continue;
        Bytes damaged = original;
        const std::uint64_t at = target.offset + random() % target.size;
        damaged[at] = static_cast<std::uint8_t>(round % 3 == 0 ? 0xff : round % 3 == 1 ? damaged[at] ^ 0x80 : random());
        read(damaged, sections);
    }
}

}  // namespace

namespace {

// Attribute values in unusual forms: each case declares one base type "int" whose name, size or
// encoding arrives in the given form, and checks what the type table got.
TEST(DwarfMalformedInput, AttributeFormsDecode) {
    struct Case {
        const char* what;
        Bytes pairs;  // (attribute, form) pairs of the base type
        Bytes value;  // the attribute values
        std::string text;
        std::uint64_t size;
    };
    const Case cases[] = {
        {"indirect udata size",
         {0x03, 0x08, 0x0b, 0x16, 0x3e, 0x0b},
         {'i', 'n', 't', 0, 0x0f, 0x84, 0x01, 5},
         "int",
         132},
        {"strp without .debug_str", {0x03, 0x0e, 0x0b, 0x0b, 0x3e, 0x0b}, {0, 0, 0, 0, 4, 5}, "", 4},
        {"block name", {0x03, 0x0a, 0x0b, 0x0b, 0x3e, 0x0b}, {3, 'i', 'n', 't', 2, 5}, "int", 2},
        {"size as a flag", {0x03, 0x08, 0x0b, 0x0c, 0x3e, 0x0b}, {'i', 0, 1, 5}, "i", 1},
        {"size as an address", {0x03, 0x08, 0x0b, 0x01, 0x3e, 0x0b}, {'i', 0, 9, 9, 9, 9, 5}, "i", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        image.abbrev = {1, 0x11, 1, 0, 0, 2, 0x24, 0};
        image.abbrev.insert(image.abbrev.end(), c.pairs.begin(), c.pairs.end());
        image.abbrev.insert(image.abbrev.end(), {0, 0, 0});
        Bytes body{1, 2};
        body.insert(body.end(), c.value.begin(), c.value.end());
        body.push_back(0);
        image.Unit(body);
        auto reader = image.Read();
        const PaType* type = reader->Types().Find(11 + 1).Type();
        ASSERT_NE(type, nullptr);
        std::ostringstream text;
        type->Print(text, 0);
        EXPECT_EQ(text.str(), c.text);
        EXPECT_EQ(type->AsDataType()->Size(), c.size);
    }
}

}  // namespace
