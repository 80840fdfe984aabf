// The kernel's conversion of a linked program into the flash loaders' simple code image: the
// image of the Tavro executable joinex links holds exactly the bytes of the Intel hex image
// joinex writes of the same program, and a damaged executable converts to nothing.
#include <cstdlib>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/flashloader/SimpleCodeFile.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/test/FakeTarget.h"
#include "debugger/kernel/readers/DuReaderTable.h"
#include "tests/e2e/ToolRun.h"

namespace {

// The fake target maps memory type 1 to this zone, so the program's code and constants both belong
// to it.
constexpr std::uint32_t kCodeZone = 1;

// Code in two segments, one of them split over two modules, and constants far from both.
constexpr const char* kMain = "        NAME    main\n"
                              "        PUBLIC  main\n"
                              "        EXTERN  helper\n"
                              "        ASEG\n"
                              "        ORG     0\n"
                              "        DW      main\n"
                              "        RSEG    CODE\n"
                              "main:   LD      R0,#0\n"
                              "loop:   CALL    helper\n"
                              "        LDC     R2,table\n"
                              "        JR      loop\n"
                              "        RSEG    CONST\n"
                              "table:  DB      1,2,3,0,0,4\n"
                              "        END     main\n";
// Assembled as a module of its own, so the call in main is resolved only by the linker, and its
// CODE part has to join main's.
constexpr const char* kHelper = "        NAME    helper\n"
                                "        PUBLIC  helper\n"
                                "        RSEG    CODE\n"
                                "helper: XOR     R0,#1\n"
                                "        RET\n"
                                "        END\n";

using ByteMap = std::map<std::uint32_t, std::uint8_t>;

// The data bytes of an Intel hex file by address (data, extended segment and extended linear
// address records), each line's checksum checked.
ByteMap ReadIntelHex(const std::string& text) {
    ByteMap bytes;
    // Holds until the next address record, so data records after a type 2 or 4 record are shifted
    // by it.
    std::uint32_t base = 0;
    std::size_t at = 0;
    while ((at = text.find(':', at)) != std::string::npos) {
        // Reads the i-th byte of the current line, two hex digits after the colon: byte 0 is the
        // count, 1 and 2 the offset, 3 the type, and data starts at 4.
        auto byte = [&](std::size_t i) {
            return static_cast<std::uint8_t>(std::stoul(text.substr(at + 1 + 2 * i, 2), nullptr, 16));
        };
        const std::size_t count = byte(0);
        std::uint8_t sum = 0;
        // Five bytes surround the data: count, two of offset, type and checksum. Their sum with
        // the data must be 0 modulo 256, as in ":00000001FF", where 1 + 0xFF is 0x100.
        for (std::size_t i = 0; i < count + 5; ++i) sum = static_cast<std::uint8_t>(sum + byte(i));
        EXPECT_EQ(sum, 0) << "checksum of the line at " << at;
        const std::uint32_t offset = static_cast<std::uint32_t>(byte(1) << 8 | byte(2));
        switch (byte(3)) {
        case 0:
            for (std::size_t i = 0; i < count; ++i) bytes[base + offset + static_cast<std::uint32_t>(i)] = byte(4 + i);
            break;
        // A segment value counts in units of 16 bytes, so 0x1000 gives base 0x10000; the linear
        // form below supplies the upper 16 bits, so 1 gives the same base.
        case 2: base = static_cast<std::uint32_t>(byte(4) << 8 | byte(5)) << 4; break;
        case 4: base = static_cast<std::uint32_t>(byte(4) << 8 | byte(5)) << 16; break;
        default: break;
        }
        // The colon and the ten digits of the five fixed bytes make 11 characters, plus two for
        // each data byte.
        at += 11 + 2 * count;
    }
    return bytes;
}

struct DuConvertFile : ::testing::Test {
    void SetUp() override {
        target.AddZone({kCodeZone, "CODE", 0, 0xFFFF, 8, true});
        target.memoryTypeZone = {{1, kCodeZone}};
        previousHandler = GeSetInternalErrorHandler([](const char*) {});
        // Setting null serves to fetch the hooks in force, which the setters return. It has to
        // happen before DuInstallReaderTable, which discards them.
        previousFactory = DuSetReaderFactory(nullptr);
        previousConverter = DuSetFileConverter(nullptr);
        DuInstallReaderTable();
        InitDebugInfo();

        box.Write("main.msa", kMain);
        box.Write("helper.msa", kHelper);
        // Places CODE from 0x1000 and CONST from 0x4000, the record addresses the first test
        // expects; the vector at 0 comes from the ORG in main.
        box.Write("lnk.xcl", "-Z(CODE)CODE=1000-1FFF\n-Z(CONST)CONST=4000-4FFF\n");
        for (const char* name : {"main", "helper"}) {
            const e2e::RunResult r = Tool("quilla", {std::string(name) + ".msa", "-r"});
            // A failed ASSERT here makes GoogleTest skip the test body, though TearDown still
            // runs, so the hooks are restored in that case too.
            ASSERT_EQ(r.code, 0) << r.out;
        }
        // Links the same objects with the same command file twice, changing only the output
        // format, so a difference in bytes cannot come from the program itself.
        for (std::vector<std::string> output : {std::vector<std::string>{"-rt", "-o", "app.d18"},
                                                std::vector<std::string>{"-Fintel-extended", "-o", "app.hex"}}) {
            std::vector<std::string> args = {"main.r18", "helper.r18", "-f", "lnk.xcl"};
            args.insert(args.end(), output.begin(), output.end());
            const e2e::RunResult r = Tool("joinex", args);
            ASSERT_EQ(r.code, 0) << r.out;
        }
    }
    void TearDown() override {
        // Frees the debug information while the installed hooks are still in place, then undoes
        // the replacements from SetUp.
        FreeDebugInfo();
        DuSetReaderFactory(previousFactory);
        DuSetFileConverter(previousConverter);
        GeSetInternalErrorHandler(previousHandler);
    }
    e2e::RunResult Tool(const std::string& name, const std::vector<std::string>& args) const {
        std::vector<std::string> argv{e2e::ToolPath(name)};
        argv.insert(argv.end(), args.begin(), args.end());
        // Running in the box directory lets the arguments use bare file names.
        return e2e::Run({.argv = argv, .dir = box.Dir()});
    }
    // The image read back by the flash loaders' reader.
    std::int16_t ReadImage(const std::string& name, SimpleCodeFile& file) const { return file.Read(box.Path(name)); }

    e2e::Folder box{"convert-sim"};
    FakeTarget target;
    GeInternalErrorHandler previousHandler = nullptr;
    DuReaderFactory previousFactory = nullptr;
    DuFileConverter previousConverter = nullptr;
};

TEST_F(DuConvertFile, TavroImageHoldsTheBytesOfTheHexImage) {
    ASSERT_EQ(ConvertFile(box.Path("app.d18"), box.Path("app.sim"), 0), 0) << ::testing::PrintToString(target.log);
    EXPECT_TRUE(target.driverCalls.empty());  // a conversion downloads nothing

    std::vector<std::string> errors;
    // The callback keeps the reader's messages so that a failed read can show them.
    SimpleCodeFile image([&](std::uint32_t, const std::string& text) { errors.push_back(text); });
    ASSERT_EQ(ReadImage("app.sim", image), 0) << ::testing::PrintToString(errors);
    ByteMap converted;
    for (const SimpleCodeRecord& record : image.Records()) {
        EXPECT_EQ(record.segmentType, 1);
        for (std::size_t i = 0; i < record.data.size(); ++i) {
            // emplace refuses an address that is already present, so overlapping records are
            // caught; assignment with [] would silently overwrite the byte.
            const bool fresh = converted.emplace(record.address + static_cast<std::uint32_t>(i), record.data[i]).second;
            EXPECT_TRUE(fresh) << "address " << record.address + i << " in two records";
        }
    }
    const ByteMap hex = ReadIntelHex(box.Read("app.hex"));
    // Two empty maps would compare equal, so the reference must hold data before the comparison
    // means anything.
    ASSERT_FALSE(hex.empty());
    EXPECT_EQ(converted, hex);
    // The vector, the code of both modules (one run) and the constants: contiguous bytes are
    // one record.
    ASSERT_EQ(image.Records().size(), 3u);
    EXPECT_EQ(image.Records()[0].address, 0u);
    EXPECT_EQ(image.Records()[1].address, 0x1000u);
    EXPECT_EQ(image.Records()[2].address, 0x4000u);
    EXPECT_EQ(image.Records()[2].data, (std::vector<std::uint8_t>{1, 2, 3, 0, 0, 4}));
}

TEST_F(DuConvertFile, DamagedTavroFileConvertsToNothing) {
    const std::string good = box.Read("app.d18");
    // A recognisable old output shows whether a failed conversion touches the file.
    box.Write("app.sim", "old image");
    // The third case keeps the first byte, which selects the converter, and fills the rest with
    // 0xFF, so the damage is met inside the Tavro conversion and not at the dispatch.
    const std::string cases[] = {
        good.substr(0, good.size() / 2),                                   // cut short
        good.substr(0, good.size() - 3) + std::string("\x01\x02\x03", 3),  // the last check word wrong
        std::string(1, good[0]) + std::string(good.size() - 1, '\xFF'),
    };
    for (const std::string& damaged : cases) {
        box.Write("bad.d18", damaged);
        // Cleared for each case, so the comparison below demands exactly one message per failed
        // conversion.
        target.log.clear();
        EXPECT_EQ(ConvertFile(box.Path("bad.d18"), box.Path("app.sim"), 0), -1);
        EXPECT_EQ(target.log, std::vector<std::string>{"3 File conversion error: The file " + box.Path("bad.d18") +
                                                       " is corrupt."});
        EXPECT_EQ(box.Read("app.sim"), "old image");
    }
    // The output is never the input.
    EXPECT_NE(ConvertFile(box.Path("app.d18"), box.Path("app.d18"), 0), 0);
    // The refusal has to come before the output is opened for writing, or the executable would
    // lose its content.
    EXPECT_EQ(box.Read("app.d18"), good);
}

}  // namespace
