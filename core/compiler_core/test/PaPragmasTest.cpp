// The pragma handlers: what they change and what they report for wrong syntax.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/compiler_core/src/message/MsConsoleFactory.h"
#include "core/compiler_core/src/parser/edg_specific/PaDependHandler.h"
#include "core/compiler_core/src/ir/PaEDG.h"
#include "core/compiler_core/src/ir/PaPragmas.h"
#include "core/compiler_core/src/target/support/TaPointerTypes.h"
#include "core/compiler_core/test/MessageCapture.h"
#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"

namespace {

using fe::PragmaKind;

// The tokens of a pragma's text after its name, split the simple way the tests need.
class Reader : public fe::PragmaTokenReader {
public:
    explicit Reader(const std::string& text) : text_(text) {
        // The loop has no step of its own: blanks move i by one, and a token moves it to its end.
        for (std::size_t i = 0; i < text_.size();) {
            const char c = text_[i];
            fe::Token token;
            // Columns count from 1 and include the blanks, so in "= 4" the number is at column 3.
            token.position = {1, static_cast<std::uint16_t>(i + 1)};
            std::size_t end = i + 1;
            // The cast is needed because the character functions of <cctype> are undefined for
            // negative values, which a plain char may hold.
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                while (end < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[end])) || text_[end] == '_'))
                    ++end;
                token.kind = fe::TokenKind::Identifier;
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                // Letters are taken as well, so that 0x20 is one number and not a 0 followed by a
                // name.
                while (end < text_.size() && std::isalnum(static_cast<unsigned char>(text_[end])))
                    ++end;
                token.kind = fe::TokenKind::Number;
            } else if (c == '"') {
                // The search starts behind the opening quote, and the 1 added takes in the closing
                // one, so the spelling of a string includes both quotes.
                end = text_.find('"', i + 1) + 1;
                token.kind = fe::TokenKind::String;
            } else {
                token.kind = fe::TokenKind::Punctuator;
            }
            // The spelling is a view into the member text_ and not into the constructor's
            // argument, so tokens are valid for as long as their Reader lives.
            token.spelling = std::string_view(text_).substr(i, end - i);
            tokens_.push_back(token);
            i = end;
        }
    }
    fe::Token Next() override { return next_ < tokens_.size() ? tokens_[next_++] : fe::Token(); }
    // Gives the same token as Next but leaves the position alone.
    fe::Token Peek() override { return next_ < tokens_.size() ? tokens_[next_] : fe::Token(); }

private:
    std::string text_;
    std::vector<fe::Token> tokens_;
    std::size_t next_ = 0;
};

class PaPragma : public testing::Test {
protected:
    static void SetUpTestSuite() {
        MsInstallConsoleFactory();
        PaEDG::RegisterMessages();
        PaEDG::RegisterAttributeKeyword(106, "__near", 38, -1, true, 1, "");
        // One memory keyword and one object attribute are enough to see each refused where the
        // other kind is wanted.
        PaEDG::RegisterAttributeKeyword(107, "__root", -1, 1, true, 1, "");
    }
    void SetUp() override {
        MsConsole::Instance().SetHandler(&capture_);
        PaPragmas() = PaPragmaState();
        fe::Config().extendedLanguage = true;
        PaEDG::SetPragmaFlags(true, true);
    }
    // Handles one pragma and answers the texts of the messages it gave.
    std::vector<std::string> Handle(PragmaKind kind, const std::string& text) {
        capture_.texts.clear();
        Reader reader(text);
        PaHandlePragma(kind, reader, fe::Position{1, 1});
        // The texts are returned as a copy, so the next call does not change a result already
        // taken.
        return capture_.texts;
    }
    MessageCapture capture_;
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(PaPragma, ModuleDataPragmasFillTheModuleState) {
    EXPECT_EQ(Handle(PragmaKind::Rtmodel, "= \"__core\", \"sam8\""), Texts{});
    EXPECT_EQ(Handle(PragmaKind::PublicEqu, "= \"limit\", 0x20"), Texts{});
    EXPECT_EQ(Handle(PragmaKind::ModuleName, "= \"m\""), Texts{});
    // The second name is reported and ignored: the state below still holds "m".
    EXPECT_EQ(Handle(PragmaKind::ModuleName, "= \"n\""),
              Texts{"more than one pragma of this kind active for this declaration\n"});
    EXPECT_EQ(Handle(PragmaKind::ProbixSupport, "= io"), Texts{});
    const PaPragmaState& state = PaPragmas();
    ASSERT_EQ(state.runtimeModel.size(), 1u);
    EXPECT_EQ(state.runtimeModel[0], (std::pair<std::string, std::string>{"__core", "sam8"}));
    ASSERT_EQ(state.publicEquates.size(), 1u);
    EXPECT_EQ(state.publicEquates[0].second, 0x20);
    // A quoted name gives mode 2.
    EXPECT_EQ(state.moduleNameMode, 2);
    EXPECT_EQ(state.moduleName, "m");
    EXPECT_TRUE(state.debuggerIo);
}

// Each text has a single mistake and must give exactly one message, so a handler has to stop at
// its first error. The same state serves all the cases, and none may depend on what an earlier one
// left behind.
TEST_F(PaPragma, SyntaxErrorsAreReportedWithTheirNumbers) {
    struct Case {
        PragmaKind kind;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {PragmaKind::Rtmodel, "\"a\", \"b\"", "expected an \"=\"\n"},
        {PragmaKind::Segment, "= \"S\" __near 3", "invalid data alignment value\n"},
        {PragmaKind::Segment, "= S", "expected a string literal\n"},
        {PragmaKind::Memory, "= somewhere", "unrecognized syntax in memory #pragma\n"},
        {PragmaKind::Dataseg, "= __near", "unrecognized syntax in dataseg #pragma\n"},
        {PragmaKind::Function, "= [5", "expected a \"]\"\n"},
        {PragmaKind::Function, "= bogus", "unrecognized syntax in function #pragma\n"},
        {PragmaKind::Function, "= __near __near", "memory attribute duplicated\n"},
        {PragmaKind::Bitfields, "= sideways", "unrecognized syntax in #pragma\n"},
        {PragmaKind::Message, "(\"\")", "expected a string literal\n"},
        {PragmaKind::Warnings, "= off", "old unsupported #pragma encountered\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Handle(c.kind, c.text), Texts{c.message});
    }
}

TEST_F(PaPragma, SegmentsAndMemoryStateAreKept) {
    EXPECT_EQ(Handle(PragmaKind::Memory, "= dataseg(MYSEG) : __near"), Texts{});
    EXPECT_EQ(PaPragmas().segment, "MYSEG");
    EXPECT_EQ(PaPragmas().memory, 38);
    EXPECT_EQ(Handle(PragmaKind::Memory, "= default"), Texts{});
    // "default" takes away the segment together with the memory.
    EXPECT_EQ(PaPragmas().segment, "");
    EXPECT_EQ(Handle(PragmaKind::Segment, "= \"S\" __near 4"), Texts{});
    EXPECT_EQ(Handle(PragmaKind::Segment, "= \"S\""), Texts{"segment has already been declared\n"});
    EXPECT_EQ(Handle(PragmaKind::Function, "= __near __root [5]"), Texts{});
    // The flag says whether functionVector counts, so the number alone need not express "no
    // vector".
    EXPECT_TRUE(PaPragmas().functionVectorGiven);
    EXPECT_EQ(PaPragmas().functionVector, 5u);
    EXPECT_EQ(Handle(PragmaKind::Function, "= default"), Texts{});
    EXPECT_FALSE(PaPragmas().functionVectorGiven);
    fe::Config().extendedLanguage = false;
    EXPECT_EQ(Handle(PragmaKind::Function, "= __near"), Texts{"old unsupported #pragma encountered\n"});
}

TEST_F(PaPragma, LanguagePragmaSwitchesAndRestores) {
    PaEDG::SetCommandLineLanguage(false, true, false);
    EXPECT_EQ(Handle(PragmaKind::Language, "= extended"), Texts{});
    EXPECT_TRUE(fe::Config().extendedLanguage);
    EXPECT_FALSE(fe::Config().strictAnsi);
    EXPECT_EQ(Handle(PragmaKind::Language, "= default"), Texts{});
    EXPECT_FALSE(fe::Config().extendedLanguage);
    EXPECT_TRUE(fe::Config().strictAnsi);
}

TEST_F(PaPragma, DeclarationPragmasAreParsedForTheirDeclaration) {
    struct Case {
        PragmaKind kind;
        const char* text;
        const char* message;  // null: accepted
    };
    const Case cases[] = {
        {PragmaKind::TypeAttribute, "= __near", nullptr},
        {PragmaKind::TypeAttribute, "= __root", "unrecognized syntax in #pragma\n"},
        {PragmaKind::ObjectAttribute, "= __root", nullptr},
        {PragmaKind::ObjectAttribute, "=", "unrecognized syntax in #pragma\n"},
        {PragmaKind::Location, "= 0x20", nullptr},
        {PragmaKind::Location, "= \"SEG\"", nullptr},
        {PragmaKind::Location, "= SEG", "unrecognized syntax in #pragma\n"},
        {PragmaKind::DataAlignment, "= 4", nullptr},
        {PragmaKind::DataAlignment, "= 3", "invalid data alignment value\n"},
        {PragmaKind::DataAlignment, "= x", "expected an integer constant\n"},
        {PragmaKind::Vector, "= 6, 0x10", nullptr},
        {PragmaKind::Vector, "= 6,", "expected an integer constant\n"},
        {PragmaKind::Required, "= helper", nullptr},
        {PragmaKind::Required, "= 5", "expected an identifier\n"},
        {PragmaKind::Inline, "", nullptr},
        {PragmaKind::Inline, "= forced", nullptr},
        {PragmaKind::Inline, "= always", "unrecognized syntax in #pragma\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        capture_.texts.clear();
        Reader reader(c.text);
        PaPendingPragma pending;
        const bool accepted = PaParseDeclarationPragma(c.kind, reader, fe::Position{1, 1}, pending);
        EXPECT_EQ(accepted, c.message == nullptr);
        EXPECT_EQ(capture_.texts, c.message == nullptr ? Texts{} : Texts{c.message});
    }
    Reader vector("= 6, 0x10");
    PaPendingPragma pending;
    ASSERT_TRUE(PaParseDeclarationPragma(PragmaKind::Vector, vector, fe::Position{1, 1}, pending));
    EXPECT_EQ(pending.vectors, (std::vector<std::uint64_t>{6, 16}));
}

// Kind names come from the kind table and the object pragmas' registrations, whatever spelling
// the pragma was written with.
TEST_F(PaPragma, KindNamesByNumber) {
    ASSERT_TRUE(PaRegisterObjectPragma("kind_name_probe", true));
    const fe::PragmaRegistration* probe = fe::FindPragma("kind_name_probe");
    ASSERT_NE(probe, nullptr);
    EXPECT_GE(probe->number, 57);
    const struct {
        int kind;
        const char* name;
    } cases[] = {
        {0, "none"},           {1, "__printf_args"}, {3, "ARGSUSED"},  {19, "language"},
        {30, "optimize"},      {42, "rtmodel"},      {46, "include_alias"}, {47, "target0"},
        {56, "target9"},       {probe->number, "kind_name_probe"},   {255, "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaPragmaKindName(static_cast<std::uint8_t>(c.kind)), c.name) << c.kind;
}

TEST(PaDependHandlerTest, MakefileStyleNamesTheTargetAndNothingIsWrittenBeforeFinish) {
    PaDependFileArg::Settings settings;
    settings.makefileStyle = true;
    const std::string path = testing::TempDir() + "dependencies.d";
    // A file left by an earlier run would make the last check fail, so it is removed first.
    std::remove(path.c_str());
    PaDependHandler handler(settings, path, "m.r18");
    MsMessageArguments arguments;
    arguments.string1 = "/src/m.c";
    handler.Handle(MsMessage(MsMessage::Dependency, MsMessageId(), "%s", DiSourceRange(), arguments));
    // The warning carries the same path but must leave no trace in the text; only messages of the
    // Dependency kind count.
    handler.Handle(MsMessage(MsMessage::Warning, MsMessageId(), "%s", DiSourceRange(), arguments));
    EXPECT_EQ(handler.Text(), "m.r18: /src/m.c\n");
    // The handler is still alive and has not been finished, so the file must not exist yet and
    // opening it fails.
    EXPECT_FALSE(std::ifstream(path).good());
}

// A plain pointer holds only an offset within its memory, so widening must add the upper part that
// belongs to the type's tag. 0x34 with tag 17 becomes 0x0234, and 0x1234 with tag 12 becomes
// 0x11234.
TEST(TaPointerWidening, PlainPointersWidenByTheirMemorysTag) {
    const SsIntegralType s8(8, true), s16(16, true);
    const MyPlainPointerType<17> page2(8, &s8, false);
    const MyPlainPointerType<12> nearPointer(16, &s16, false);
    const MyPlainPointerType<30> page15(8, &s8, false);
    // The target pointer is 24 bits wide, which leaves room for the upper part above a 16-bit
    // offset.
    const MySegmentedPointerType generic(24, &s16, 16, false);
    struct Case {
        const SsAbstractType* from;
        std::int32_t value;
        SsWord widened;
    };
    const Case cases[] = {{&page2, 0x34, 0x0234}, {&nearPointer, 0x1234, 0x11234}, {&page15, 0x12, 0x0F12}};
    for (const Case& c : cases) {
        SsWord v[SsPayloadWords] = {}, w[SsPayloadWords] = {};
        c.from->FromInt(w, c.value);
        // The source type is passed along because the bits in w do not tell which memory they
        // point into.
        generic.CastAssign(v, w, c.from);
        EXPECT_EQ(v[0], c.widened);
    }
}
