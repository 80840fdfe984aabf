/*
 * Runs the built assembler on small source fixtures and compares its exit status, messages and
 * object bytes with literal expectations. Assemble gives each fixture a fresh directory, runs
 * quilla there through the shell and collects the three results in an Assembly. CfiMessages then
 * cuts the console text down to the CFI errors, so other output cannot disturb the comparisons.
 * The test class skips its tests when the executable has not been built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ToolUtil/tavroformat/TvPut.h"
#include "ToolUtil/tavroformat/test/TvTestSupport.h"

// The CFI directives through the assembler: fixtures are assembled by the built quilla and its
// messages and object bytes are checked.
namespace {

namespace fs = std::filesystem;

struct Assembly {
    int status = -1;
    std::string output;
    std::vector<std::uint8_t> object;
};

// The environment variable wins over the path compiled in under the same name, so another build
// can be tested without recompiling.
fs::path Quilla() {
    const char* dist = std::getenv("ZT_DIST_DIR");
    return fs::path(dist ? dist : ZT_DIST_DIR) / "sam8" / "bin" / "quilla";
}

Assembly Assemble(const std::string& fixture) {
    const fs::path dir = fs::path(ZT_TEST_BINARY_DIR) / ("cfi-" + fixture);
    // An object or out.txt left by an earlier run could otherwise pass for this run's result, and
    // copy_file would fail on the existing source.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path source = dir / (fixture + ".s");
    fs::copy_file(fs::path(ZT_SOURCE_DIR) / "assembler/cfi/test/fixtures" / (fixture + ".s"), source);
    // Changing into the directory lets the assembler be given the bare file name, which is why the
    // expected messages say "errors.s" without a path.
    const std::string command = "cd '" + dir.string() + "' && '" + Quilla().string() + "' " + fixture + ".s > out.txt 2>&1";
    Assembly run;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, so the exit code must be unpacked from it. A shell that
    // did not exit normally gives -1, which no test expects.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream out(dir / "out.txt");
    run.output.assign(std::istreambuf_iterator<char>(out), {});
    // If no object was written, the stream fails to open and the vector stays empty.
    std::ifstream object(dir / (fixture + ".r18"), std::ios::binary);
    run.object.assign(std::istreambuf_iterator<char>(object), {});
    return run;
}

std::vector<std::string> CfiMessages(const std::string& output) {
    std::vector<std::string> messages;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // The searched text is 12 characters long, hence the 12 below. The place up to the first
        // blank is joined to the message, so a line starting with "errors.s",2 and holding
        // Error[103]: X becomes "errors.s",2 X.
        const auto at = line.find("Error[103]: ");
        if (at != std::string::npos)
            messages.push_back(line.substr(0, line.find(' ')) + " " + line.substr(at + 12));
    }
    return messages;
}

class ACfiEngine : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(Quilla()))
            GTEST_SKIP() << "quilla is not built";
    }
};

TEST_F(ACfiEngine, MessagesOfTheDirectives) {
    const Assembly run = Assemble("errors");
    EXPECT_EQ(run.status, 2) << run.output;
    const std::vector<std::string> expected = {
        "\"errors.s\",2 CFI directive error, 'Expected a directive'",
        "\"errors.s\",3 CFI directive error, 'Expected a block definition'",
        "\"errors.s\",7 CFI directive error, 'Wrong name used to close this name block'",
        "\"errors.s\",12 CFI directive error, 'Return address resource not set'",
        "\"errors.s\",17 CFI directive error, 'Function must be set prior to any data directives'",
        "\"errors.s\",18 CFI directive error, 'Function already set for this data-block'",
        "\"errors.s\",20 CFI directive error, 'Syntax error'",
        "\"errors.s\",21 CFI directive error, 'Data block b not closed (ENDBLOCK missing) at the end of the module'",
    };
    // Comparing whole vectors also checks the order of the messages and that there are no extra
    // ones.
    EXPECT_EQ(CfiMessages(run.output), expected) << run.output;
}

// A block still open when the source ends is an error, not silently dropped.
TEST_F(ACfiEngine, BlockOpenAtTheEndOfTheSource) {
    const Assembly run = Assemble("unclosed");
    EXPECT_EQ(run.status, 2) << run.output;
    const std::vector<std::string> messages = CfiMessages(run.output);
    ASSERT_EQ(messages.size(), 1u) << run.output;
    EXPECT_NE(messages[0].find("CFI directive error, 'Names block n not closed (ENDNAMES missing) at the end of the source'"),
              std::string::npos)
        << messages[0];
}

// The names, common and block records of a hand-written function, in the object module right
// after the code of its BLOCK line.
TEST_F(ACfiEngine, CallFrameRecordsOfAFunction) {
    const Assembly run = Assemble("function");
    ASSERT_EQ(run.status, 0) << run.output;
    const TvBuffer records = Bytes({
        0xD4, 0x1B, 0x05, 0x00, 0x01, 0x00, 0x08, 0x01, 0x00, 0x02, 0x02, 0x04, 0xC0, 0x00,
        0x02, 'R', '0', 0x02, 'R', '1', 0x02, 'S', 'P', 0x10, 0x02, 'P', 'C', 0x10, 0x00,
        0xD4, 0x19, 0x02, 0x00, 0x01, 0x08, 'N', 'o', 'r', 'v', 'i', 'k', ' ', '2', 0x01, 0x01, 0x03, 0x01,
        0x00, 0x00, 0x0C, 0x02, 0x02, 0x08, 0x00, 0x83, 0x02,
        // block of 8 bytes for function 0 (written as 1)
        0xD4, 0x11, 0x03, 0x00, 0x08, 0x01, 0x42, 0x0E, 0x03, 0x80, 0x03, 0x44, 0x24, 0x01, 0x04, 0x91, 0x7C,
        0x94, 0x02,
    });
    // The records are sought as one unbroken run: a byte between them fails the test, while their
    // offset in the object is free.
    const auto found = std::search(run.object.begin(), run.object.end(), records.begin(), records.end());
    ASSERT_NE(found, run.object.end()) << Hex(run.object);
    // They follow the BLOCK line: the block's first code byte (NOP, tag 54) comes right after them.
    const auto after = found + static_cast<long>(records.size());
    ASSERT_GE(run.object.end() - after, 2);
    EXPECT_EQ(Hex(TvBuffer(after, after + 2)), Hex(Bytes({0x36, 0xFF})));
}

}  // namespace
