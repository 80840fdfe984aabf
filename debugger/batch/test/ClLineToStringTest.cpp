/*
 * Checks that ClLine::ToString marks words from command files with parentheses and quotes words
 * where needed. ClLine asks MemoryFiles to open the file named by a -f option, and the words read
 * from it enter the line one level deeper.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>

#include "ToolUtil/cmdline/ClCommandFileArg.h"
#include "ToolUtil/cmdline/ClLine.h"

namespace {

// Serves command files from a map, so the test needs no disk.
class MemoryFiles : public ClCommandFileArg {
public:
    MemoryFiles() : ClCommandFileArg(nullptr, 'f', "file", "Read command line options from file") {}
    std::unique_ptr<std::istream> Open(const ClArgText& name, GeRcPtr<DiFile>& file) override {
        file = new DiFile(name.text);
        auto stream = std::make_unique<std::istringstream>();
        const auto found = files.find(name.text);
        // The fail bit stands for a file that could not be opened.
        if (found == files.end()) stream->setstate(std::ios_base::failbit);
        else stream->str(found->second);
        return stream;
    }
    std::map<std::string, std::string> files;
};

TEST(ClLineToString, CommandFileWordsInParenthesesPerLevel) {
    MemoryFiles files;
    // "outer" names "inner", so "y" sits at level two and the "z" after it closes two parentheses
    // at once.
    files.files = {{"one", "b"}, {"two", "b c"}, {"outer", "x -finner"}, {"inner", "y"}};
    struct Case {
        std::vector<const char*> words;
        const char* text;
    };
    const Case cases[] = {
        {{"a", "-fone", "c"}, "a -fone (b) c"},
        {{"a", "-ftwo"}, "a -ftwo (b c)"},
        {{"-fouter", "z"}, "-fouter (x -finner (y)) z"},
        {{"a b", "tab\there", "f(x)", "q\"uote"}, "\"a b\" \"tab\\there\" \"f(x)\" \"q\\\"uote\""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"probixbat"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        const ClLine line(static_cast<int>(argv.size()), argv.data(), &files);
        EXPECT_EQ(line.ToString(), c.text);
    }
}

}  // namespace
