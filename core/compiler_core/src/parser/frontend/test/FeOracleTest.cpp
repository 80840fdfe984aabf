// Token-for-token agreement with gcc's preprocessor (the oracle), spacing aside, on the
// fixtures in corpus/: the C standard's replacement examples, cases derived from gcc's
// preprocessor tests and real headers. gcc runs with the dialect and predefined macros of
// this front end: C90 with "//" comments, trigraphs, no predefined macros but __STDC__,
// unsigned plain char.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/compiler_core/src/parser/frontend/FeDiagnosticRecorder.h"
#include "core/compiler_core/src/parser/frontend/test/FeTokenText.h"
#include "core/compiler_core/src/parser/frontend/FePreprocessor.h"

namespace fe {
namespace {

// FE_TEST_DIR is a string literal macro that the build has to define.
const std::string kCorpus = std::string(FE_TEST_DIR) + "/corpus/";

// Answers what the command wrote to standard output. `status` receives the raw result of pclose,
// which is 0 only if the command ended with exit code 0, or -1 if no pipe could be opened.
std::string Shell(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return output;
    }
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), n);
    status = ::pclose(pipe);
    return output;
}

bool HaveGcc() {
    int status = 0;
    Shell("gcc --version >/dev/null 2>&1", status);
    return status == 0;
}

// One fixture with the folders and macros that both preprocessors receive. A define is written as
// after -D: "NAME=value", or the bare name.
struct Case {
    const char* file;
    std::vector<std::string> includes;
    std::vector<std::string> defines;
};

std::string Ours(const Case& c, std::string& diagnostics) {
    Configuration config;
    config.extendedLanguage = true;
    config.includeDirectories = c.includes;
    config.defines = c.defines;
    FeDiagnosticRecorder recorder;
    Preprocessor preprocessor(config, recorder);
    // The recorder must exist before the preprocessor that reports to it, while its describer
    // needs the preprocessor's sources. So the describer is set afterwards, and the text is taken
    // while both are alive.
    recorder.SetDescriber([&](std::uint32_t s) { return preprocessor.Sources().Describe(s); });
    std::ostringstream out;
    if (preprocessor.StartFile(kCorpus + c.file)) preprocessor.Write(out, false);
    diagnostics = recorder.Text();
    return out.str();
}

std::string Gcc(const Case& c, int& status) {
    // With -P gcc writes no line markers, which would otherwise count as tokens. With -nostdinc it
    // searches only the folders of the case, as this front end does.
    std::string command = "gcc -E -P -std=gnu89 -undef -ffreestanding -trigraphs -funsigned-char -nostdinc";
    for (const std::string& folder : c.includes) command += " -I'" + folder + "'";
    for (const std::string& define : c.defines) command += " '-D" + define + "'";
    command += " '" + kCorpus + c.file + "' 2>/dev/null";
    return Shell(command, status);
}

void ExpectAgreement(const Case& c) {
    int status = 0;
    const std::string expected = Gcc(c, status);
    // A failed assertion leaves only this function, so the loop over the corpus goes on with the
    // next fixture.
    ASSERT_EQ(status, 0) << c.file << ": gcc refused the fixture";
    std::string diagnostics;
    const std::string actual = Ours(c, diagnostics);
    EXPECT_EQ(diagnostics, "") << c.file;
    const std::vector<std::string> want = fe_test::Tokens(expected);
    const std::vector<std::string> got = fe_test::Tokens(actual);
    // Two empty token lists would agree, so a fixture has to yield at least one token.
    ASSERT_FALSE(want.empty()) << c.file;
    // Compares the common length and stops at the first difference, since later ones mostly follow
    // from it. The check of the sizes afterwards catches an output that is merely the beginning of
    // the other.
    for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
        ASSERT_EQ(got[i], want[i]) << c.file << ": token " << i << "\n--- ours:\n" << actual << "\n--- gcc:\n" << expected;
    }
    EXPECT_EQ(got.size(), want.size()) << c.file << "\n--- ours:\n" << actual << "\n--- gcc:\n" << expected;
}

TEST(FeOracle, AgreesWithGccOnTheCorpus) {
    if (!HaveGcc()) GTEST_SKIP() << "gcc is not installed";
    const std::string inc = kCorpus + "inc";
    const Case cases[] = {
        {"std_examples.c", {}, {}},
        {"paste_stringify.c", {}, {}},
        {"args_nesting.c", {}, {}},
        {"conditionals.c", {}, {}},
        {"lexical.c", {}, {}},
        {"includes.c", {inc}, {}},
        {"derived.c", {inc}, {"__TCXSAM8__=1", "__CHAR_BITS__=8", "EMPTY_DEF="}},
    };
    for (const Case& c : cases) ExpectAgreement(c);
}

TEST(FeOracle, AgreesWithGccOnRealHeaders) {
    if (!HaveGcc()) GTEST_SKIP() << "gcc is not installed";
    int status = 0;
    // The printed path ends with a newline, which has to go before a file name is appended.
    std::string gccInclude = Shell("gcc -print-file-name=include", status);
    while (!gccInclude.empty() && std::isspace(static_cast<unsigned char>(gccInclude.back()))) gccInclude.pop_back();
    if (!std::filesystem::exists(gccInclude + "/stddef.h") || !std::filesystem::exists("/usr/include/zlib.h")) {
        GTEST_SKIP() << "the compiler's headers or zlib.h are missing";
    }
    // Since gcc runs with -nostdinc, its own header folder and /usr/include have to be named; both
    // preprocessors then search them in the same order.
    ExpectAgreement({"real_headers.c", {gccInclude, "/usr/include"}, {"Z_SOLO"}});
}

}  // namespace
}  // namespace fe
