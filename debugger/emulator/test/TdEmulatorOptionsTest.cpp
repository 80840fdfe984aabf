/*
 * Feeds argument lists to TdEmulatorOptions and compares the fields that the parse leaves behind.
 * A helper covers the lists that must be accepted, while an unknown core type is parsed directly
 * to see its error text. The second test catches the warnings about bad filler values through the
 * log function.
 */
#include "debugger/emulator/TdEmulatorOptions.h"

#include <gtest/gtest.h>
#include <vector>

#include "debugger/driverlib/DbuMessages.h"

namespace {

// An empty error text means success. The list starts with the first option, as no program name
// goes before it.
TdEmulatorOptions Parse(std::vector<const char*> argv) {
    TdEmulatorOptions o;
    EXPECT_EQ(o.Parse(static_cast<std::int32_t>(argv.size()), argv.data()), "");
    return o;
}

TEST(TdEmulatorOptions, OptionsOfTheDriverAndTheirValues) {
    EXPECT_EQ(Parse({"-spCOM3"}).portSetup, "COM3");
    EXPECT_EQ(Parse({"-sp"}).portSetup, "");
    EXPECT_EQ(Parse({"-spCOM1:9600", "-spCOM2"}).portSetup, "COM2") << "the later one holds";
    EXPECT_EQ(Parse({"-sl", "comm.log"}).logName, "comm.log");
    const TdEmulatorOptions flags = Parse({"--suppress_download", "--verify_download", "--flash_debugging", "-B"});
    EXPECT_TRUE(flags.suppressDownload && flags.verifyDownload && flags.flashDebugging && flags.batch);
    EXPECT_EQ(Parse({"-ex", "-ei"}).clockSource, 4);
    EXPECT_EQ(Parse({"-ei", "-ex"}).clockSource, 6);
    EXPECT_EQ(Parse({"-ea"}).clockSource, 0);
    EXPECT_EQ(Parse({"-et", "20"}).clockCount, 20);
    EXPECT_EQ(Parse({"--core", "SAM8"}).ResetVariant(), 0);
    EXPECT_EQ(Parse({"--core", "sam8xrcri"}).ResetVariant(), 1);
    EXPECT_EQ(Parse({}).ResetVariant(), 1) << "sam8xrc unless told";
    TdEmulatorOptions bad;
    const char* unknown[] = {"--core", "z80"};
    EXPECT_EQ(bad.Parse(2, unknown), "Option: '--core type', unknown type");
}

TEST(TdEmulatorOptions, AFillerThatIsNoHexadecimalByteWarnsAndKeepsFF) {
    std::vector<std::string> warnings;
    // Static, so that the lambda can reach it without capturing anything.
    static std::vector<std::string>* seen = nullptr;
    seen = &warnings;
    DbuSetLogFunction([](std::uint32_t severity, const char* text) {
        if (severity == 2) seen->push_back(text);
    });
    const TdEmulatorOptions good = Parse({"-ef", "A5"});
    EXPECT_EQ(good.filler, 0xA5);
    EXPECT_TRUE(good.fillerDefined);
    EXPECT_TRUE(warnings.empty());
    // 1FF is hexadecimal but exceeds a byte, so it is refused like the other two.
    for (const char* value : {"1FF", "xyz", "-1"}) {
        const TdEmulatorOptions o = Parse({"-ef", value});
        EXPECT_EQ(o.filler, 0xFF) << value;
        EXPECT_FALSE(o.fillerDefined) << value;
    }
    EXPECT_EQ(warnings, std::vector<std::string>(3, "Warning: Illegal hexadecimal value for -ef option. The value 0xFF will be used."));
    // Taken out before warnings goes out of scope, since the lambda writes to it through a
    // pointer.
    DbuSetLogFunction(nullptr);
}

}  // namespace
