// Type-display files: the loader's grammar and errors, matching of types, one-liners and the
// iterator over a container.
#include <filesystem>
#include <fstream>

#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/expr/DeValueAccess.h"
#include "debugger/kernel/macro/DeTypeDisplay.h"
#include "debugger/kernel/macro/test/MacroFixture.h"

namespace {

using namespace macro_test;
namespace fs = std::filesystem;

class TypeDisplayTest : public MacroFixture {
protected:
    TypeDisplayTest() : folder(fs::temp_directory_path() / ("de-display-" + std::to_string(::getpid()))) {
        fs::create_directories(folder);
        impls[6].text = "int";
        impls[7].text = "unsigned int";
        impls[8].text = "long";
        impls[9].text = "unsigned long";
        DeResetTypeDisplay();
        DeSetOneLinerFormatter(DeFormatWithOneLiner);
    }
    ~TypeDisplayTest() override {
        DeSetOneLinerFormatter(nullptr);
        DeResetTypeDisplay();
        fs::remove_all(folder);
    }

    std::uint16_t Load(const std::string& text) {
        const fs::path path = folder / ("t" + std::to_string(files++) + ".txt");
        std::ofstream(path, std::ios::binary) << text;
        log.clear();
        return DeLoadTypeDisplayFile(path.string(), true);
    }
    std::string Shown(const std::string& expression) {
        const DeOperatorPtr tree = Parse(expression);
        return tree ? Eval(*tree).Format(0, false, DeFormatScopeFor(DuContext::Global())) : "";
    }

    fs::path folder;
    int files = 0;
};

TEST_F(TypeDisplayTest, TheLoaderRefusesWhatItsGrammarDoesNotAllow) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"format:\"x\"\n", "illegal 'format:'"},
        {"type:int\nformat:1\nformat:2\n", "illegal 'format:'"},
        {"begin:{ return 0; }\n", "illegal begin:"},
        {"type:int\nbegin:{ return 0; }\nbegin:{ return 1; }\n", "illegal begin:"},
        {"type:int\nend:{ return 0; }\nend:{ return 1; }\n", "duplicate end:"},
        {"type:int\nderef:{ return 0; }\nderef:{ return 1; }\n", "duplicate deref:"},
        {"type:int\ninc:{ return 0; }\ninc:{ return 1; }\n", "duplicate inc:"},
        {"stray line\n", "non-empty line in wrong state"},
        {"type:int\n format:1\n", "non-empty line in wrong state"},
        {"type:int\nbegin:{ return 0; }\nend:{ return 1; }\n", "some iteration macro bodies missing"},
        {"type:int\nbegin:{ return 0; }\nend:{ return 1; }\ntype:long\nformat:1\n", "some iteration macro bodies missing"},
        {"type:int\n", "must specify either one-liner or iteration macros"},
        {"type:int\nformat:1 +\n", "Error when defining macro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Load(c.text), 0xffff);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), std::string("3 ") + c.error);
    }
    // Comments and blank lines are nothing; an invalid pattern fails without a message.
    EXPECT_EQ(Load("; a comment\n   \t\n  ; another\n"), 0);
    EXPECT_EQ(Load("type:(int\nformat:1\n"), 0xffff);
    EXPECT_TRUE(log.empty());
    // A missing file is an error only when asked to report it.
    EXPECT_EQ(DeLoadTypeDisplayFile((folder / "missing").string(), false), 0);
    EXPECT_EQ(DeLoadTypeDisplayFile((folder / "missing").string(), true), 0xffff);
    EXPECT_EQ(log.back(), "3 " + DeFormatText(kDeTypeDisplayNotOpened, {(folder / "missing").string()}));
}

TEST_F(TypeDisplayTest, AOneLinerShowsValuesOfItsTypeOnly) {
    // The pattern keeps its leading blank, so " long" matches nothing.
    ASSERT_EQ(Load("type:int\nformat:\"<\", _x + 1, \">\"\ntype: long\nformat:\"never\"\n"), 0);
    EXPECT_EQ(Shown("(int)41"), "<42>");
    // Mode 7 is the default form without the display macro.
    EXPECT_EQ(Eval(*Parse("(int)41")).Format(7, false, DeFormatScopeFor(DuContext::Global())), "41");
    EXPECT_EQ(Shown("(long)41"), "41");
    EXPECT_EQ(Shown("(unsigned int)41"), "41");
    // The match is kept: an entry loaded later does not change the answer for int.
    ASSERT_EQ(Load("type:int\nformat:\"later\"\ntype:unsigned int\nformat:\"u\", _x\ntype:unsigned long\nformat:\"ul\", _x\n"), 0);
    EXPECT_EQ(Shown("(int)1"), "<2>");
    EXPECT_EQ(Shown("(unsigned int)7"), "7");
    EXPECT_EQ(Shown("(unsigned long)7"), "ul7");
    // Other display modes are not the one-liner's.
    const DeOperatorPtr tree = Parse("(int)255");
    EXPECT_EQ(Eval(*tree).Format(2, true, DeFormatScopeFor(DuContext::Global())), Eval(*tree).Format(2, true));
}

TEST_F(TypeDisplayTest, OneLinerFailuresShowFixedTexts) {
    struct Case {
        const char* file;
        const char* shown;
    };
    const Case cases[] = {
        // Iteration macros only: no one-liner of that name.
        {"type:int\nbegin:{ return 0; }\nend:{ return 1; }\nderef:{ return 0; }\ninc:{ return 0; }\n", "???3"},
        // Not a string.
        {"type:int\nformat:_x\n", "<self>"},
        // An error inside.
        {"type:int\nformat:\"a\", undefined_name\n", "???4"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        DeResetTypeDisplay();
        ASSERT_EQ(Load(c.file), 0);
        const std::string shown = Shown("(int)" + std::to_string(++round));
        // A one-liner that shows its own value shows it the normal way inside.
        EXPECT_EQ(shown, std::string(c.shown) == "<self>" ? std::to_string(round) : c.shown);
    }
    // The one-liner's name no longer a function, or with another parameter count.
    DeResetTypeDisplay();
    ASSERT_EQ(Load("type:int\nformat:\"f\"\n"), 0);
    const std::string generated = DeFindTypeDisplayEntry(Basic(6))->oneLiner;
    ASSERT_EQ(generated.rfind("_Fmt", 0), 0u);
    DeDefineMacroSymbol(generated, DeContents(DeIntDatum(1)));
    EXPECT_EQ(Shown("(int)1"), "???2");
    // Found by pattern but the function is gone.
    DeRemoveMacroSymbol(generated);
    EXPECT_EQ(Shown("(int)1"), "???3");
}

TEST_F(TypeDisplayTest, TheIteratorWalksWithTheFourMacros) {
    DeDefineMacroSymbol("cell", DeContents(DeIntDatum(0)));
    // A body may run over several lines; they are joined without line breaks.
    ASSERT_EQ(Load("type:int\n"
                   "begin:{ return 10; }\n"
                   "end:{ return _i >= 10 + _x;\n"
                   "  }\n"
                   "deref:{ cell = _i * 2; return &cell; }\n"
                   "inc:{ return _i + 1; }\n"),
              0);
    const DeTypeDisplayEntry* entry = DeFindTypeDisplayEntry(Basic(6));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->Iterates());
    EXPECT_TRUE(entry->oneLiner.empty());
    DeMacroIterator iterator(*entry, DeValue(DeIntDatum(3)), DuContext::Global());
    std::vector<std::int64_t> elements;
    for (int guard = 0; !iterator.AtEnd() && guard < 10; ++guard) {
        DeValue element;
        ASSERT_TRUE(iterator.Deref(element));
        EXPECT_TRUE(element.IsLvalue());
        elements.push_back(Signed(element));
        iterator.Next();
    }
    EXPECT_EQ(elements, (std::vector<std::int64_t>{20, 22, 24}));
    // A copy walks on its own.
    DeMacroIterator copy = iterator;
    EXPECT_TRUE(copy.AtEnd());
}

TEST_F(TypeDisplayTest, AnIteratorWhoseMacrosFailEndsAtOnceAndDereferencesNothing) {
    ASSERT_EQ(Load("type:int\nbegin:{ return missing1; }\nend:{ return missing2; }\n"
                   "deref:{ return 5; }\ninc:{ return missing3; }\n"),
              0);
    DeMacroIterator iterator(*DeFindTypeDisplayEntry(Basic(6)), DeValue(DeIntDatum(3)), DuContext::Global());
    EXPECT_TRUE(iterator.AtEnd());
    iterator.Next();
    DeValue untouched(DeIntDatum(77));
    // An int is not a pointer: nothing to dereference.
    EXPECT_FALSE(iterator.Deref(untouched));
    EXPECT_EQ(Signed(untouched), 77);
}

}  // namespace
