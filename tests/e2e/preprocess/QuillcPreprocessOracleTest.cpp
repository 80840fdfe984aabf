// The installed quillc preprocessing (--preprocess=n) against gcc's preprocessor on the front
// end's corpus, token for token, and the preprocessor's diagnostics as quillc prints them.
// gcc runs with this compiler's dialect: C90 with "//" comments under -e, trigraphs, no
// predefined macros of its own, unsigned plain char; the corpus uses no name that quillc
// predefines except with quillc's own values, which gcc gets as options.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/compiler_core/src/parser/frontend/test/FeTokenText.h"

namespace {

const std::string kCorpus = std::string(ZT_SOURCE_DIR) + "/core/compiler_core/src/parser/frontend/test/corpus/";

// The installed quillc, without the environment variables that would add options.
std::string Quillc() {
    const char* dist = std::getenv("ZT_DIST_DIR");
    return "env -u C_INCLUDE -u ZEDOZE8 '" + std::string(dist != nullptr ? dist : ZT_DIST_DIR) + "/sam8/bin/quillc'";
}

struct Output {
    int status = -1;
    std::string text;
};

// Runs a shell command; its standard error joins standard output when asked, else is dropped.
Output Shell(const std::string& command, bool withErrors = false) {
    Output result;
    FILE* pipe = ::popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) result.text.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class Folder {
public:
    Folder() {
        char name[] = "/tmp/quillc-pp-e2e-XXXXXX";
        path_ = ::mkdtemp(name);
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    std::string Path(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string path_;
};

TEST(QuillcPreprocessOracle, AgreesWithGccOnTheCorpus) {
    if (Shell("gcc --version").status != 0) GTEST_SKIP() << "gcc is not installed";
    struct Case {
        const char* file;
        const char* options;
    };
    const Case cases[] = {
        {"std_examples.c", ""},
        {"paste_stringify.c", ""},
        {"args_nesting.c", ""},
        {"conditionals.c", ""},
        {"lexical.c", ""},
        {"includes.c", " -I'%inc'"},
        {"derived.c", " -I'%inc' -DEMPTY_DEF= -D__TCXSAM8__=1 -D__CHAR_BITS__=8"},
    };
    for (const Case& c : cases) {
        std::string options = c.options;
        const auto inc = options.find("%inc");
        if (inc != std::string::npos) options.replace(inc, 4, kCorpus + "inc");
        Folder folder;
        const std::string source = "'" + kCorpus + c.file + "'";
        // A predefined macro given again with the same value changes nothing.
        const Output run = Shell(Quillc() + " -e --preprocess=n '" + folder.Path("out.i") + "'" + options + " " + source);
        ASSERT_EQ(run.status, 0) << c.file << "\n" << run.text;
        const Output gcc = Shell("gcc -E -P -std=gnu89 -undef -ffreestanding -trigraphs -funsigned-char -nostdinc" +
                                 options + " " + source);
        ASSERT_EQ(gcc.status, 0) << c.file << "\n" << gcc.text;
        const std::string actual = folder.Read("out.i");
        EXPECT_EQ(fe_test::Tokens(actual), fe_test::Tokens(gcc.text)) << c.file << "\n--- quillc:\n" << actual
                                                                      << "\n--- gcc:\n" << gcc.text;
    }
}

TEST(QuillcPreprocessOracle, ReportsThePreprocessorsDiagnostics) {
    struct Case {
        const char* source;
        const char* expected;  // the place and tag quillc prints, then the text
        int status;
    };
    const Case cases[] = {
        {"int a;\n/* open\n", "\"m.c\",2  Error[Pe030]: comment unclosed at end of file", 2},
        {"\n#pragma once\n#nonsense\n", "\"m.c\",3  Error[Pe031]: unrecognized preprocessing directive \"nonsense\"", 2},
        {"#error stop here\n", "\"m.c\",1  Error[Pe032]: #error directive: stop here", 2},
        {"#include \"absent.h\"\n", "\"m.c\",1  Fatal error[Pe005]: could not open source file \"absent.h\"", 2},
        {"#define F(a, b) a\nF(1)\n", "\"m.c\",2  Error[Pe033]: too few arguments in invocation of macro \"F\"", 2},
        {"#define F(a) a\nF(1, 2)\n", "\"m.c\",2  Error[Pe034]: too many arguments in invocation of macro \"F\"", 2},
        {"#if 1\nx\n", "\"m.c\",1  Error[Pe035]: #if without a matching #endif", 2},
        {"#endif\n", "\"m.c\",1  Error[Pe036]: #endif without #if", 2},
        {"#define X 1\n#define X 2\n", "\"m.c\",2  Warning[Pe041]: incompatible redefinition of macro \"X\"", 0},
    };
    for (const Case& c : cases) {
        Folder folder;
        folder.Write("m.c", c.source);
        const Output run = Shell("cd '" + folder.Path("") + "' && " + Quillc() + " --preprocess=n m.i m.c", true);
        EXPECT_EQ(run.status, c.status) << c.source << "\n" << run.text;
        EXPECT_NE(run.text.find(c.expected), std::string::npos) << c.source << "\n" << run.text;
    }
}

}  // namespace
