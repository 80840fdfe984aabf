// The option list that quillc prints when it is started without any word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "QuillcRun.h"

namespace {

// The option names of the listing, in listing order: every line that starts with a dash gives
// its first word, cut at "=" or at the parameter syntax. An option with both forms shows the
// letter form on the line after the long name, which stands alone; that line adds no entry.
std::vector<std::string> OptionNames(const std::string& listing) {
    std::vector<std::string> names;
    bool longNameAlone = false;
    for (const std::string& line : Lines(listing)) {
        if (line.empty() || line[0] != '-') {
            longNameAlone = false;
            continue;
        }
        if (!longNameAlone)
            names.push_back(line.substr(0, line.find_first_of(" =[{")));
        longNameAlone = line.rfind("--", 0) == 0 && line.find_first_of(" =[{") == std::string::npos;
    }
    return names;
}

// The option library compares letters as upper case, so "_" sorts after the letters.
bool LessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
    });
}

}  // namespace

TEST(QuillcHelp, NoArgumentPrintsTheOptionListAndExitsWith2) {
    QuillcSandbox box;
    const QuillcResult r = box.Run({});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "");
    ASSERT_GE(r.out.size(), 40u);
    EXPECT_EQ(r.out.substr(0, 32), "\nAvailable command line options:");
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\n\n");

    // Column layout: the help text starts in column 16, on the next line when the option part
    // reaches column 16; both forms of an option stand on two lines.
    for (const char* entry : {
             "\n--no_cse        Disable common sub-expression elimination\n",
             "\n--core=[sam8|sam8x|sam8xrc|sam8xri|sam8xrcri] \n                Select CORE (default SAM8)\n",
             "\n--debug\n-r              Insert debug info in object file\n",
             "\n-f file         Read command line options from file\n",
             "\n-o file|path    Specify object file\n",
             "\n-z{0-9}         Optimize for size:\n                   0-2   Debug\n                   3     Low (default)\n",
             "\n--diag_suppress tag,tag,... \n                Suppress the list of tags as diagnostics\n",
             "\n--diagnostics_tables file|directory \n                Dump diagnostic message tables to file\n",
         }) {
        EXPECT_NE(r.out.find(entry), std::string::npos) << entry;
    }
}

TEST(QuillcHelp, OptionsAreSortedWithoutRegardToCaseAndHiddenOnesAreLeftOut) {
    QuillcSandbox box;
    const std::vector<std::string> names = OptionNames(box.Run({}).out);
    ASSERT_GT(names.size(), 40u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), LessNoCase));
    for (const char* hidden : {"--ebk", "--ec++", "--eec++", "--enable_restrict", "--default_is_multiple_inheritance",
                               "--const_string_literals", "--enable_multibytes_locale"}) {
        EXPECT_EQ(std::count(names.begin(), names.end(), hidden), 0) << hidden;
    }
    // Eight of the nine target options are listed.
    int target = 0;
    for (const char* option : {"--core", "--data_model", "--code_model", "--enable_eeprom_support",
                               "--place_constants_in_rom", "--generate_tinyfunc_runtime_library_calls", "--no_tbaa",
                               "--disable_data_alignment"}) {
        target += static_cast<int>(std::count(names.begin(), names.end(), option));
    }
    EXPECT_EQ(target, 8);
}

TEST(QuillcHelp, WordsOfTheEnvironmentVariablePreventTheHelp) {
    QuillcSandbox box;
    const QuillcResult r = box.Run({}, {{"ZEDOZE8", "--silent"}});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out.find("Available command line options:"), std::string::npos);
    EXPECT_NE(r.err.find("Fatal error[Su001]: There must be exactly one source file\n"), std::string::npos);
}
