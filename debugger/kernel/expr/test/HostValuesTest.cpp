// Host values of the macro language (strings, pointers, files, functions) and the helpers that
// move target data between bytes, typed values and bit-fields.
#include <filesystem>
#include <fstream>

#include "debugger/kernel/expr/DeHostData.h"
#include "debugger/kernel/expr/DeKernelHooks.h"
#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/expr/DeValueAccess.h"
#include "debugger/kernel/expr/test/ExprFixture.h"

namespace {

using namespace expr_test;
namespace fs = std::filesystem;

// Gives each test a scratch folder on disk and kernel hooks that point back into the fixture. The
// hooks capture the fixture's address, so they are installed anew for every test and have to be
// cleared before the object goes.
class HostValuesTest : public ExprFixture {
protected:
    HostValuesTest() {
        // The process id keeps two runs of the test program at the same time from writing into, or
        // removing, each other's folder.
        folder = fs::temp_directory_path() / ("de-host-" + std::to_string(::getpid()));
        fs::create_directories(folder / "project");
        DeKernelHooks hooks;
        // An entry becomes one string with the severity in front, so one comparison checks both,
        // as in "2 text".
        hooks.log = [this](int severity, const std::string& text) { log.push_back(std::to_string(severity) + " " + text); };
        // A text containing $BAD$ fails to expand and leaves the output untouched. Otherwise the
        // first $PROJ_DIR$ is replaced by the project folder, and a text without it comes back
        // unchanged.
        hooks.expandPath = [this](const std::string& text, std::string& out) {
            if (text.find("$BAD$") != std::string::npos) return false;
            out = text;
            const std::string project = "$PROJ_DIR$";
            if (const auto at = out.find(project); at != std::string::npos)
                out.replace(at, project.size(), (folder / "project").string());
            return true;
        };
        DeSetKernelHooks(hooks);
    }
    ~HostValuesTest() override {
        // The installed lambdas hold this, so they are dropped before the fixture's members are
        // destroyed.
        DeSetKernelHooks({});
        fs::remove_all(folder);
    }
    void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // Turns a thrown expression error into its number, with -1 for an action that returns
    // normally. Exceptions of other types pass through and fail the test.
    int CodeOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const DeExprException& error) {
            return error.Code();
        }
        return -1;
    }

    fs::path folder;
    std::vector<std::string> log;
};

TEST_F(HostValuesTest, FileModesAreCheckedBeforeAnythingOpens) {
    // A mode starts with its letter r, w or a; a plus and one of b or t may follow, and rb+ and
    // r+b both pass. A repeated sign (r++, rbb) or b together with t (rbt, rb+t) is refused.
    const struct { const char* mode; bool valid; } cases[] = {
        {"r", true}, {"w+", true}, {"a+", true}, {"rb+", true}, {"r+b", true}, {"wt", true}, {"ab", true},
        {"rbt", false}, {"r++", false}, {"x", false}, {"", false}, {"rb+t", false}, {"+r", false}, {"rbb", false},
    };
    for (const auto& c : cases) EXPECT_EQ(DeHostFileData::IsValidMode(c.mode), c.valid) << c.mode;
    // A bad mode does not throw from the constructor: it leaves one log entry of severity 3 and an
    // unopened object, so a caller has to ask IsOpen.
    const DeHostFileData bad((folder / "x").string(), "rbt");
    EXPECT_FALSE(bad.IsOpen());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "3 " + DeFormatText(kDeBadFileMode, {"rbt"}));
    EXPECT_FALSE(fs::exists(folder / "x"));
}

TEST_F(HostValuesTest, AFileThatDidNotOpenIsFalseShowsNullAndRefusesEveryOperation) {
    // A failed open is logged with severity 2, one step apart from the 3 of a bad mode, and again
    // does not throw.
    const DeHostFileData missing("no-such-file.txt", "r");
    EXPECT_FALSE(missing.IsTrue());
    EXPECT_EQ(missing.ToText(true), "<NULL>");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "2 " + DeFormatText(kDeFileNotOpened, {"no-such-file.txt"}));
    std::uint8_t byte = 0;
    std::uint32_t number = 0;
    // Without an open stream, closing, rewinding, writing and reading alike end in error 14; Close
    // is no silent exception.
    for (const auto& operation : std::vector<std::function<void()>>{
             [&] { missing.Close(); }, [&] { missing.Rewind(); }, [&] { missing.WriteText("x"); },
             [&] { missing.WriteBytes(&byte, 1); }, [&] { missing.ReadByte(byte); },
             [&] { missing.ReadHexValue(number); }})
        EXPECT_EQ(CodeOf(operation), 14);
    // When the path cannot be expanded, the object ends up as after a failed open, and the log
    // names the text as it was given.
    const DeHostFileData unexpandable("$BAD$/x", "r");
    EXPECT_FALSE(unexpandable.IsOpen());
    EXPECT_EQ(log.back(), "2 " + DeFormatText(kDeFileNotOpened, {"$BAD$/x"}));
}

TEST_F(HostValuesTest, RelativeNamesAreTakenInTheProjectFolderAndTheWorkingDirectoryStays) {
    // The hexadecimal reader skips blanks and line ends and takes digits with or without 0x: "
    // 0x1f" gives 31 and "2A" gives 42. At "zz" it finds no digit and answers -1.
    Write(folder / "project" / "data.txt", " 0x1f\n2A zz");
    const fs::path before = fs::current_path();
    const DeHostFileData file("data.txt", "r");
    EXPECT_EQ(fs::current_path(), before);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.ToText(false), DeFormatText(kDeOpenFileText, {"data.txt"}));
    std::uint32_t number = 0;
    EXPECT_EQ(file.ReadHexValue(number), 0);
    EXPECT_EQ(number, 0x1Fu);
    EXPECT_EQ(file.ReadHexValue(number), 0);
    EXPECT_EQ(number, 0x2Au);
    EXPECT_EQ(file.ReadHexValue(number), -1);
    // Rewinding works after the failed read too. The next byte is the leading blank, which the
    // hexadecimal read had skipped but a byte read must deliver.
    file.Rewind();
    std::uint8_t byte = 0;
    EXPECT_EQ(file.ReadByte(byte), 0u);
    EXPECT_EQ(byte, ' ');
}

TEST_F(HostValuesTest, CopiesShareTheStreamAndClosingClosesThemAll) {
    const fs::path path = folder / "out.bin";
    const DeHostFileData file(path.string(), "wb");
    ASSERT_TRUE(file.IsOpen());
    // A clone refers to the same open stream, so writes through either object land one after the
    // other: "ab" from the first, then 0 and 0xFF from the copy.
    const std::unique_ptr<DeHostData> copy = file.Clone();
    file.WriteText("ab");
    const std::uint8_t bytes[] = {0, 0xFF};
    copy->AsFile().WriteBytes(bytes, 2);
    // Closing through the copy also puts the written bytes into the file, which is read back below
    // while the first object still exists.
    copy->AsFile().Close();
    EXPECT_FALSE(file.IsTrue());
    EXPECT_EQ(CodeOf([&] { file.Close(); }), 14);
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The explicit length 4 keeps the zero byte in the expected string; without it the literal
    // would end after "ab".
    EXPECT_EQ(written, std::string("ab\0\xFF", 4));

    const DeHostFileData reader(path.string(), "rb");
    std::uint8_t byte = 0x55;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(reader.ReadByte(byte), 0u);
    // The buffer is preset to show that a read at the end of the file leaves it alone. The end is
    // told by the returned number, whose low 16 bits are 0xFFFF, so a data byte of 0xFF, as the
    // last one here, is not mistaken for it.
    byte = 0x55;
    EXPECT_EQ(reader.ReadByte(byte) & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(byte, 0x55);
}

TEST_F(HostValuesTest, KindsAnswerOnlyWhatTheyDefine) {
    // Two errors are kept apart: 4 for an operation the kind does not define, such as the truth of
    // a string or the size of a file, and 15 for a value of the wrong kind or an unknown
    // comparison code such as 99.
    const DeHostStringData text("abc");
    const DeHostFileData file("nothing", "r");
    EXPECT_EQ(CodeOf([&] { text.IsTrue(); }), 4);
    EXPECT_EQ(CodeOf([&] { file.Size(); }), 4);
    EXPECT_EQ(CodeOf([&] { text.AsFile(); }), 15);
    EXPECT_EQ(CodeOf([&] { text.Compare(kDeEqual, file); }), 15);
    EXPECT_EQ(CodeOf([&] { text.Compare(99, text); }), 15);
    EXPECT_EQ(text.ToText(true), "\"abc\"");
    // Quotes inside the text are shown as they are, without an escape.
    EXPECT_EQ(DeHostStringData("a\"b").ToText(true), "\"a\"b\"");
    EXPECT_EQ(text.Size(), 3u);
    EXPECT_EQ(DeHostStringType::Instance().Name(), DeText(kDeStringTypeName));
    EXPECT_EQ(DeHostFileType::Instance().AsFileType(), &DeHostFileType::Instance());
    EXPECT_EQ(DeHostFileType::Instance().AsStringType(), nullptr);
}

TEST_F(HostValuesTest, FunctionValuesShowTheirParameters) {
    struct Macro : DeMacroFunction {
        std::string name;
        std::vector<std::string> parameters;
        const std::string& Name() const override { return name; }
        const std::vector<std::string>& Parameters() const override { return parameters; }
        void Call(DeValue& result, std::vector<DeValue>& arguments, DeEvalScope&) const override {
            result = arguments.empty() ? DeValue() : arguments[0];
        }
    };
    auto none = std::make_shared<Macro>();
    none->name = "f";
    auto two = std::make_shared<Macro>();
    two->name = "g";
    two->parameters = {"a", "b"};
    EXPECT_EQ(DeHostMacroFunctionData(none).ParamText(), "()");
    EXPECT_EQ(DeHostMacroFunctionData(two).ParamText(), "(a,b)");
    EXPECT_EQ(DeHostMacroFunctionData(two).ParamCount(), 2u);
    EXPECT_EQ(DeHostMacroFunctionData(two).ToText(false), DeFormatText(kDeMacroFunctionText, {"g"}));
    // The value keeps the definition alive after its owner dropped it.
    const DeHostMacroFunctionData kept(two);
    two.reset();
    EXPECT_EQ(kept.ParamText(), "(a,b)");

    const DeHostPluginFunctionData client(3, "plot", "(x)", 1, 77);
    std::vector<DeValue> arguments{DeValue(DeIntDatum(5))};
    DeValue result;
    // The fixture's hooks have no callClient, so calling a plug-in function ends in error 5.
    EXPECT_EQ(CodeOf([&] { client.Call(result, arguments, scope); }), 5);
    // This replaces the whole set of hooks; the fixture's log and path expansion are gone for the
    // rest of the test.
    DeKernelHooks hooks;
    hooks.callClient = [](std::uint32_t id, const std::vector<DeValue>& given, std::uintptr_t cookie, DeValue& out) {
        // Status 0 means success. The check on id 3, cookie 77 and one argument proves that the
        // values given to the constructor and the argument list reach the client.
        if (id != 3 || cookie != 77 || given.size() != 1) return std::uint16_t{1};
        out = DeValue(DeIntDatum(9));
        return std::uint16_t{0};
    };
    DeSetKernelHooks(hooks);
    client.Call(result, arguments, scope);
    EXPECT_EQ(Signed(result), 9);
}

TEST_F(HostValuesTest, BitFieldsAreExtractedAndInsertedInTheContainersType) {
    SsValue uchar(SsProxyTypeFor(SsProxyProcessor().GetBasicType(3)));
    // 0xE0 is 111 00000 in binary, so the three bits from bit 5 up are 111, which is 7 in an
    // unsigned container.
    uchar.AssignInt(0xE0);
    SsWord word = 0;
    DeExtractBitField(uchar, 5, 3).ToValue(&word, 0);
    EXPECT_EQ(word & 0xFF, 7u);
    SsValue schar(SsProxyTypeFor(SsProxyProcessor().GetBasicType(2)));
    schar.AssignInt(static_cast<std::int8_t>(0xE0));
    // In a signed container the top bit of the field is its sign, so the same bits 111 read as a
    // negative number.
    EXPECT_TRUE(DeExtractBitField(schar, 5, 3).IsNegative());
    SsValue field(SsProxyTypeFor(SsProxyProcessor().GetBasicType(3)));
    // Only the low three bits of 0x1F fit the field; moved up by two they give 000 111 00, or
    // 0x1C.
    field.AssignInt(0x1F);
    SsValue zero(SsProxyTypeFor(SsProxyProcessor().GetBasicType(3)));
    DeInsertBitField(zero, field, 2, 3).ToValue(&word, 0);
    EXPECT_EQ(word & 0xFF, 0x1Cu);
    SsValue full(SsProxyTypeFor(SsProxyProcessor().GetBasicType(3)));
    full.AssignInt(0xFF);
    // Inserting zero clears just the field: 0xFF without 0x1C is 0xE3, and the bits on both sides
    // stay set.
    DeInsertBitField(full, zero, 2, 3).ToValue(&word, 0);
    EXPECT_EQ(word & 0xFF, 0xE3u);
}

TEST_F(HostValuesTest, QuotedTextsAreCutAtSixtyCharacters) {
    EXPECT_EQ(DeQuoteText("abc"), "\"abc\"");
    // The dots appear from 60 characters on: 59 are shown as they are, 60 are shown in full with
    // dots, and 70 lose their last ten.
    EXPECT_EQ(DeQuoteText(std::string(59, 'x')), "\"" + std::string(59, 'x') + "\"");
    EXPECT_EQ(DeQuoteText(std::string(60, 'x')), "\"" + std::string(60, 'x') + "...\"");
    EXPECT_EQ(DeQuoteText(std::string(70, 'x')), "\"" + std::string(60, 'x') + "...\"");
}

TEST_F(HostValuesTest, ConversionsOfValuesFollowTheRules) {
    DeValue out;
    // A result of 0 means converted. The number is cut to the type's width: 300 is 0x12C, and its
    // low byte 0x2C is 44.
    EXPECT_EQ(DeConvertValue(DeValue(DeIntDatum(300)), Basic(3), out), 0);
    EXPECT_EQ(Signed(out), 44);
    // A host string has no target number, so the conversion answers 0xffff instead of throwing.
    EXPECT_EQ(DeConvertValue(DeValue(DeMakeHostString("s")), Basic(3), out), 0xffff);
    EXPECT_EQ(DeConvertValue(DeValue(DeTargetDatumFromPointerBytes(intPointer, DkLocationRecord{3, 0, 0x1234})),
                             Basic(9), out),
              0);
    EXPECT_EQ(Signed(out), 0x1234);
}

TEST_F(HostValuesTest, ValuesAsLocations) {
    DcLocation at;
    std::uint64_t size = 0;
    // ToLocation reports failure by returning false: neither a negative number nor a host string
    // yields a location.
    EXPECT_FALSE(DeValue(DeIntDatum(-1)).ToLocation(at, size, true, 3, 0));
    EXPECT_FALSE(DeValue(DeMakeHostString("x")).ToLocation(at, size, true, 3, 0));
    const DeValue pointer(DeTargetDatumFromPointerBytes(intPointer, DkLocationRecord{3, 0, 0x40}));
    ASSERT_TRUE(pointer.ToLocation(at, size, false, 0, 0));
    EXPECT_EQ(at.address, 0x40u);
    EXPECT_EQ(size, 2u);
}

}  // namespace
